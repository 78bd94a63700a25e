/*
 * Turns termination signals into flags and a byte in a non-blocking pipe that a poll can watch.
 * The handler reaches this state through globals, so a second live watch would take it over. Drain
 * empties the pipe but leaves the flags set.
 */
#include "platform/posix_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

namespace flan {

namespace {
constexpr int kSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};

// The signal handler can reach only these; the rest of the program asks
// SignalWatch.
volatile sig_atomic_t g_terminate = 0;
volatile sig_atomic_t g_hangup = 0;
int g_wake_fd = -1;

extern "C" void OnSignal(int number) {
  // The write below may change errno under the interrupted code, which may be about to read it.
  int saved = errno;
  g_terminate = 1;
  if (number == SIGHUP) g_hangup = 1;
  if (g_wake_fd >= 0) {
    ssize_t ignored = write(g_wake_fd, "x", 1);
    (void)ignored;
  }
  errno = saved;
}
}  // namespace

static_assert(std::size(kSignals) == SignalWatch::kCount, "one old action kept per signal");

SignalWatch::SignalWatch() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    read_fd_ = fds[0];
    write_fd_ = fds[1];
  }
  g_terminate = 0;
  g_hangup = 0;
  // Set before the handlers go in, so that the first signal already finds the pipe.
  g_wake_fd = write_fd_;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kCount; ++i) sigaction(kSignals[i], &action, &old_[i]);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &old_pipe_);
}

SignalWatch::~SignalWatch() {
  // The old actions return before the pipe closes, so OnSignal cannot write to a closed or reused
  // descriptor.
  for (int i = 0; i < kCount; ++i) sigaction(kSignals[i], &old_[i], nullptr);
  sigaction(SIGPIPE, &old_pipe_, nullptr);
  g_wake_fd = -1;
  if (read_fd_ >= 0) close(read_fd_);
  if (write_fd_ >= 0) close(write_fd_);
}

bool SignalWatch::Terminate() const { return g_terminate != 0; }

bool SignalWatch::Hangup() const { return g_hangup != 0; }

void SignalWatch::Drain() {
  char buf[64];
  while (read_fd_ >= 0 && read(read_fd_, buf, sizeof buf) > 0) {
  }
}

}  // namespace flan
