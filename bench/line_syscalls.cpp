// Benchmark: the system calls of one scripted call and the bytes it sends
// to the caller's line. The door runs under strace with a remote caller on
// the standard streams (a pseudo-terminal); the caller answers the title,
// the history, throws five pies (after the arrival cartoon) and leaves. A burst is everything the door
// does between two waits for the caller (a poll that may block).
//
//   line_syscalls [--strace PATH]
//
// Prints the writes to the line, the reads from it and the other system
// calls per burst, beside the goal (one write, one read and a few other
// calls per burst), the bytes sent, and start-up and leaving apart; the
// calls from exec to the first screen of this call and of a LOCAL call
// beside an empty C program's whole run; the peak memory of the whole call
// (run again without strace) beside the empty C program's.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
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

// A code page 437 node: the character-set question at the start of a
// remote call waits for the caller's terminal, which this script does not
// answer.
constexpr char kNode[] = "--charset=cp437";

constexpr int kGoalWrites = 1;
constexpr int kGoalReads = 1;
constexpr int kGoalOthers = 6;  // "a few"
constexpr int kGoalStartUpCalls = 60;
constexpr double kGoalPeakMiB = 3.0;

struct Burst {
  int writes = 0;    // to the line
  int reads = 0;     // from the line, of the others
  int others = 0;    // every other call
  long bytes = 0;
  std::map<std::string, int> calls;
  int file_calls = 0;  // of the others: the game files' (open, read, lock, ...)
  int empty_reads = 0;  // of the reads: those that found nothing (EAGAIN)
};

// The trace names each descriptor's file (strace -y): the line is the
// pseudo-terminal, whichever descriptor the door reads and writes it by
// (its standard streams, or a description of its own of the same terminal).
bool IsLine(const std::string& path) { return path.rfind("</dev/pts/", 0) == 0; }

// A call on a game file rather than on the line, the console or a clock.
bool IsFileCall(const std::string& name, const std::string& fd, const std::string& path) {
  static const std::set<std::string> file_calls = {
      "openat", "open", "close", "newfstatat", "fstat", "statx", "flock", "lseek", "fsync", "fdatasync",
      "rename", "renameat", "unlink", "unlinkat", "getdents64", "fchmod", "fchown", "ftruncate", "fcntl"};
  if (file_calls.count(name)) return true;
  return (name == "read" || name == "write" || name == "pread64" || name == "pwrite64") && !fd.empty() &&
         std::stoi(fd) > 2 && !IsLine(path);
}

// A poll that may block: the door waits for the caller.
bool IsWait(const std::string& name, const std::string& line) {
  if (name == "poll") return line.find(", 0)") == std::string::npos;
  if (name == "ppoll") return line.find("{tv_sec=0, tv_nsec=0}") == std::string::npos;
  return name == "select" || name == "pselect6" || name == "epoll_wait" || name == "epoll_pwait";
}

void Print(const char* what, const Burst& b) {
  std::printf("  %-28s %3d writes to the line, %4d other calls, %6ld bytes", what, b.writes, b.others, b.bytes);
  std::vector<std::pair<int, std::string>> top;
  for (const auto& [name, n] : b.calls) top.push_back({n, name});
  std::sort(top.rbegin(), top.rend());
  std::printf("   (");
  for (size_t i = 0; i < top.size() && i < 5; ++i) std::printf("%s%s %d", i ? ", " : "", top[i].second.c_str(), top[i].first);
  std::printf(")\n");
}

// The calls of a trace from exec up to and with the first write to the
// screen (descriptor 1); 0 when there is none.
int CallsToFirstScreen(const std::string& trace) {
  std::ifstream in(trace);
  int calls = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '+' || line.rfind("---", 0) == 0) continue;
    ++calls;
    if (line.rfind("write(", 0) == 0 && line.find("</dev/pts/") != std::string::npos) return calls;
  }
  return 0;
}

// All calls of a trace of a whole run.
int CallsInAll(const std::string& trace) {
  std::ifstream in(trace);
  int calls = 0;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '+' && line.rfind("---", 0) != 0) ++calls;
  return calls;
}

// The largest resident set in MiB of what `run` starts and reaps, run in a
// child of its own so that no other process of this benchmark counts.
double PeakMiB(const std::function<bool()>& run) {
  int report[2];
  if (pipe(report) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    double mib = -1;
    if (run()) {
      rusage usage{};
      getrusage(RUSAGE_CHILDREN, &usage);
      mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
    }
    _exit(write(report[1], &mib, sizeof mib) == sizeof mib ? 0 : 1);
  }
  close(report[1]);
  double mib = -1;
  if (read(report[0], &mib, sizeof mib) != sizeof mib) mib = -1;
  close(report[0]);
  waitpid(pid, nullptr, 0);
  return mib;
}

// Runs `argv` with its output thrown away and waits for it; true when it
// ended well.
bool RunQuietly(const std::vector<std::string>& argv) {
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The scripted call: the title, the history, five throws, leaving.
bool PlayScriptedCall(PtyProcess& door) {
  struct {
    std::string prompt;
    const char* keys;
  } script[] = {
      // The throws wait for the arrival cartoon's end, which drops what is
      // typed while it runs.
      {"Do You Need Instructions (Y/N)?", "N"}, {"Hit any key", " "}, {kCartoonEnd, "a"},
      {"SPLAT", "a"}, {"SPLAT", "a"}, {"SPLAT", "a"}, {"SPLAT", "a"}, {"SPLAT", "0"},
      {"to any of the players ? (Y/N) ", "NA"},
  };
  size_t from = 0;
  for (const auto& step : script) {
    if (!door.WaitQuietAfter(step.prompt, from, 0.2)) {
      std::printf("the call did not reach \"%s\"\n", step.prompt.c_str());
      return false;
    }
    from = door.Output().size();
    door.Type(step.keys);
  }
  if (door.WaitExit(30) != 0) {
    std::printf("the call did not end well\n");
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string strace = "/usr/bin/strace";
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--strace") == 0) strace = argv[i + 1];
  if (access(strace.c_str(), X_OK) != 0) {
    std::printf("strace not found (apt-get install strace)\n");
    return 2;
  }

  TempDir dir;
  dir.Write("flan.cfg", flan::testing::ConfigText({.bbs_name = "Bench BBS", .range = "1000000"}));
  dir.Write("DORINFO1.DEF", flan::testing::DorinfoText({.board = "BENCH BBS"}));
  // JOE played earlier today: no theft offer.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string rows =
      "\"MARY SMITH\",120,15,1,0,0,0\r\n\"JOE CALLER\",100,15," + std::to_string(local.tm_mday) + ",0,0,0\r\n";
  for (int n = 3; n <= 20; ++n) rows += "\"\",0,0,0,0,0,0\r\n";
  dir.Write("players.txt", rows);
  CopyColoursAndFame(dir);
  const std::string trace = dir.path() + "/trace";

  const std::string rows_at_start = dir.Read("players.txt");
  {
    PtyProcess door(strace, {"-qq", "-y", "-s", "0", "-o", trace, FLANBASH_BIN, kNode}, dir.path());
    if (!PlayScriptedCall(door)) return 2;
  }
  // The same call again without strace, for its memory.
  dir.Write("players.txt", rows_at_start);
  const double call_mib = PeakMiB([&] {
    PtyProcess door(FLANBASH_BIN, {kNode}, dir.path());
    return PlayScriptedCall(door);
  });
  const double empty_mib = PeakMiB([] { return RunQuietly({EMPTY_C_BIN}); });
  // A LOCAL call up to its first screen, and the empty C program whole.
  const std::string local_trace = dir.path() + "/local-trace";
  {
    PtyProcess door(strace, {"-qq", "-y", "-s", "0", "-o", local_trace, FLANBASH_BIN, "LOCAL"}, dir.path());
    if (!door.WaitFor("type your First name", 10)) {
      std::printf("the LOCAL call did not show its first screen\n");
      return 2;
    }
  }
  const std::string empty_trace = dir.path() + "/empty-trace";
  RunQuietly({strace, "-qq", "-o", empty_trace, EMPTY_C_BIN});
  const int remote_calls = CallsToFirstScreen(trace), local_calls = CallsToFirstScreen(local_trace);
  const int empty_calls = CallsInAll(empty_trace);

  std::ifstream in(trace);
  std::vector<Burst> bursts(1);
  int waits = 0;
  static const std::regex call(R"(^([a-z_0-9]+)\((\d*)(<[^>]*>)?.*= (-?\d+))");
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, call)) continue;
    const std::string name = m[1];
    if (IsWait(name, line)) {
      ++waits;
      bursts.emplace_back();
      continue;
    }
    Burst& b = bursts.back();
    ++b.calls[name];
    const std::string path = m[3];
    if ((name == "write" || name == "writev") && IsLine(path)) {
      ++b.writes;
      b.bytes += std::max(0L, std::stol(m[4]));
    } else {
      ++b.others;
      if (name == "read" && IsLine(path)) {
        ++b.reads;
        if (m[4] == "-1") ++b.empty_reads;
      }
      if (IsFileCall(name, m[2], path)) ++b.file_calls;
    }
  }
  if (waits < 2) {
    std::printf("no waits found in the trace\n");
    return 2;
  }

  std::printf("one scripted call (title, history, 5 throws, leave), %d waits for the caller\n", waits);
  Burst total;
  for (const Burst& b : bursts) {
    total.writes += b.writes;
    total.others += b.others;
    total.bytes += b.bytes;
  }
  Print("whole call", Burst{total.writes, 0, total.others, total.bytes, {}, 0});
  Print("start-up, to the first wait", bursts.front());
  Print("leaving, after the last wait", bursts.back());
  std::vector<Burst> between(bursts.begin() + 1, bursts.end() - 1);
  std::vector<int> writes, others, reads;
  int most_file_calls = 0;
  for (const Burst& b : between) {
    writes.push_back(b.writes);
    if (b.reads > 0) reads.push_back(b.reads);  // a burst that took a key
    others.push_back(b.others - b.file_calls);
    most_file_calls = std::max(most_file_calls, b.file_calls);
  }
  std::sort(writes.begin(), writes.end());
  std::sort(others.begin(), others.end());
  std::sort(reads.begin(), reads.end());
  if (reads.empty()) reads.push_back(0);
  const int max_writes = writes.back(), max_others = others.back(), max_reads = reads.back();
  std::printf("  %zu bursts between two waits: writes to the line median %d, max %d (goal: at most %d)  %s\n",
              between.size(), writes[writes.size() / 2], max_writes, kGoalWrites,
              max_writes <= kGoalWrites ? "goal met" : "GOAL MISSED");
  std::printf("  %zu bursts between two waits: other calls but the game files' median %d, max %d (goal: a few, at most %d)  %s\n",
              between.size(), others[others.size() / 2], max_others, kGoalOthers,
              max_others <= kGoalOthers ? "goal met" : "GOAL MISSED");
  std::printf("  %zu bursts that took a key: reads from the line median %d, max %d (goal: %d)  %s\n",
              reads.size(), reads[reads.size() / 2], max_reads, kGoalReads,
              max_reads <= kGoalReads ? "goal met" : "GOAL MISSED");
  // The bursts that took a key once more: the reads that found nothing
  // (a read after poll said the line was readable must find the key), and
  // the writes and reads of the line together.
  std::vector<int> key_calls;
  int empty_reads = 0;
  for (const Burst& b : between) {
    if (b.reads == 0) continue;
    key_calls.push_back(b.writes + b.reads);
    empty_reads += b.empty_reads;
  }
  if (!key_calls.empty()) {
    std::sort(key_calls.begin(), key_calls.end());
    std::printf("  of those, reads that found nothing: %d (goal: none); writes and reads of the line median %d, max %d (goal: 1 write + 1 read)\n",
                empty_reads, key_calls[key_calls.size() / 2], key_calls.back());
  }
  std::printf("  the game files' calls in one burst (opening, reading, locking, closing): at most %d\n", most_file_calls);
  const Burst* worst = &between.front();
  for (const Burst& b : between)
    if (b.writes + b.others > worst->writes + worst->others) worst = &b;
  Print("the busiest burst", *worst);

  const bool calls_ok = local_calls > 0 && local_calls <= kGoalStartUpCalls;
  std::printf("start-up, exec to the first screen (with its write), under strace:\n");
  std::printf("  a LOCAL call %d calls, goal <= %d  %s\n", local_calls, kGoalStartUpCalls,
              calls_ok ? "goal met" : "GOAL MISSED");
  std::printf("  this remote call on a code page 437 node %d calls (shown; the line's set-up counts here)\n",
              remote_calls);
  std::printf("  reference, same run: an empty C program that writes one byte, %d calls in all\n", empty_calls);
  const bool memory_ok = call_mib > 0 && call_mib <= kGoalPeakMiB;
  std::printf("peak memory of the whole call (largest resident set, without strace): %.2f MiB, goal <= %.1f MiB  %s\n",
              call_mib, kGoalPeakMiB, memory_ok ? "goal met" : "GOAL MISSED");
  std::printf("  reference, same run: the empty C program %.2f MiB\n", empty_mib);
  return max_writes <= kGoalWrites && max_others <= kGoalOthers && max_reads <= kGoalReads && calls_ok && memory_ok
             ? 0
             : 1;
}
