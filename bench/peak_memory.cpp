// Benchmark of the door's memory under big input: the peak resident size of
// a call whose drop file has a name line of ten megabytes (each kind of drop
// file), and of a call that reviews a history file of 100 MB (sparse, its
// last megabytes written as the game writes entries). Beside them the same
// calls with input of an ordinary size. Each call is a local one (the drop
// file's port COM0) on a pseudo-terminal, in a fresh game directory.
//
//   peak_memory [--program PATH] [--only TEXT]   (TEXT: part of a call's name)
//
// The peak is the program's own high-water mark (VmHWM, which starts anew
// at exec, so nothing of the benchmark's fork counts), read until the last
// screen of the call. Prints each call's peak beside the goal (under
// 3 MiB); exits 0 when every big call meets it, 1 when not, 2 when a call did
// not go as scripted.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "figures.h"
#include "support/config_text.h"
#include "support/pty_process.h"
#include "support/sample_files.h"

namespace {

using flan::bench::PeakKiB;
using flan::testing::PtyProcess;
using flan::testing::TempDir;

constexpr double kGoalMiB = 3.0;
constexpr size_t kHugeName = 10'000'000;
constexpr long long kHugeHistory = 100'000'000;
// The written part at the end of the big history: more than the review
// reads, so that the review's whole share is real entries.
constexpr size_t kWrittenTail = 3 << 20;

const std::string kConfig = flan::testing::ConfigText({.bbs_name = "Bench BBS"});
const std::string kTitle = "Do You Need Instructions (Y/N)?";
const std::string kJoin = "Do you want to register to Play : ";

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A drop file of each kind for a local caller named `name`.
std::string Dorinfo(const std::string& name) {
  return flan::testing::DorinfoText({.board = "BENCH BBS", .port = "COM0", .first = name});
}
std::string Door32(const std::string& name) {
  return flan::testing::Door32Text({.type = "0", .handle = "0", .board = "Bench BBS", .record = "1", .real = "Real Name",
                                    .alias = name, .security = "100"});
}
std::string DoorSys(const std::string& name) {
  std::vector<std::string> lines(52);
  lines[0] = "COM0:";
  lines[1] = "38400";
  lines[9] = name;
  lines[18] = "45";
  lines[19] = "GR";
  return Join(lines);
}

// JOE CALLER in slot 2, his last call today (no theft offer).
std::string Roster() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string rows = "\"MARY SMITH\",120,15,1,0,0,0\r\n\"JOE CALLER\",100,15," + std::to_string(local.tm_mday) +
                     ",0,0,0\r\n";
  for (int n = 3; n <= 20; ++n) rows += "\"\",0,0,0,0,0,0\r\n";
  return rows;
}

// Entries as other players' calls append them: throw lines and remarks.
std::string Entries(size_t bytes) {
  const std::string dashes(40, '-');
  std::string block = "MARY  Hit you with a pie straight in the face!\r\n"
                      "MARY  Threw a pie at you and missed!\r\n"
                      "\r\n" + dashes + "\r\n\r\n>> Snide remark from : MARY SMITH\r\n";
  for (int k = 0; k < 5; ++k) block += "\"A remark line of forty characters, yes.\"\r\n";
  block += "\r\n" + dashes + "\r\n";
  std::string text;
  while (text.size() + block.size() <= bytes) text += block;
  return text;
}

// A history file of `size` bytes whose last `written` bytes are entries and
// the rest a hole.
bool WriteSparseHistory(const std::string& path, long long size, size_t written) {
  const std::string tail = Entries(written);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const off_t at = static_cast<off_t>(size) - static_cast<off_t>(tail.size());
  bool ok = ftruncate(fd, at) == 0 && pwrite(fd, tail.data(), tail.size(), at) == static_cast<ssize_t>(tail.size());
  return close(fd) == 0 && ok;
}

struct Call {
  const char* name;
  bool big;  // held to the goal; the others are the references
  std::function<bool(const TempDir&)> arrange;
  // Plays the call up to its last screen; false when it went otherwise.
  std::function<bool(PtyProcess&)> play;
};

// The caller declines the instructions and the game: the door reads the
// name, shows it, and ends after its goodbye.
bool DeclineToJoin(PtyProcess& door) {
  if (!door.WaitQuietAfter(kTitle, 0)) return false;
  size_t from = door.Output().size();
  door.Type("N");
  if (!door.WaitQuietAfter(kJoin, from)) return false;
  door.Type("N");
  return door.WaitQuietAfter(" bye ", from);
}

// The caller pages through the whole history review, a key at every page,
// and keeps the file (or, with `remove`, has it removed).
bool ReviewHistory(PtyProcess& door, bool remove) {
  if (!door.WaitQuietAfter(kTitle, 0)) return false;
  size_t from = door.Output().size();
  door.Type("N");
  if (!door.WaitQuietAfter("<<Press any Key>>", from)) return false;
  from = door.Output().size();
  door.Type(" ");
  const std::string page_end = " << Press Any Key >>";
  const std::string question = "Do you Want to Delete this file ? (Y/N)";
  size_t seen = from;
  for (;;) {
    door.Pump(0.05);
    const std::string& out = door.Output();
    for (size_t at = out.find(page_end, seen); at != std::string::npos; at = out.find(page_end, seen)) {
      seen = at + page_end.size();
      door.Type(" ");
    }
    if (out.find(question, from) != std::string::npos) break;
    if (door.WaitExit(0) != -1) return false;
  }
  if (!door.WaitQuietAfter(question, from)) return false;
  from = door.Output().size();
  door.Type(remove ? "Y" : "N");
  return door.WaitQuietAfter("Throwers & points", from);
}

bool WriteDrop(const TempDir& dir, const std::string& file, const std::string& text) {
  dir.Write(file, text);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string program = FLANBASH_BIN;
  std::string only;
  for (int i = 1; i + 1 < argc; ++i) {
    // The calls run in game directories of their own: the path must hold
    // from there.
    if (std::strcmp(argv[i], "--program") == 0) program = std::filesystem::absolute(argv[i + 1]).string();
    if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
  }
  const std::string huge_name(kHugeName, 'N');
  const auto history = [](long long size, size_t written) {
    return [=](const TempDir& dir) {
      dir.Write("DORINFO1.DEF", Dorinfo("JOE"));
      return WriteSparseHistory(dir.path() + "/FLAN2.HST", size, written);
    };
  };
  const auto keep = [](PtyProcess& door) { return ReviewHistory(door, false); };
  const auto remove = [](PtyProcess& door) { return ReviewHistory(door, true); };
  const std::vector<Call> calls = {
      {"DORINFO1.DEF, a 10 MB name line", true, [&](const TempDir& d) { return WriteDrop(d, "DORINFO1.DEF", Dorinfo(huge_name)); },
       DeclineToJoin},
      {"DOOR32.SYS, a 10 MB name line", true, [&](const TempDir& d) { return WriteDrop(d, "DOOR32.SYS", Door32(huge_name)); },
       DeclineToJoin},
      {"DOOR.SYS, a 10 MB name line", true, [&](const TempDir& d) { return WriteDrop(d, "DOOR.SYS", DoorSys(huge_name)); },
       DeclineToJoin},
      {"DORINFO1.DEF, an ordinary name", false, [](const TempDir& d) { return WriteDrop(d, "DORINFO1.DEF", Dorinfo("NEW")); },
       DeclineToJoin},
      {"review of a 100 MB history, kept", true, history(kHugeHistory, kWrittenTail), keep},
      {"review of a 100 MB history, removed", true, history(kHugeHistory, kWrittenTail), remove},
      {"review of a 20 KB history, kept", false, history(20'000, 20'000), keep},
  };

  std::printf("peak resident size of a call of %s (goal: under %.0f MiB with big input)\n", program.c_str(), kGoalMiB);
  int status = 0;
  for (const Call& call : calls) {
    if (std::string(call.name).find(only) == std::string::npos) continue;
    TempDir dir;
    dir.Write("flan.cfg", kConfig);
    dir.Write("players.txt", Roster());
    CopyColoursAndFame(dir);
    if (!call.arrange(dir)) {
      std::printf("  %-40s could not write its files\n", call.name);
      status = 2;
      continue;
    }
    PtyProcess door(program, {}, dir.path());
    const bool played = call.play(door);
    const std::optional<long> peak = PeakKiB(door.pid());
    door.HangUp();
    door.WaitExit(10);
    if (!played || !peak) {
      std::printf("  %-40s did not go as scripted\n", call.name);
      status = 2;
      continue;
    }
    const double mib = static_cast<double>(*peak) / 1024;
    const bool met = mib < kGoalMiB;
    if (call.big && !met && status == 0) status = 1;
    std::printf("  %-40s %6.2f MiB  %s\n", call.name, mib, !call.big ? "(reference)" : met ? "goal met" : "GOAL MISSED");
  }
  return status;
}
