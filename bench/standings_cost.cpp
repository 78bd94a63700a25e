// Benchmark: what the score bulletins add to a call's end. In a fresh game
// directory of 20 players with 28-character names, on the disk of the
// temporary directory, each round times one roster save (load, a point
// more, save: the call's end without bulletins) and then the write of the
// four bulletins into bulletins/ as a call's end does it (read the facts
// under bulletin.lck, format, replace each file, flush the directory).
//
//   standings_cost [--rounds N] [--dir PATH]
//
// Prints the medians of both beside the goal: the bulletins add less than a
// tenth of the save's time.
#include <sys/stat.h>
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
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--dir") == 0) base = argv[i + 1];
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
  std::vector<double> saves, bulletins;
  for (int r = 0; r < rounds; ++r) {
    double t0 = Now();
    flan::PlayerRoster roster;
    const flan::LoadResult load = flan::LoadRoster(files, 15, NameOf(1 + r % kPlayers), roster);
    roster[load.caller_slot].PlayerPoints += 1;
    flan::SaveRoster(files, roster, load.caller_slot, 15);
    saves.push_back(Now() - t0);
    t0 = Now();
    flan::StoreStandings(files, "bulletins", now);
    bulletins.push_back(Now() - t0);
  }
  std::filesystem::remove_all(dir);
  const double save = Median(saves) * 1000, written = Median(bulletins) * 1000;
  std::printf("score bulletins at a call's end, %d players, %d rounds, in %s\n", kPlayers, rounds, base.c_str());
  std::printf("  the save alone: median %.2f ms\n", save);
  std::printf("  the four bulletins: median %.2f ms (%.0f%% of the save)\n", written, 100 * written / save);
  std::printf("    goal: under %.0f%% of the save  %s\n", 100 * kGoalShare,
              written < kGoalShare * save ? "goal met" : "GOAL MISSED");
  return written < kGoalShare * save ? 0 : 1;
}
