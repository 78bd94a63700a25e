// Benchmark: the roster's merging save with 20 lines saving at once. Twenty
// processes, released together, each load the roster, change a row and
// save, several times over, in a fresh game directory on the disk of the
// temporary directory (each save writes a temporary file, flushes it to the
// disk, renames it and flushes the directory).
//
//   save_latency [--rounds N] [--dir PATH]
//
// Prints the time of one save (median, 90th percentile, largest) and how
// long each round of twenty took. There is no set goal: the caller waits
// for the save at the end of a call, so it is printed beside one second.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gamefiles/roster.h"
#include "platform/posix_files.h"

namespace {

constexpr int kLines = 20;
constexpr double kGuideSeconds = 1.0;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One line: waits for the start byte, then load, change, save and time it.
void Line(int id, int rounds, int start_fd, int result_fd) {
  flan::PosixFiles files;
  for (int r = 0; r < rounds; ++r) {
    char go;
    if (read(start_fd, &go, 1) != 1) _exit(1);
    flan::PlayerRoster roster;
    const flan::LoadResult load = flan::LoadRoster(files, 15, "Line " + std::to_string(id), roster);
    roster[id].PlayerPoints += 1;
    const double t0 = Now();
    flan::SaveRoster(files, roster, load.caller_slot, 15);
    const double seconds = Now() - t0;
    if (write(result_fd, &seconds, sizeof seconds) != sizeof seconds) _exit(1);
  }
  _exit(0);
}

double At(const std::vector<double>& sorted, double q) {
  return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * static_cast<double>(sorted.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 10;
  std::string base = std::filesystem::temp_directory_path().string();
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--dir") == 0) base = argv[i + 1];
  }
  std::string dir = base + "/flan-save-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr || chdir(dir.c_str()) != 0) return 2;
  {
    flan::RosterRows rows{};
    for (int n = 1; n <= kLines; ++n) rows[n] = {"Line " + std::to_string(n), 100, 15, 15, 0, 0, 0};
    flan::PosixFiles files;
    files.Replace(flan::kRosterFile, flan::FormatRoster(rows));
  }

  int start[2], results[2];
  if (pipe(start) != 0 || pipe(results) != 0) return 2;
  std::vector<pid_t> pids;
  for (int id = 1; id <= kLines; ++id) {
    pid_t pid = fork();
    if (pid == 0) {
      close(start[1]);
      close(results[0]);
      Line(id, rounds, start[0], results[1]);
    }
    pids.push_back(pid);
  }
  close(start[0]);
  close(results[1]);

  std::vector<double> saves, round_times;
  for (int r = 0; r < rounds; ++r) {
    const double t0 = Now();
    const std::string go(kLines, 'g');
    if (write(start[1], go.data(), go.size()) != static_cast<ssize_t>(go.size())) return 2;
    for (int i = 0; i < kLines; ++i) {
      double seconds;
      if (read(results[0], &seconds, sizeof seconds) != sizeof seconds) return 2;
      saves.push_back(seconds);
    }
    round_times.push_back(Now() - t0);
  }
  for (pid_t pid : pids) waitpid(pid, nullptr, 0);
  std::filesystem::remove_all(dir);

  std::sort(saves.begin(), saves.end());
  std::sort(round_times.begin(), round_times.end());
  std::printf("roster saves, %d lines at once, %d rounds, in %s\n", kLines, rounds, base.c_str());
  std::printf("  one save (lock, read, merge, write, flush, rename, flush the directory):\n");
  std::printf("    median %.1f ms, 90th percentile %.1f ms, max %.1f ms (no set goal; shown beside %.0f s)  %s\n",
              At(saves, 0.5) * 1000, At(saves, 0.9) * 1000, saves.back() * 1000, kGuideSeconds,
              saves.back() < kGuideSeconds ? "under it" : "OVER IT");
  std::printf("  a round of %d saves at once: median %.1f ms, max %.1f ms\n", kLines, At(round_times, 0.5) * 1000,
              round_times.back() * 1000);
  return 0;
}
