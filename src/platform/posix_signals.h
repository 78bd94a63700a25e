// Termination signals (SIGHUP, SIGTERM, SIGINT, SIGQUIT) become a flag and
// a byte in a pipe, so that poll wakes; the door then unwinds to main like
// a lost carrier. SIGPIPE is ignored while a watch lives: a closed line is
// seen as a failed write instead.
#pragma once

#include <signal.h>

namespace flan {

class SignalWatch {
 public:
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // How many signals end the door.
  static constexpr int kCount = 4;

  // The pipe's read end, to poll beside the keyboard and the line.
  int fd() const { return read_fd_; }
  bool Terminate() const;
  bool Hangup() const;
  // Empties the pipe, so that the next wait blocks again.
  void Drain();

 private:
  int read_fd_ = -1;
  int write_fd_ = -1;
  struct sigaction old_[kCount] {};
  struct sigaction old_pipe_ {};
};

}  // namespace flan
