// Benchmark: what the score bulletins add to a call's end. In a fresh game
// directory of 20 players with 28-character names, on the disk of the
// temporary directory, each round times one roster save (load, a point
// more, save: the call's end without bulletins) and then what a completed
// call's end spends on the four bulletins now: handing the write over to
// the writer readied in the middle of the call (the built door, started as
// a call starts it). Beside them, in the same round: what readying the
// writer costs the call where it is paid (between two screens), how long
// the writer takes from the hand-over to its end (it re-reads the facts
// under bulletin.lck, formats, replaces each file and flushes the
// directory, after the call has gone back to the BBS), and the same write
// done inline, as a call without a writer does it.
//
//   standings_cost [--rounds N] [--dir PATH] [--program PATH]
//
// Prints the medians beside the goal: the call's end spends on the
// bulletins less than a tenth of the save's time. Exits 0 when met, 1 when
// not, 2 when the game directory could not be made or a writer did not
// write the files.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gamefiles/hall_of_fame.h"
#include "gamefiles/roster.h"
#include "platform/posix_aside.h"
#include "platform/posix_files.h"
#include "screens/standings_store.h"

namespace {

constexpr int kPlayers = 20;
constexpr double kGoalShare = 0.1;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::string NameOf(int n) {
  std::string name = "Player number " + std::to_string(n) + " <b>&'";
  name.resize(28, 'x');
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 50;
  std::string base = std::filesystem::temp_directory_path().string();
  flan::AsideProgram writer{FLANBASH_BIN, {"flanbash", flan::kAsideOption}};
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--dir") == 0) base = argv[i + 1];
    if (std::strcmp(argv[i], "--program") == 0) writer.path = argv[i + 1];
  }
  std::string dir = base + "/flan-standings-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr || chdir(dir.c_str()) != 0 || mkdir("bulletins", 0775) != 0) return 2;
  flan::PosixFiles files;
  flan::RosterRows rows{};
  for (int n = 1; n <= kPlayers; ++n) rows[n] = {NameOf(n), 10.0 * n, 15, 15, 0, 0, 0};
  files.Replace(flan::kRosterFile, flan::FormatRoster(rows));
  files.Replace(flan::kHallOfFameFile, flan::EmptyHallOfFame());
  {
    std::ifstream in(std::string(FLAN_SAMPLES) + "/kolor.txt", std::ios::binary);
    files.Replace("kolor.txt", std::string(std::istreambuf_iterator<char>(in), {}));
  }
  flan::LocalTime now;
  now.day = 15;
  now.month = 6;
  now.year = 2026;
  const std::vector<std::string> words = {"standings", "bulletins", "Flanbash "};
  std::vector<double> saves, handovers, readying, apart, inline_writes;
  int unwritten = 0;
  for (int r = 0; r < rounds; ++r) {
    double t0 = Now();
    std::unique_ptr<flan::AsideWork> work = flan::SpawnAside(writer, words, 2);
    readying.push_back(Now() - t0);
    if (!work) return 2;
    // The same write inline, as without a writer; meanwhile the writer
    // comes to its wait, where a call's writer is long before the save.
    t0 = Now();
    flan::StoreStandings(files, "bulletins", now);
    inline_writes.push_back(Now() - t0);
    t0 = Now();
    flan::PlayerRoster roster;
    const flan::LoadResult load = flan::LoadRoster(files, 15, NameOf(1 + r % kPlayers), roster);
    roster[load.caller_slot].PlayerPoints += 1;
    flan::SaveRoster(files, roster, load.caller_slot, 15);
    saves.push_back(Now() - t0);
    std::filesystem::remove("bulletins/standings.json");
    t0 = Now();
    work->Start();
    const double handed = Now();
    handovers.push_back(handed - t0);
    // The writer is this process's child here; in a call it outlives the
    // door and its new parent reaps it.
    int status = 0;
    wait(&status);
    apart.push_back(Now() - handed);
    work.reset();
    if (!std::filesystem::exists("bulletins/standings.json")) ++unwritten;
  }
  std::filesystem::remove_all(dir);
  const double save = Median(saves) * 1000, handover = Median(handovers) * 1000;
  std::printf("score bulletins at a call's end, %d players, %d rounds, in %s\n", kPlayers, rounds, base.c_str());
  std::printf("  the save alone: median %.3f ms\n", save);
  std::printf("  the call's end, handing the four bulletins over: median %.4f ms (%.1f%% of the save)\n", handover,
              100 * handover / save);
  std::printf("    goal: under %.0f%% of the save  %s\n", 100 * kGoalShare,
              handover < kGoalShare * save ? "goal met" : "GOAL MISSED");
  std::printf("  readying the writer, in the middle of the call: median %.3f ms\n", Median(readying) * 1000);
  std::printf("  the writer, from the hand-over to its end (after the call): median %.3f ms\n",
              Median(apart) * 1000);
  std::printf("  the same write inline, as without a writer: median %.3f ms (%.0f%% of the save)\n",
              Median(inline_writes) * 1000, 100 * Median(inline_writes) * 1000 / save);
  if (unwritten > 0) {
    std::printf("  %d of %d writers wrote no bulletins\n", unwritten, rounds);
    return 2;
  }
  return handover < kGoalShare * save ? 0 : 1;
}
