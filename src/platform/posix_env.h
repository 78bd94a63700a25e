// The outside world of the door on Linux: the local console on the standard
// streams, the caller's line (a serial device, a pseudo-terminal or the
// standard streams themselves), the clocks, the random generator and the
// game directory's files. main builds one PosixEnv for the run; its
// destructor gives the terminals back as they were found, whichever way
// the door ended. The console and the line are in posix_console.h and
// posix_line.h.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "env/env.h"
#include "platform/posix_aside.h"

namespace flan {

class PosixConsole;
class PosixFiles;
class PosixLine;
class SignalWatch;

// Local time from the system clock; Monotonic from CLOCK_MONOTONIC.
class PosixClock : public Clock {
 public:
  LocalTime Now() override;
  double Monotonic() override;
};

// A 64-bit Mersenne Twister; the same seed gives the same draws.
class PosixRandom : public Random {
 public:
  PosixRandom();
  void Seed(double seed) override;
  double Next() override;

 private:
  std::mt19937_64 generator_;
};

// Whether `fd` is the journal's stream that the service manager handed the
// program (JOURNAL_STREAM, "device:inode").
bool IsJournalStream(int fd);

// Whether the locale (LC_ALL, LC_CTYPE or LANG) asks for UTF-8.
bool EnvironmentIsUtf8();

// The descriptors of the standard streams and the console's character set;
// main keeps the defaults, tests hand in a pseudo-terminal.
struct StandardStreams {
  int in = 0;
  int out = 1;
  std::optional<bool> utf8;  // nullopt: from LC_ALL, LC_CTYPE or LANG
  int err = 2;               // where LogToSystem writes when it may
  bool log_calls = false;    // the calls' notes to standard error also outside the journal
  // Where a line goes that standard error may not take (a syslog
  // priority and the line); empty: syslog(3).
  std::function<void(int, std::string_view)> system_log = nullptr;
};

class PosixEnv : public Env {
 public:
  // Game files in the current directory, the console on descriptors 0 and 1.
  PosixEnv();
  // `files` must outlive the env. PosixFiles wait for a lock another line
  // holds in the env's own wait.
  PosixEnv(Files& files, StandardStreams streams);
  PosixEnv(PosixFiles& files, StandardStreams streams);
  ~PosixEnv() override;
  PosixEnv(const PosixEnv&) = delete;
  PosixEnv& operator=(const PosixEnv&) = delete;

  Console& console() override;
  Clock& clock() override { return clock_; }
  Random& random() override { return random_; }
  Files& files() override { return *files_; }
  Line& OpenLine(const LineSettings& settings) override;
  Line* line() override;
  void Wait(const WaitFor& what) override;
  void FinishOutput() override;
  bool HangupSignalled() override;
  // --log-calls: the calls' notes also to a standard error that is no journal.
  void LogCalls(bool on) { streams_.log_calls = on; }
  // Standard error when it is a pipe or a regular file that is none of the
  // standard streams or the line's descriptors (so neither screen), and
  // takes the line within a moment; else the system log (LOG_USER, LOG_ERR).
  // Standard error is the journal when JOURNAL_STREAM names it: each line
  // gets its priority ("<3>" ...) there. A call's note goes to the journal,
  // or with --log-calls to standard error, or to the system log (LOG_INFO)
  // when standard error is a screen (the game's sshd hands the door the
  // caller's terminal there).
  void LogToSystem(std::string_view line, LogPriority priority = LogPriority::kFailure) override;
  // The peer of the caller's socket (the line, else standard input: a
  // socket unit's, inetd's or socat's connection), else what the service
  // manager or socat names it in the environment.
  std::optional<std::string> CallerAddress() override;
  // The key sshd's ExposeAuthInfo file names (posix_ssh.cpp).
  std::optional<std::string> CallerKey() override;
  // The work's process (posix_aside.h), its standard error the log when
  // LogToSystem would write there, else /dev/null.
  std::unique_ptr<AsideWork> PrepareAside(const std::vector<std::string>& words) override;
  // The program PrepareAside starts (the door's own by default).
  void UseAsideProgram(AsideProgram program) { aside_program_ = std::move(program); }

 private:
  // What the one wait of the program waits for: what the door asked, one
  // descriptor more (a lock's release, which its helper thread makes
  // readable; room on standard error for a failure's line), or (leaving)
  // the end of both screens' output at the end of a call, which a signal no
  // longer ends.
  struct Interests {
    WaitFor what;
    int fd = -1;
    short events = 0;
    bool leaving = false;
  };
  explicit PosixEnv(std::unique_ptr<PosixFiles> files);
  // The one wait: every other wait of the env is this loop with other
  // interests.
  void Loop(const Interests& want);
  // A lock wait's pause: until `release_fd` is readable or `seconds`
  // passed; false when a termination signal came.
  bool WaitForRelease(int release_fd, double seconds);
  // Standard error when LogToSystem writes its lines there, else -1.
  int LogStream();
  std::unique_ptr<Files> owned_files_;
  Files* files_;
  PosixFiles* waiting_files_ = nullptr;  // files whose lock waits are this env's
  StandardStreams streams_;
  PosixClock clock_;
  PosixRandom random_;
  std::unique_ptr<SignalWatch> signals_;
  std::unique_ptr<PosixConsole> console_;
  std::unique_ptr<PosixLine> line_;
  // The descriptors the open line reads and writes, or -1.
  int line_in_ = -1, line_out_ = -1;
  AsideProgram aside_program_;
};

}  // namespace flan
