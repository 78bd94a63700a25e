// Damaged and strange files, end to end: each case spoils one file of a
// good game directory and plays a whole call of the built program (a
// caller on the standard streams who answers every question and leaves at
// once). The program must end in time, without a crash or a sanitizer
// report, with a record in flan.err when the failure reaches the error
// trap, and without touching any file the call does not mean to write.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "dropped_typing.h"
#include "support/config_text.h"
#include "support/pty_process.h"
#include "support/temp_dir.h"
#include "support/sample_files.h"

namespace flan::testing {
namespace {

namespace fs = std::filesystem;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

const std::string kConfig = ConfigText({.bulletin = "Y"});
const std::string kDropFile = DorinfoText();
const std::string kRoster = [] {
  std::string rows = "\"MARY SMITH\",120,15,1,0,0,0\r\n\"JOE CALLER\",100,15,1,0,0,0\r\n";
  for (int n = 3; n <= 20; ++n) rows += "\"\",0,0,0,0,0,0\r\n";
  return rows;
}();
// The numbers of the game and of each slot's player: game 3, Joe's slot 1.
const std::string kIdentity = [] {
  std::string lines = "3\r\n0\r\n1\r\n";
  for (int n = 3; n <= 20; ++n) lines += "0\r\n";
  return lines;
}();
const std::string kHistory =
    "MARY  hit you right on the face. Hahahahaha....\r\n\r\n----------------------------------------\r\n\r\n"
    ">> Snide remark from : MARY SMITH\r\n\"You, sir, are a pie magnet\"\r\n\r\n"
    "----------------------------------------\r\n";

// What a file of the game directory is, as far as the call may not change it.
struct Snapshot {
  fs::file_type type = fs::file_type::not_found;
  std::string content;  // of a regular file of reasonable size; a link's target
  uintmax_t size = 0;
  bool operator==(const Snapshot&) const = default;
};

std::map<std::string, Snapshot> TakeSnapshot(const std::string& dir) {
  std::map<std::string, Snapshot> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    Snapshot s;
    s.type = e.symlink_status().type();
    if (s.type == fs::file_type::symlink) {
      s.content = fs::read_symlink(e.path()).string();
    } else if (s.type == fs::file_type::regular) {
      s.size = fs::file_size(e.path());
      if (s.size < (64u << 20)) {
        std::ifstream in(e.path(), std::ios::binary);
        s.content.assign(std::istreambuf_iterator<char>(in), {});
      }
    }
    files[fs::relative(e.path(), dir).string()] = s;
  }
  return files;
}

std::string Binary() {
  std::mt19937 random(7);
  std::string bytes(4096, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  bytes[10] = '\0';
  bytes[11] = '\x1b';
  bytes[12] = '\x9b';
  return bytes;
}

std::string FirstLines(const std::string& text, int n) {
  size_t at = 0;
  for (int i = 0; i < n && at != std::string::npos; ++i) at = text.find('\n', at + 1);
  return at == std::string::npos ? text : text.substr(0, at + 1);
}

// The caller: answers each question, keeps the history, steals nothing,
// throws nothing and leaves. Step() does what is due without waiting.
class Caller {
 public:
  explicit Caller(PtyProcess& door) : door_(door) {}

  // True once the program has ended.
  bool Step() {
    struct Answer {
      const char* prompt;
      const char* keys;
    };
    static const Answer answers[] = {
        {"Do You Need Instructions (Y/N)?", "N"}, {"Do you want to register to Play : ", "N"},
        {"Hit any key", " "},                     {"<<Press any Key>>", " "},
        {" << Press Any Key >>", " "},            {"Do you Want to Delete this file ? (Y/N)", "N"},
        {"Steal any Pies:", "N"},                 {"Press ANY key to continue", " "},
        {"to any of the players ? (Y/N) ", "N"},  {"Sweet Revenge!", "A"},
    };
    door_.Pump(0);
    status_ = door_.WaitExit(0);
    if (status_ != -1) return true;
    const std::string& out = door_.Output();
    if (out.size() != seen_) {
      seen_ = out.size();
      quiet_since_ = Now();
    }
    // Each question is answered once the program waits for the answer.
    if (Now() - quiet_since_ < 0.05 || mark_ == out.size()) return false;
    const char* keys = nullptr;
    for (const Answer& a : answers)
      if (out.find(a.prompt, mark_) != std::string::npos) keys = a.keys;
    // The throws wait for the arrival cartoon's end, which drops what is
    // typed while it runs.
    if (keys == nullptr && !left_board_ && out.find(kCartoonEnd) != std::string::npos) {
      left_board_ = true;
      keys = "0";
    }
    if (keys == nullptr) return false;
    mark_ = out.size();
    door_.Type(keys);
    return false;
  }
  int status() const { return status_; }  // -1: still running
  bool left_board() const { return left_board_; }

 private:
  PtyProcess& door_;
  size_t mark_ = 0, seen_ = 0;
  double quiet_since_ = Now();
  bool left_board_ = false;
  int status_ = -1;
};

struct Damage {
  const char* name;
  std::function<void(const fs::path& file, const std::string& good)> apply;
};

void WriteFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

const Damage kDamages[] = {
    {"empty", [](const fs::path& p, const std::string&) { WriteFile(p, ""); }},
    {"truncated", [](const fs::path& p, const std::string& good) { WriteFile(p, good.substr(0, good.size() / 3)); }},
    {"binary", [](const fs::path& p, const std::string&) { WriteFile(p, Binary()); }},
    {"a huge line", [](const fs::path& p, const std::string& good) { WriteFile(p, std::string(16 << 20, '7') + good); }},
    {"lines cut in half", [](const fs::path& p, const std::string& good) { WriteFile(p, FirstLines(good, 4)); }},
    {"a number that is none",
     [](const fs::path& p, const std::string& good) {
       std::string bad = good;
       for (size_t i = 0; i < bad.size(); ++i)
         if (isdigit(static_cast<unsigned char>(bad[i]))) bad[i] = 'x';
       WriteFile(p, bad);
     }},
    {"a directory", [](const fs::path& p, const std::string&) { fs::create_directory(p); }},
    {"a FIFO", [](const fs::path& p, const std::string&) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
    {"a symlink",
     [](const fs::path& p, const std::string& good) {
       WriteFile(p.string() + ".real", good);
       fs::create_symlink(p.filename().string() + ".real", p);
     }},
    {"a dangling symlink", [](const fs::path& p, const std::string&) { fs::create_symlink("nowhere", p); }},
    {"5 GB, sparse",
     [](const fs::path& p, const std::string& good) {
       WriteFile(p, good);
       fs::resize_file(p, 5ull << 30);
     }},
};

// A target file, its good content and, for each damage in the order of
// kDamages, the error the call ends with (0: none, the call goes on or ends
// without the error trap).
struct Target {
  const char* file;
  const std::string* good;
  std::array<int, std::size(kDamages)> error;
};

const std::string kColours = SampleFile("kolor.txt");
const std::string kHallOfFame = SampleFile("hiscores.txt");

// 53: no such file (a directory or a dangling link where flan.cfg
// belongs, a dangling link for the drop file); 54: not a regular file (or a link where a game file belongs); 59: far
// larger than the game ever writes; 62: the file ends before its items;
// 13: a number that is none (or beyond what the game keeps).
const Target kTargets[] = {
    //                    empty trunc binary huge  cut  nonum  dir  FIFO  link dangl sparse
    {"flan.cfg", &kConfig, {62, 62, 13, 0, 62, 13, 53, 54, 0, 53, 59}},
    // A drop file without the minutes line leaves no time: the call ends
    // with the time limit.
    {"DORINFO1.DEF", &kDropFile, {0, 0, 0, 0, 0, 0, 64, 54, 0, 53, 59}},
    {"kolor.txt", &kColours, {62, 62, 13, 13, 62, 13, 64, 54, 54, 54, 59}},
    {"players.txt", &kRoster, {62, 62, 13, 0, 62, 13, 64, 54, 54, 54, 59}},
    {"hiscores.txt", &kHallOfFame, {62, 62, 0, 0, 62, 0, 64, 54, 54, 54, 59}},
    // A history file of any size is shown by its newest part.
    {"FLAN2.HST", &kHistory, {0, 0, 0, 0, 0, 0, 64, 54, 54, 54, 0}},
    // A huge line is one number too large to be one.
    {"players.id", &kIdentity, {62, 62, 13, 13, 62, 13, 64, 54, 54, 54, 59}},
};

// One damaged game directory and the call played in it.
struct Case {
  Case(const Target& t, size_t d) : target(t), damage(d) {
    dir.Write("flan.cfg", kConfig);
    dir.Write("DORINFO1.DEF", kDropFile);
    dir.Write("kolor.txt", kColours);
    dir.Write("players.txt", kRoster);
    dir.Write("hiscores.txt", kHallOfFame);
    dir.Write("FLAN2.HST", kHistory);
    dir.Write("players.id", kIdentity);
    const fs::path file = fs::path(dir.path()) / target.file;
    fs::remove(file);
    kDamages[damage].apply(file, *target.good);
    before = TakeSnapshot(dir.path());
    door = std::make_unique<PtyProcess>(FLANBASH_BIN, std::vector<std::string>{}, dir.path());
    caller = std::make_unique<Caller>(*door);
  }
  const Target& target;
  size_t damage;
  TempDir dir;
  std::map<std::string, Snapshot> before;
  std::unique_ptr<PtyProcess> door;
  std::unique_ptr<Caller> caller;
  bool over = false;
};

TEST(BadFiles, NoCrashNoHangAndNothingElseChanges) {
  // All at once: a call that reaches the board spends some seconds on the
  // arrival cartoon.
  std::vector<std::unique_ptr<Case>> cases;
  for (const Target& target : kTargets)
    for (size_t d = 0; d < std::size(kDamages); ++d) cases.push_back(std::make_unique<Case>(target, d));
  const double until = Now() + 60;
  for (size_t left = cases.size(); left > 0 && Now() < until;) {
    usleep(5000);
    for (auto& c : cases) {
      if (!c->over && c->caller->Step()) {
        c->over = true;
        --left;
      }
    }
  }

  for (auto& c : cases) {
    const Target& target = c->target;
    const size_t d = c->damage;
    SCOPED_TRACE(std::string(target.file) + " " + kDamages[d].name);
    const std::string& out = c->door->Output();
    const int status = c->caller->status();
    ASSERT_NE(status, -1) << "still running after 60 s:\n" << out;
    EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
    EXPECT_EQ(out.find("runtime error"), std::string::npos) << out;

    // The error's record in flan.err, and the same on the screen where the
    // door shows it.
    const std::string log = c->dir.Read("flan.err");
    static const std::regex logged("ERROR ([ -]?[0-9]+) at line ([0-9]+)"), shown("Error ([ -][0-9]+) in line ( [0-9]+)");
    std::smatch record, error;
    if (target.error[d] != 0) {
      ASSERT_TRUE(std::regex_search(log, record, logged)) << "no record in flan.err:\n" << out;
      EXPECT_EQ(std::stoi(record[1]), target.error[d]) << log;
      EXPECT_EQ(status, 1);
      if (std::regex_search(out, error, shown)) {
        EXPECT_EQ(std::stoi(error[1]), target.error[d]);
        EXPECT_EQ(std::stoi(error[2]), std::stoi(record[2]));
      }
    } else {
      EXPECT_FALSE(std::regex_search(out, error, shown)) << out;
      EXPECT_EQ(status, 0) << out;
      EXPECT_EQ(log, "<missing>");
    }

    // What the call may write: the log, the lock files and the hold of the
    // caller's slot, the BBS's word for the caller's name, the bulletin and,
    // once it left the board, its save (made before the hall of fame is
    // read for the bulletin).
    auto after = TakeSnapshot(c->dir.path());
    for (const char* name : {"flan.err", "players.lck", "bulletin.lck", "FLAN2.LCK", "FLAN1.LCK", "CALL1.LCK", "CALL2.LCK",
                             "vouchers.txt", "vouchers.lck", "HEROS.ANS"}) {
      c->before.erase(name);
      after.erase(name);
    }
    if (c->caller->left_board()) {
      c->before.erase("players.txt");
      after.erase("players.txt");
    }
    EXPECT_TRUE(c->before == after) << "a file the call did not mean to write changed";
  }
}

// A flan.cfg cut short fails before the caller's line is open; with the
// caller on the standard streams, in a UTF-8 locale, the caller named code
// page 437 must get the report in code page 437 (the guillemets as bytes
// 174 and 175, not as UTF-8) and none of the console's codes (its status
// line's rows, its colours).
TEST(BadFiles, AFailureAtStartUpReachesTheCallerInTheCallersCharset) {
  TempDir dir;
  dir.Write("flan.cfg", FirstLines(kConfig, 3));
  dir.Write("DORINFO1.DEF", kDropFile);
  PtyProcess door(FLANBASH_BIN, {"--charset=cp437", "-D", "DORINFO1.DEF"}, dir.path(), {"LANG=C.UTF-8"});
  EXPECT_EQ(door.WaitExit(10), 1) << door.Output();
  const std::string& sent = door.Output();
  EXPECT_NE(sent.find("Please notify SYSOP"), std::string::npos) << sent;
  EXPECT_NE(sent.find("\xAE Closing the Flanbash Door and Returning to BBS -- Please Wait \xAF"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("\xC2\xAB"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("\x1b[24;1H"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("\x1b[0;95;40m"), std::string::npos) << sent;
  EXPECT_NE(dir.Read("flan.err").find(" ERROR 62 at line 101 "), std::string::npos);
}

}  // namespace
}  // namespace flan::testing
