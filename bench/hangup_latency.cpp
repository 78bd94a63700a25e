// Benchmark: how long the door takes to end after the caller hangs up, in
// each state where it waits. A remote caller on the standard streams (a
// pseudo-terminal, as a BBS hands callers over) plays up to the state; the
// benchmark then closes the caller's side and times the end of the process.
//
//   hangup_latency [--runs N] [--only TEXT]   (TEXT: part of a state's name)
//
// Prints, for each state, the median and the largest time beside the goal
// (under 100 ms).
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "e2e/dropped_typing.h"
#include "support/config_text.h"
#include "support/pty_process.h"
#include "support/sample_files.h"

namespace {

using flan::testing::PtyProcess;
using flan::testing::TempDir;
using flan::testing::kCartoonEnd;

constexpr double kGoalSeconds = 0.100;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Step {
  std::string prompt;
  const char* keys;
};

struct State {
  const char* name;
  const char* first;  // the caller's first name; JOE is on the roster
  std::vector<Step> steps;
  const char* waiting_at;
  bool hold_roster_lock = false;
  bool first_call_of_the_day = false;
};

const std::string kConfig = flan::testing::ConfigText({.bbs_name = "Bench BBS", .range = "1000000"});

// JOE's last call was today (no theft offer) or on another day.
std::string Roster(bool joe_played_today) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const int day = joe_played_today ? local.tm_mday : local.tm_mday % 28 + 1;
  std::string rows = "\"MARY SMITH\",120,15,1,0,0,0\r\n\"JOE CALLER\",100,15," + std::to_string(day) + ",0,0,0\r\n";
  for (int n = 3; n <= 20; ++n) rows += "\"\",0,0,0,0,0,0\r\n";
  return rows;
}


// Where in the kernel the process waits (its wchan).
std::string WaitingIn(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/wchan");
  std::string where;
  std::getline(in, where);
  return where;
}

// One run: the time from the hang-up to the end of the process, or nullopt
// when the state was not reached; `where` is where the program waited.
std::optional<double> Measure(const State& state, std::string& where) {
  TempDir dir;
  dir.Write("flan.cfg", kConfig);
  dir.Write("DORINFO1.DEF", flan::testing::DorinfoText({.board = "BENCH BBS", .first = state.first}));
  dir.Write("players.txt", Roster(!state.first_call_of_the_day));
  CopyColoursAndFame(dir);
  int lock = -1;
  if (state.hold_roster_lock) {
    lock = open((dir.path() + "/players.lck").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    flock(lock, LOCK_EX);
  }
  PtyProcess door(FLANBASH_BIN, {}, dir.path());
  size_t from = 0;
  for (const Step& step : state.steps) {
    if (!door.WaitQuietAfter(step.prompt, from, 0.15)) return std::nullopt;
    from = door.Output().size();
    door.Type(step.keys);
  }
  if (!door.WaitQuietAfter(state.waiting_at, from, 0.15)) return std::nullopt;
  where = WaitingIn(door.pid());
  const double hung_up = Now();
  door.HangUp();
  if (door.WaitExit(10) == -1) return 10.0;
  const double seconds = Now() - hung_up;
  if (lock >= 0) close(lock);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  std::string only;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
  }

  const Step title = {"Do You Need Instructions (Y/N)?", "N"};
  const Step history = {"Hit any key", " "};
  const std::vector<State> states = {
      {"the instructions question", "JOE", {}, "Do You Need Instructions (Y/N)?"},
      {"a help screen", "JOE", {{"Do You Need Instructions (Y/N)?", "Y"}}, "Press any Key to continue"},
      {"the join question", "NEW", {title}, "Do you want to register to Play : "},
      {"the pause after declining", "NEW", {title, {"Do you want to register to Play : ", "N"}}, " bye NEW"},
      {"the empty history's key", "JOE", {title}, "Hit any key"},
      {"the theft offer", "JOE", {title, history}, "Steal any Pies:", false, true},
      {"the arrival cartoon's pauses", "JOE", {title, history, {"Throwers & points", ""}}, "", false},
      {"a key on the board", "JOE", {title, history, {kCartoonEnd, "a"}}, "SPLAT"},
      {"the remark question", "JOE", {title, history, {kCartoonEnd, "0"}}, "to any of the players ? (Y/N) "},
      {"the remark editor",
       "JOE",
       {title, history, {kCartoonEnd, "0"}, {"to any of the players ? (Y/N) ", "Y"},
        {"Enter 0 (zero) to quit :", "A"}},
       " Press escape when finished "},
      {"the trap offer", "JOE", {title, history, {kCartoonEnd, "0"}, {"to any of the players ? (Y/N) ", "N"}},
       "Sweet Revenge!"},
      {"the roster's lock, held by another line",
       "JOE",
       {title, history, {kCartoonEnd, "0"}, {"to any of the players ? (Y/N) ", "N"}, {"Sweet Revenge!", "A"}},
       "",
       true},
  };

  std::printf("time from the hang-up to the end of the process, %d runs each (goal: under %.0f ms)\n", runs,
              kGoalSeconds * 1000);
  bool all_met = true;
  for (const State& state : states) {
    if (std::string(state.name).find(only) == std::string::npos) continue;
    std::vector<double> times;
    std::string where;
    for (int r = 0; r < runs; ++r) {
      std::optional<double> t = Measure(state, where);
      if (t) times.push_back(*t);
    }
    if (times.empty()) {
      std::printf("  %-42s not reached\n", state.name);
      continue;
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2], worst = times.back();
    all_met &= worst < kGoalSeconds;
    std::printf("  %-42s median %7.1f ms  max %7.1f ms  (%zu runs, waiting in %s)  %s\n", state.name, median * 1000,
                worst * 1000, times.size(), where.c_str(), worst < kGoalSeconds ? "goal met" : "GOAL MISSED");
  }
  return all_met ? 0 : 1;
}
