// Eight lines at once for a while, end to end: eight copies of the built
// program, each with a caller on its own pseudo-terminal (the standard
// streams, as a BBS hands a caller over), play scripted calls against one
// game directory. ThrowRange is 4: throws hit, miss and duck, and every
// line sets its trap for the next line and throws at the line before it
// half of the time, so traps spring; the test reads each throw's caption
// and knows what every completed call did. The fault runs hang the caller
// up or kill the program at random moments.
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dropped_typing.h"
#include "support/config_text.h"
#include "support/pty_process.h"
#include "support/sample_files.h"

namespace flan::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kLines = 8;
constexpr int kSlots = 20;
const char* const kFirstNames[kLines] = {"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO", "FOXTROT", "GOLF", "HOTEL"};
// Lines 0 to 3 join the game in their first call; lines 4 to 7 are players
// of long standing with a stash of pies (a big pie adjustment on a new day)
// and points far below zero, so that nobody reaches 500 and wins.
const int kMemberSlot[kLines] = {0, 0, 0, 0, 1, 6, 10, 15};
const std::set<int> kFreeSlots = {3, 8, 12, 20};
constexpr double kMemberPoints = -6000, kMemberStash = 600, kIdlePoints = 200;

const std::string kHit = "  hit you right on the face. Hahahahaha....";
const std::string kMiss = "  completely missed you !!!   Phew...";
const std::string kDuck = "  threw a pie at you and you just had enough time to duck";
// The trap setter's entry names the thrower after this.
const std::string kCaught = "You remember that trap you set for ";
const std::string kPiesShown = "\x1b[7H\x1b[20C\n";  // the end of every pie count shown

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Seconds process `pid` has spent ready to run but waiting for a
// processor, or 0 when the system does not say.
double RunQueueSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/schedstat");
  unsigned long long running = 0, waiting = 0;
  return stat >> running >> waiting ? static_cast<double>(waiting) / 1e9 : 0;
}

std::string Letter(int slot) { return std::string(1, static_cast<char>('A' + slot - 1)); }
std::string CallerName(int line) { return std::string(kFirstNames[line]) + " SOAK"; }
std::string IdleName(int slot) { return "Idle Player" + std::to_string(slot); }

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

struct Row {
  std::string name;
  long long points = 0, pies = 0, day = 0, steal = 0, adjustment = 0, trap = 0;
};

// The roster as 20 well-formed rows, or nullopt.
std::optional<std::vector<Row>> ParseRoster(const std::string& text) {
  static const std::regex row(R"re("([^"]*)",(-?\d+),(-?\d+),(\d+),([01]),(-?\d+),(\d+))re");
  std::vector<Row> rows(1);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) return std::nullopt;
    std::smatch m;
    std::string line = text.substr(at, end - at);
    if (!std::regex_match(line, m, row)) return std::nullopt;
    rows.push_back({m[1], std::stoll(m[2]), std::stoll(m[3]), std::stoll(m[4]), std::stoll(m[5]),
                    std::stoll(m[6]), std::stoll(m[7])});
    at = end + 2;
  }
  if (rows.size() != kSlots + 1) return std::nullopt;
  return rows;
}

// Whether a history file is a sequence of whole entries; `why` says where not.
bool WholeEntries(const std::string& text, std::string& why) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      why = "a last line without its line end";
      return false;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  static const std::regex throw_line(
      R"re([A-Z]+  (threw a pie at you and you just had enough time to duck|completely missed you !!!   Phew\.\.\.|hit you right on the face\. Hahahahaha\.\.\.\.))re");
  const std::string dash(40, '-');
  size_t i = 0;
  auto next = [&](const std::string& expected) { return i < lines.size() && lines[i++] == expected; };
  auto next_starting = [&](const std::string& start, const std::string& end_with = "") {
    if (i >= lines.size()) return false;
    const std::string& l = lines[i++];
    return l.rfind(start, 0) == 0 && l.size() >= start.size() + end_with.size() &&
           l.compare(l.size() - end_with.size(), end_with.size(), end_with) == 0;
  };
  while (i < lines.size()) {
    size_t entry = i;
    bool ok;
    if (std::regex_match(lines[i], throw_line)) {
      ++i;
      continue;
    }
    ok = next("") && next(dash);
    if (ok && i < lines.size() && lines[i].empty()) {
      ++i;
      ok = next_starting(">> Snide remark from : ");
      while (ok && i < lines.size() && lines[i].size() >= 2 && lines[i].front() == '"' && lines[i].back() == '"') ++i;
      ok = ok && next("") && next(dash);
    } else if (ok && i < lines.size() && lines[i].rfind(">", 0) == 0) {
      ok = next_starting(">", "<  stole 5  pies  from you and is") && next("laughing and rolling on the floor.") &&
           next("Good idea to watch your pies better!") &&
           next("How does that make you feel?   Real dumb, right? ") && next(dash);
    } else if (ok && i < lines.size() && lines[i].rfind("*** ", 0) == 0) {
      ok = next_starting("*** ", " tried to take your pies! ") &&
           next(" You fooled 'em. You got 5 extra pies from him! ") && next(" Just let 'em try it again") &&
           next(dash);
    } else if (ok) {
      ok = next_starting(" You remember that trap you set for ") &&
           next(" Well the dummy took the bait!  Got 'em for -20 points") &&
           next(" Maybe they will think better next time. Very good! ");
    }
    if (!ok) {
      why = "no whole entry at line " + std::to_string(entry + 1) + ": \"" + lines[entry] + "\"";
      return false;
    }
  }
  return true;
}

// What a call did, as far as the caller saw it.
struct CallEffect {
  int line = 0;
  std::map<std::string, long long> points;       // by name
  std::map<int, long long> adjustments;          // by idle slot: thefts
  std::vector<std::pair<int, std::string>> entries;  // (slot, text that must be in its history)
  int trap = 0;                                  // slot of the trap set, 0 = none
  int sprung = 0;                                // traps the caller fell into
};

// How a call ends: played to its end, or the caller hangs up, or the
// program is killed. An early fault comes before the caller leaves play
// (nothing can have been saved); a late one after "0", anywhere in the
// leaving steps and the saves.
struct Fate {
  enum Kind { kComplete, kHangUp, kKill } kind = kComplete;
  bool late = false;
};

class Soak : public ::testing::Test {
 protected:
  Soak() {
    for (int line = 0; line < kLines; ++line) {
      const std::string drop = "drop" + std::to_string(line + 1);
      dir_.Write("line" + std::to_string(line + 1) + ".cfg", ConfigText({.bbs_name = "Soak BBS", .drop_dir = drop, .bulletin = "Y"}));
      const std::string first = kFirstNames[line];
      dir_.Write(drop + "/DORINFO1.DEF", "SOAK BBS\r\nThe\r\nSysop\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\n" + first +
                                             "\r\nSOAK\r\nTOWN\r\n2\r\n100\r\n45\r\n");
    }
    CopyColoursAndFame(dir_);
    std::string roster;
    for (int s = 1; s <= kSlots; ++s) {
      int member = -1;
      for (int line = 0; line < kLines; ++line)
        if (kMemberSlot[line] == s) member = line;
      if (member >= 0) {
        roster += "\"" + CallerName(member) + "\"," + std::to_string(static_cast<long long>(kMemberPoints)) +
                  ",0,0,0," + std::to_string(static_cast<long long>(kMemberStash)) + ",0\r\n";
        start_points_[CallerName(member)] = static_cast<long long>(kMemberPoints);
      } else if (kFreeSlots.count(s)) {
        roster += "\"\",0,0,0,0,0,0\r\n";
      } else {
        roster += "\"" + IdleName(s) + "\"," + std::to_string(static_cast<long long>(kIdlePoints)) + ",5,1,0,0,0\r\n";
        start_points_[IdleName(s)] = static_cast<long long>(kIdlePoints);
        idle_slots_.push_back(s);
      }
    }
    for (int line = 0; line < 4; ++line) start_points_[CallerName(line)] = 100;
    dir_.Write("players.txt", roster);
  }

  std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }

  std::optional<std::vector<Row>> Roster() const { return ParseRoster(dir_.Read("players.txt")); }

  // Files that must not be in the game directory once every call is over
  // (the lock files and the calls' holds stay, as every call creates them).
  std::vector<std::string> StrayFiles() const {
    static const std::regex expected(
        R"(players\.txt|players\.lck|vouchers\.txt|vouchers\.lck|bulletin\.lck|FLAN([1-9]|1[0-9]|20)\.(HST|LCK)|CALL([1-9]|1[0-9]|20)\.LCK|HEROS\.ANS|kolor\.txt|hiscores\.txt|line[1-8]\.cfg|drop[1-8])");
    std::vector<std::string> stray;
    for (const auto& e : fs::directory_iterator(dir_.path())) {
      std::string name = e.path().filename().string();
      if (!std::regex_match(name, expected)) stray.push_back(name);
    }
    return stray;
  }

  // Processes still running in the game directory.
  std::vector<std::string> ProcessesLeft() const {
    std::vector<std::string> left;
    const fs::path dir = fs::canonical(dir_.path());
    for (const auto& e : fs::directory_iterator("/proc")) {
      std::error_code ec;
      fs::path cwd = fs::read_symlink(e.path() / "cwd", ec);
      if (!ec && cwd == dir) left.push_back(e.path().filename().string());
    }
    return left;
  }

  TempDir dir_;
  std::map<std::string, long long> start_points_;
  std::vector<int> idle_slots_;
};

// One line's calls, one after the other: a state machine that the test's
// loop steps whenever the program may have written something.
class Line {
 public:
  Line(int line, const std::string& dir, std::vector<int> idle, unsigned seed)
      : line_(line), dir_(dir), idle_(std::move(idle)), random_(seed) {}

  // Starts a call; `roster` is the file as it stands before the program
  // starts, so every name in it is in the roster the call loads.
  void Start(const std::vector<Row>& roster, Fate fate) {
    named_.clear();
    self_ = 0;
    for (int s = 1; s <= kSlots; ++s) {
      if (roster[s].name.empty()) continue;
      named_[s] = roster[s].name;
      if (roster[s].name == CallerName(line_)) self_ = s;
    }
    effect_ = CallEffect{};
    effect_.line = line_;
    phase_ = Phase::kMenu;
    throws_left_ = std::uniform_int_distribution<int>(0, 4)(random_);
    remark_ = std::uniform_int_distribution<int>(0, 1)(random_) == 1;
    remark_saved_ = false;
    left_play_ = false;
    actions_ = 0;
    fate_ = fate;
    fate_after_ = std::uniform_int_distribution<int>(0, fate.late ? 4 : 8)(random_);
    fate_delay_ = std::uniform_real_distribution<double>(0, 0.03)(random_);
    actions_after_play_ = 0;
    last_output_time_ = last_action_time_ = Now();
    mark_ = seen_size_ = 0;
    ++calls_;
    door_ = std::make_unique<PtyProcess>(FLANBASH_BIN, std::vector<std::string>{"line" + std::to_string(line_ + 1) + ".cfg"},
                                         dir_);
  }

  bool Running() const { return door_ != nullptr; }
  int master() const { return door_ ? door_->master() : -1; }

  // Steps the call; returns true when the call is over (see the results).
  bool Step() {
    PtyProcess& door = *door_;
    door.Pump(0);
    const std::string& out = door.Output();
    if (out.size() != seen_size_) {
      seen_size_ = out.size();
      last_output_time_ = Now();
    }
    if (fate_.kind != Fate::kComplete && Now() - last_action_time_ >= fate_delay_) {
      if (!fate_.late && !left_play_ && actions_ >= fate_after_) return Fault();
      if (fate_.late && left_play_ && actions_after_play_ >= fate_after_) return Fault();
    }
    status_ = door.WaitExit(0);
    if (status_ != -1) return Finish();
    // A loaded machine plays a call slowly; one that neither writes nor
    // takes a key for a minute is stuck.
    if (Now() - std::max(last_output_time_, last_action_time_) > 60) {
      ADD_FAILURE() << kFirstNames[line_] << ": the call made no progress for 60 s; the screen ends with:\n"
                    << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
      status_ = -1;
      door_.reset();
      return true;
    }
    switch (phase_) {
      case Phase::kMenu: Menu(out); break;
      case Phase::kBoard:
        // After the board comes the offer to steal or, without one, the
        // arrival cartoon; a key typed before the offer shows would go to
        // it, so the caller waits for whichever is written, however long
        // a loaded machine takes between the two.
        if (Seen("Steal any Pies:")) {
          Act("Y");
          phase_ = Phase::kSteal;
        } else if (Seen("Wake!")) {
          phase_ = Phase::kCartoon;
        }
        break;
      case Phase::kSteal: Steal(); break;
      case Phase::kThrow:
        if (size_t at = out.find(kPiesShown, mark_); at != std::string::npos) {
          // The caption tells the outcome; without one there was no pie.
          auto shown = [&](const char* caption) { return out.find(caption, mark_) < at; };
          const std::string& thrower = CallerName(line_);
          const std::string& victim = named_[target_];
          const std::string first = kFirstNames[line_];
          if (shown("SPLAT")) {
            effect_.points[thrower] += 10;
            effect_.points[victim] -= 5;
            effect_.entries.push_back({target_, first + kHit});
          } else if (shown("HOW COULD YOU MISS")) {
            effect_.entries.push_back({target_, first + kMiss});
          } else if (shown("THE RASCLE DUCKED")) {
            effect_.points[thrower] -= 5;
            effect_.points[victim] += 5;
            effect_.entries.push_back({target_, first + kDuck});
          } else if (shown("You fell!")) {
            effect_.points[thrower] -= 20;
            effect_.points[victim] += 5;
            effect_.entries.push_back({target_, kCaught + thrower});
            effect_.entries.push_back({target_, first + kDuck});
            ++effect_.sprung;
          }
          mark_ = at + kPiesShown.size();
          NextThrow();
        }
        break;
      // What is typed during the cartoon is dropped: the throws wait for
      // its end.
      case Phase::kCartoon:
        if (Seen(kCartoonEnd)) NextThrow();
        break;
      case Phase::kLeaving: Leaving(); break;
    }
    return false;
  }

  // Results of the call that just ended.
  bool completed() const { return completed_; }
  bool left_play() const { return left_play_; }  // "0" was typed: the call may have saved
  const CallEffect& effect() const { return effect_; }
  const std::map<int, std::string>& reviews() const { return reviews_; }
  double hang_up_seconds() const { return hang_up_seconds_; }
  int calls() const { return calls_; }

 private:
  enum class Phase { kMenu, kBoard, kSteal, kCartoon, kThrow, kLeaving };

  bool Seen(const std::string& text) const { return door_->Output().find(text, mark_) != std::string::npos; }
  void Act(const std::string& keys) {
    door_->Pump(0);
    mark_ = door_->Output().size();
    door_->Type(keys);
    ++actions_;
    if (left_play_) ++actions_after_play_;
    last_action_time_ = Now();
  }
  int RandomNamedSlot() {
    auto it = named_.begin();
    std::advance(it, std::uniform_int_distribution<size_t>(0, named_.size() - 1)(random_));
    return it->first;
  }
  int RandomIdleSlot() { return idle_[std::uniform_int_distribution<size_t>(0, idle_.size() - 1)(random_)]; }
  // The slot of line `line`'s caller in the roster the call loaded, or 0.
  int SlotOfLine(int line) const {
    for (const auto& [slot, name] : named_)
      if (name == CallerName(line)) return slot;
    return 0;
  }
  // Each line sets its trap for the next line and throws at the line before
  // it half of the time: traps set in one call catch throwers in later ones.
  int TrapTarget() {
    const int next = SlotOfLine((line_ + 1) % kLines);
    return next != 0 ? next : RandomNamedSlot();
  }
  int ThrowTarget() {
    const int before = SlotOfLine((line_ + kLines - 1) % kLines);
    return before != 0 && std::uniform_int_distribution<int>(0, 1)(random_) == 0 ? before : RandomNamedSlot();
  }

  void Menu(const std::string& out) {
    if (Seen("Do You Need Instructions (Y/N)?")) {
      Act("N");
    } else if (Seen("Do you want to register to Play : ")) {
      Act("Y");
    } else if (Seen("Hit any key")) {
      Act(" ");
    } else if (Seen("<<Press any Key>>")) {
      review_from_ = out.size();
      Act(" ");
    } else if (Seen(" << Press Any Key >>")) {
      Act(" ");
    } else if (Seen("Do you Want to Delete this file ? (Y/N)")) {
      // What the review showed goes with the answer: those entries leave
      // the file.
      reviews_[self_] += out.substr(review_from_, out.find("Do you Want to Delete", mark_) - review_from_);
      Act("Y");
    } else if (Seen("Throwers & points") && out.find(kPiesShown, out.find("Throwers & points", mark_)) != std::string::npos) {
      phase_ = Phase::kBoard;
    }
  }

  void Steal() {
    if (Seen("Letter:      ") || Seen(" to it, choose another")) {
      steal_from_ = RandomIdleSlot();
      Act(Letter(steal_from_));
    } else if (Seen("You stole 5 pies!") || Seen("This time -5 pies!")) {
      if (!Seen("<<<Hit any Key>>>")) return;
      const bool stolen = Seen("You stole 5 pies!");
      effect_.adjustments[steal_from_] += stolen ? -5 : 5;
      const std::string thief = CallerName(line_);
      effect_.entries.push_back({steal_from_, stolen ? ">" + thief + "<  stole 5  pies  from you and is"
                                                    : "*** " + thief + " tried to take your pies! "});
      Act(" ");
      phase_ = Phase::kCartoon;
    }
  }

  void NextThrow() {
    if (throws_left_ > 0) {
      --throws_left_;
      target_ = ThrowTarget();
      Act(Letter(target_));
      phase_ = Phase::kThrow;
    } else {
      Act("0");
      left_play_ = true;
      phase_ = Phase::kLeaving;
    }
  }

  void Leaving() {
    if (Seen("to any of the players ? (Y/N) ")) {
      Act(remark_ ? "Y" : "N");
    } else if (Seen("Enter 0 (zero) to quit :")) {
      if (remark_ && !remark_saved_) {
        const int to = RandomNamedSlot();
        remark_text_ = std::string(kFirstNames[line_]) + " remark " + std::to_string(calls_) + ".";
        remark_to_ = to;
        Act(Letter(to));
      } else {
        Act("0");
      }
    } else if (Seen(" Press escape when finished ")) {
      Act(remark_text_ + "\x1b");
    } else if (Seen(kConfirmationShown)) {
      // Answered once it shows: what comes before it is dropped.
      effect_.entries.push_back({remark_to_, remark_text_});
      remark_saved_ = true;
      Act("\r0");
    } else if (Seen("Sweet Revenge!") && Now() - last_output_time_ > 0.1) {
      effect_.trap = TrapTarget();
      Act(Letter(effect_.trap));
    }
  }

  bool Fault() {
    if (fate_.kind == Fate::kHangUp) {
      // The time to the end counts what the program took, not the time a
      // loaded machine kept it waiting for a processor: the exit is seen
      // before the process is reaped, while its counts can still be read.
      const pid_t pid = door_->pid();
      const double queued = RunQueueSeconds(pid);
      door_->HangUp();
      const double t0 = Now();
      siginfo_t exited{};
      while (Now() - t0 < 5) {
        exited.si_pid = 0;
        if (waitid(P_PID, static_cast<id_t>(pid), &exited, WEXITED | WNOHANG | WNOWAIT) != 0 || exited.si_pid == pid)
          break;
        poll(nullptr, 0, 1);
      }
      hang_up_seconds_ = Now() - t0 - std::max(0.0, RunQueueSeconds(pid) - queued);
      status_ = door_->WaitExit(std::max(0.0, 5 - (Now() - t0)));
      if (status_ == -1) {
        const std::string& out = door_->Output();
        std::ifstream syscall("/proc/" + std::to_string(door_->pid()) + "/syscall");
        std::string where;
        std::getline(syscall, where);
        ADD_FAILURE() << kFirstNames[line_] << ": still running 5 s after the hang-up, in system call " << where
                      << "; the screen ends with:\n"
                      << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
      }
    } else {
      kill(door_->pid(), SIGKILL);
      status_ = door_->WaitExit(5);
      hang_up_seconds_ = 0;
    }
    completed_ = false;
    door_.reset();
    return true;
  }

  bool Finish() {
    // The last bytes written may reach the terminal's other side a little
    // after the program has ended, later still on a loaded machine.
    if (status_ == 0) door_->WaitFor("Returning to", 5);
    const std::string& out = door_->Output();
    completed_ = status_ == 0 && out.find("Returning to") != std::string::npos &&
                 out.find("Pgm failure") == std::string::npos && out.find("Carrier Dropped") == std::string::npos &&
                 left_play_;
    if (!completed_ && fate_.kind == Fate::kComplete)
      ADD_FAILURE() << kFirstNames[line_] << ": the call ended with status " << status_ << "; the screen ends with:\n"
                    << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
    hang_up_seconds_ = 0;
    door_.reset();
    return true;
  }

  int line_;
  std::string dir_;
  std::vector<int> idle_;
  std::mt19937 random_;
  std::unique_ptr<PtyProcess> door_;
  std::map<int, std::string> named_;
  int self_ = 0;
  Phase phase_ = Phase::kMenu;
  size_t mark_ = 0, seen_size_ = 0, review_from_ = 0;
  double last_output_time_ = 0, last_action_time_ = 0;
  int throws_left_ = 0, target_ = 0, steal_from_ = 0, remark_to_ = 0;
  bool remark_ = false, remark_saved_ = false, left_play_ = false, completed_ = false;
  std::string remark_text_;
  int actions_ = 0, actions_after_play_ = 0, fate_after_ = 0, calls_ = 0;
  double fate_delay_ = 0, hang_up_seconds_ = 0;
  Fate fate_;
  int status_ = -1;
  CallEffect effect_;
  std::map<int, std::string> reviews_;
};

// How long each run goes on: FLAN_SOAK_SECONDS, or a short default.
double RunSeconds(double fallback) {
  const char* s = std::getenv("FLAN_SOAK_SECONDS");
  return s ? std::atof(s) : fallback;
}

struct Outcome {
  std::vector<CallEffect> completed, uncertain;
  std::map<int, std::string> reviews;  // by slot: what reviews showed (and so removed)
  int calls = 0, faults = 0;
  double slowest_hang_up = 0;
};

// Runs the eight lines for `seconds`; each new call's fate comes from
// `fate` (called with the line's random generator). While `short_of` says
// the calls so far lack something the test needs (a loaded machine plays
// fewer calls in the time), new calls start until three times `seconds`.
template <class FateOf>
Outcome RunLines(const std::string& dir, const std::vector<int>& idle, double seconds, FateOf fate,
                 const std::function<std::optional<std::vector<Row>>()>& roster,
                 const std::function<bool(const Outcome&)>& short_of = nullptr) {
  std::vector<std::unique_ptr<Line>> lines;
  std::mt19937 fates(12345);
  for (int l = 0; l < kLines; ++l) lines.push_back(std::make_unique<Line>(l, dir, idle, 1000 + l));
  Outcome outcome;
  const double until = Now() + seconds, latest = Now() + 3 * seconds;
  auto more = [&] { return Now() < until || (short_of && short_of(outcome) && Now() < latest); };
  auto start = [&](Line& line) {
    std::optional<std::vector<Row>> rows = roster();
    if (!rows) {
      ADD_FAILURE() << "players.txt is not 20 well-formed rows";
      return false;
    }
    line.Start(*rows, fate(fates));
    ++outcome.calls;
    return true;
  };
  for (auto& line : lines)
    if (!start(*line)) return outcome;
  while (true) {
    std::vector<pollfd> fds;
    for (auto& line : lines)
      if (line->Running()) fds.push_back({line->master(), POLLIN, 0});
    if (fds.empty()) break;
    poll(fds.data(), fds.size(), 10);
    for (auto& line : lines) {
      if (!line->Running() || !line->Step()) continue;
      if (line->completed()) {
        outcome.completed.push_back(line->effect());
      } else {
        ++outcome.faults;
        if (line->left_play()) outcome.uncertain.push_back(line->effect());
      }
      outcome.slowest_hang_up = std::max(outcome.slowest_hang_up, line->hang_up_seconds());
      if (!roster()) ADD_FAILURE() << "players.txt is not 20 well-formed rows after a call ended";
      if (::testing::Test::HasFailure()) return outcome;
      if (more() && !start(*line)) return outcome;
    }
  }
  for (auto& line : lines)
    for (const auto& [slot, shown] : line->reviews()) outcome.reviews[slot] += shown;
  return outcome;
}

TEST_F(Soak, EightLinesPlayingAtOnceLoseNothing) {
  // A run of the usual length goes on until a trap has caught a thrower.
  const bool long_run = RunSeconds(45) >= 20;
  auto none_sprung = [long_run](const Outcome& o) {
    if (!long_run) return false;
    for (const CallEffect& call : o.completed)
      if (call.sprung > 0) return false;
    return true;
  };
  Outcome run = RunLines(
      dir_.path(), idle_slots_, RunSeconds(45), [](std::mt19937&) { return Fate{}; },
      [this] { return Roster(); }, none_sprung);
  ASSERT_FALSE(HasFailure());
  std::optional<std::vector<Row>> rows = Roster();
  ASSERT_TRUE(rows) << dir_.Read("players.txt");
  size_t entries = 0, thefts = 0, traps = 0, sprung = 0;
  for (const CallEffect& call : run.completed) {
    entries += call.entries.size();
    thefts += call.adjustments.size();
    traps += call.trap != 0;
    sprung += static_cast<size_t>(call.sprung);
  }
  std::printf("%d calls, %zu history entries, %zu thefts, %zu traps set, %zu sprung\n", run.calls, entries, thefts,
              traps, sprung);
  if (long_run) {
    EXPECT_GT(sprung, 0u);
  }

  // Points, thefts and traps: what the completed calls add up to.
  std::map<std::string, long long> points = start_points_;
  std::map<int, long long> adjustments;
  std::map<int, int> last_trap;  // by line
  for (const CallEffect& call : run.completed) {
    for (const auto& [name, change] : call.points) points[name] += change;
    for (const auto& [slot, change] : call.adjustments) adjustments[slot] += change;
    last_trap[call.line] = call.trap;
  }
  std::map<std::string, int> slot_of;
  for (int s = 1; s <= kSlots; ++s) {
    if (rows->at(s).name.empty()) continue;
    EXPECT_EQ(slot_of.count(rows->at(s).name), 0u) << rows->at(s).name << " stands twice";
    slot_of[rows->at(s).name] = s;
  }
  for (const auto& [name, expected] : points) {
    SCOPED_TRACE(name);
    ASSERT_EQ(slot_of.count(name), 1u);
    EXPECT_EQ(rows->at(slot_of[name]).points, expected);
  }
  for (int s : idle_slots_) {
    EXPECT_EQ(rows->at(s).adjustment, adjustments[s]) << IdleName(s);
  }
  for (const auto& [line, trap] : last_trap) {
    if (trap == 0) continue;
    EXPECT_EQ(rows->at(slot_of[CallerName(line)]).trap, trap) << CallerName(line);
  }

  // History: every entry of every completed call is in the victim's file
  // or was shown by the victim's review, which removed it.
  std::map<int, std::map<std::string, int>> expected;
  for (const CallEffect& call : run.completed)
    for (const auto& [slot, text] : call.entries) ++expected[slot][text];
  for (int s = 1; s <= kSlots; ++s) {
    SCOPED_TRACE("FLAN" + std::to_string(s) + ".HST");
    const std::string file = dir_.Read("FLAN" + std::to_string(s) + ".HST");
    std::string why;
    if (file != "<missing>") {
      EXPECT_TRUE(WholeEntries(file, why)) << why;
    }
    const std::string seen = run.reviews[s] + (file == "<missing>" ? "" : file);
    std::map<std::string, int> kinds;
    for (const auto& [text, n] : expected[s]) {
      EXPECT_EQ(Count(seen, text), n) << text;
      for (const std::string& kind : {kHit, kMiss, kDuck, kCaught})
        if (text.find(kind) != std::string::npos) kinds[kind] += n;
    }
    for (const std::string& kind : {kHit, kMiss, kDuck, kCaught})
      EXPECT_EQ(Count(seen, kind), kinds[kind]) << "entries of no throw: " << kind;
  }
  EXPECT_EQ(dir_.Read("HEROS.ANS").size(), 1680u);
  EXPECT_EQ(StrayFiles(), std::vector<std::string>{});
  EXPECT_EQ(ProcessesLeft(), std::vector<std::string>{});
}


// Whether some of the `uncertain` calls, added to what the completed ones
// did, give exactly the roster's points: then the file holds what a
// completed save wrote.
bool SomeSavesExplain(const std::map<std::string, long long>& points, const std::vector<CallEffect>& uncertain,
                      const std::map<std::string, long long>& found) {
  for (unsigned subset = 0; subset < (1u << uncertain.size()); ++subset) {
    std::map<std::string, long long> sum = points;
    for (size_t i = 0; i < uncertain.size(); ++i)
      if (subset & (1u << i))
        for (const auto& [name, change] : uncertain[i].points) sum[name] += change;
    if (sum == found) return true;
  }
  return false;
}

TEST_F(Soak, CallersHangingUpAndProgramsKilledAtRandomMomentsLeaveACompletedSave) {
  int late_faults = 12;  // every one doubles the combinations to try below
  auto fate = [&late_faults](std::mt19937& random) {
    const int k = std::uniform_int_distribution<int>(0, 9)(random);
    Fate f;
    if (k < 3) return f;
    f.kind = k < 6 ? Fate::kHangUp : Fate::kKill;
    f.late = late_faults > 0 && std::uniform_int_distribution<int>(0, 2)(random) == 0;
    if (f.late) --late_faults;
    return f;
  };
  auto roster = [this] { return Roster(); };
  Outcome run = RunLines(dir_.path(), idle_slots_, RunSeconds(45), fate, roster);
  ASSERT_FALSE(HasFailure());
  // One more call on every line, played to its end: the saves after the
  // faults.
  Outcome after = RunLines(dir_.path(), idle_slots_, 0, [](std::mt19937&) { return Fate{}; }, roster);
  ASSERT_FALSE(HasFailure());
  std::printf("%d calls, %d ended by a fault (%zu of them after leaving play); slowest end after a hang-up %.3f s"
              " (time waiting for a processor not counted)\n",
              run.calls, run.faults, run.uncertain.size(), run.slowest_hang_up);
  EXPECT_LT(run.slowest_hang_up, 1.0);
  EXPECT_GT(run.faults, 0);

  std::optional<std::vector<Row>> rows = Roster();
  ASSERT_TRUE(rows) << dir_.Read("players.txt");
  std::map<std::string, long long> points = start_points_, found;
  for (const Outcome* o : {&run, &after})
    for (const CallEffect& call : o->completed)
      for (const auto& [name, change] : call.points) points[name] += change;
  for (int s = 1; s <= kSlots; ++s) {
    if (!rows->at(s).name.empty()) found[rows->at(s).name] = rows->at(s).points;
  }
  EXPECT_TRUE(SomeSavesExplain(points, run.uncertain, found)) << dir_.Read("players.txt");

  for (int s = 1; s <= kSlots; ++s) {
    const std::string file = dir_.Read("FLAN" + std::to_string(s) + ".HST");
    std::string why;
    if (file == "<missing>") continue;
    EXPECT_TRUE(WholeEntries(file, why)) << "FLAN" << s << ".HST: " << why;
  }
  EXPECT_EQ(dir_.Read("HEROS.ANS").size(), 1680u);
  EXPECT_EQ(StrayFiles(), std::vector<std::string>{});
  EXPECT_EQ(ProcessesLeft(), std::vector<std::string>{});
}

}  // namespace
}  // namespace flan::testing
