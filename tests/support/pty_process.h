// Runs the built program on a pseudo-terminal, as a sysop's console or a
// BBS would: the test writes keys to the master side and reads the screen.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace flan::testing {

class PtyProcess {
 public:
  // Starts `program` with `args` in directory `dir`, its standard streams on
  // a new pseudo-terminal slave; `env` entries (NAME=value) are added to a
  // minimal environment (LANG=C unless given). With `streams` (a socket,
  // say) standard input and output are that descriptor instead, as inetd
  // starts a server; with `out` as well, standard output is that one (or,
  // kTheTerminal, the terminal). The terminal stays the controlling one.
  // With `err`, standard error is that descriptor instead of the terminal.
  // FLAN_TEST_PROGRAMS=DIR runs DIR/flanbash and DIR/flaninst in place of
  // the build's programs of those names.
  static constexpr int kTheTerminal = -2;
  PtyProcess(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
             const std::vector<std::string>& env = {}, int streams = -1, int err = -1, int out = -1);
  ~PtyProcess();
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  void Type(const std::string& bytes);
  // Reads until `text` appears in the output or `seconds` pass; true if seen.
  bool WaitFor(const std::string& text, double seconds = 10);
  // Reads until the process exits or `seconds` pass; its exit status, or -1
  // when it is still running (it is then killed).
  int WaitExit(double seconds = 10);
  // Reads until `text` appears after byte `from` of the output and then no
  // byte comes for `quiet` seconds (the program waits); false when the
  // program ends or `seconds` pass first.
  bool WaitQuietAfter(const std::string& text, size_t from, double quiet = 0.15, double seconds = 30);
  // Reads what the program wrote within `seconds` (0: only what is there).
  void Pump(double seconds) { ReadFor(seconds); }
  // Everything the program wrote so far.
  const std::string& Output() const { return output_; }
  pid_t pid() const { return pid_; }
  int slave() const { return slave_; }
  // The terminal's settings as the program found them (read before it
  // started, so that the program cannot have changed them yet).
  const termios& start_settings() const { return start_settings_; }
  int master() const { return master_; }
  // Closes the master side: the program's terminal hangs up.
  void HangUp();

 private:
  void ReadFor(double seconds);
  int master_ = -1;
  int slave_ = -1;  // kept open by the test to read the terminal's settings
  pid_t pid_ = -1;
  int status_ = -1;
  termios start_settings_{};
  std::string output_;
};


}  // namespace flan::testing
