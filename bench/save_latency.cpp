// Benchmark: the roster's merging save with 20 lines saving at once. Twenty
// processes, released together, each load the roster, change a row and
// save, several times over, in a fresh game directory on the disk of the
// temporary directory (each save writes a temporary file, flushes it to the
// disk, renames it and flushes the directory).
//
//   save_latency [--rounds N] [--dir PATH]
//
// Prints the time of one save (median, 90th percentile, largest) beside the
// goal and beside references measured in the same run on the same disk:
// one save with no other line, the disk's own flush of a file and of a
// directory, and twenty saves at once that take no lock (each line its own
// file). Checks that every save of every line was kept.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gamefiles/roster.h"
#include "platform/posix_files.h"

namespace {

constexpr int kLines = 20;
constexpr double kGoalMedianMs = 10;
constexpr double kGoalMaxMs = 30;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double At(const std::vector<double>& sorted, double q) {
  return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * static_cast<double>(sorted.size())))];
}

struct Figures {
  double median = 0, p90 = 0, max = 0;
};

Figures Of(std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  return {At(seconds, 0.5) * 1000, At(seconds, 0.9) * 1000, seconds.back() * 1000};
}

// `lines` processes, released together `rounds` times; each runs
// `work(line, round)` once per round and reports how long it took.
std::vector<double> AtOnce(int lines, int rounds, const std::function<void(int, int)>& work) {
  int start[2], results[2];
  if (pipe(start) != 0 || pipe(results) != 0) std::exit(2);
  std::vector<pid_t> pids;
  for (int id = 1; id <= lines; ++id) {
    pid_t pid = fork();
    if (pid == 0) {
      close(start[1]);
      close(results[0]);
      for (int r = 0; r < rounds; ++r) {
        char go;
        if (read(start[0], &go, 1) != 1) _exit(1);
        const double t0 = Now();
        work(id, r);
        const double seconds = Now() - t0;
        if (write(results[1], &seconds, sizeof seconds) != sizeof seconds) _exit(1);
      }
      _exit(0);
    }
    pids.push_back(pid);
  }
  close(start[0]);
  close(results[1]);
  std::vector<double> times;
  for (int r = 0; r < rounds; ++r) {
    const std::string go(static_cast<size_t>(lines), 'g');
    if (write(start[1], go.data(), go.size()) != static_cast<ssize_t>(go.size())) std::exit(2);
    for (int i = 0; i < lines; ++i) {
      double seconds;
      if (read(results[0], &seconds, sizeof seconds) != sizeof seconds) std::exit(2);
      times.push_back(seconds);
    }
  }
  close(start[1]);
  close(results[0]);
  for (pid_t pid : pids) waitpid(pid, nullptr, 0);
  return times;
}

// Line `id` of a game where every line is on the roster: load, one point
// more, save.
void SaveOnce(int id) {
  flan::PosixFiles files;
  flan::PlayerRoster roster;
  const flan::LoadResult load = flan::LoadRoster(files, 15, "Line " + std::to_string(id), roster);
  roster[id].PlayerPoints += 1;
  flan::SaveRoster(files, roster, load.caller_slot, 15);
}

void WriteStartingRoster() {
  flan::RosterRows rows{};
  for (int n = 1; n <= kLines; ++n) rows[n] = {"Line " + std::to_string(n), 100, 15, 15, 0, 0, 0};
  flan::PosixFiles files;
  files.Replace(flan::kRosterFile, flan::FormatRoster(rows));
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 10;
  std::string base = std::filesystem::temp_directory_path().string();
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--dir") == 0) base = argv[i + 1];
  }
  std::string dir = base + "/flan-save-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr || chdir(dir.c_str()) != 0) return 2;
  WriteStartingRoster();
  const std::string text = flan::FormatRoster(flan::RosterRows{});

  // References on the same disk: a file's and a directory's flush, one
  // save alone, and twenty saves at once with no lock to queue on.
  std::vector<double> file_sync, dir_sync, alone;
  for (int r = 0; r < rounds * 2; ++r) {
    int fd = open("sync.ref", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return 2;
    double t0 = Now();
    fsync(fd);
    file_sync.push_back(Now() - t0);
    close(fd);
    int dfd = open(".", O_RDONLY | O_DIRECTORY);
    t0 = Now();
    fsync(dfd);
    dir_sync.push_back(Now() - t0);
    close(dfd);
    t0 = Now();
    SaveOnce(1 + r % kLines);
    alone.push_back(Now() - t0);
  }
  unlink("sync.ref");
  const std::vector<double> unlocked = AtOnce(kLines, rounds, [&](int id, int) {
    flan::PosixFiles().Replace("own" + std::to_string(id) + ".txt", text);
  });
  WriteStartingRoster();
  const std::vector<double> saves = AtOnce(kLines, rounds, [](int id, int) { SaveOnce(id); });

  // Every line added one point in each round: no save may be lost.
  int lost = 0;
  flan::PlayerRoster kept;
  flan::PosixFiles files;
  flan::LoadRoster(files, 15, "", kept);
  for (int n = 1; n <= kLines; ++n)
    if (kept[n].PlayerPoints != 100 + rounds) ++lost;
  std::filesystem::remove_all(dir);

  const Figures s = Of(saves), a = Of(alone), f = Of(file_sync), d = Of(dir_sync), u = Of(unlocked);
  std::printf("roster saves, %d lines at once, %d rounds, in %s\n", kLines, rounds, base.c_str());
  std::printf("  one save of %d at once: median %.1f ms, 90th percentile %.1f ms, max %.1f ms\n", kLines, s.median,
              s.p90, s.max);
  std::printf("    goal: median <= %.0f ms, max <= %.0f ms  %s\n", kGoalMedianMs, kGoalMaxMs,
              s.median <= kGoalMedianMs && s.max <= kGoalMaxMs ? "goal met" : "GOAL MISSED");
  std::printf("    every save kept: %s\n", lost == 0 ? "yes" : "NO, lines lost a save");
  std::printf("  references, same run and disk:\n");
  std::printf("    one save alone: median %.2f ms, max %.2f ms\n", a.median, a.max);
  std::printf("    flush of a file: median %.2f ms; flush of the directory: median %.2f ms\n", f.median, d.median);
  std::printf("    %d replaces at once without a lock (own files): median %.1f ms, max %.1f ms\n", kLines, u.median,
              u.max);
  std::printf("    ratio of the median save at once to the median save alone: %.1f\n", s.median / a.median);
  return lost == 0 && s.median <= kGoalMedianMs && s.max <= kGoalMaxMs ? 0 : 1;
}
