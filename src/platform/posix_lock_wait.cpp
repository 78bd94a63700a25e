#include "platform/posix_lock_wait.h"

#include <signal.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include "env/env.h"
#include "platform/poll_set.h"
#include "platform/posix_signals.h"

namespace flan {

namespace {

// A lock file's blocking flock, run by a helper thread: the kernel hands
// the lock over the moment its holder lets go, and the thread makes the
// eventfd readable. The wait and the thread share this; the last of them to
// let go closes the lock file, so a wait given up (a signal, the bound)
// drops the lock again as soon as the thread gets it.
struct BlockedLock {
  explicit BlockedLock(int lock_fd) : fd(lock_fd), wake_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~BlockedLock() {
    if (fd >= 0) ::close(fd);
    if (wake_fd >= 0) ::close(wake_fd);
  }
  BlockedLock(const BlockedLock&) = delete;
  BlockedLock& operator=(const BlockedLock&) = delete;
  // The lock file, now held, for the wait alone.
  int Take() { return std::exchange(fd, -1); }

  int fd;
  const int wake_fd;
  std::atomic<int> error{0};
  std::atomic<bool> done{false};
};

}  // namespace

int WaitForLock(const std::string& path, int fd, double deadline, const std::function<double()>& monotonic,
                const ReleaseWait& wait) {
  auto blocked = std::make_shared<BlockedLock>(fd);
  if (blocked->wake_fd < 0) throw FileError{errno, path};
  // The thread takes no signals: SIGHUP and SIGTERM must reach the main
  // thread, whose wait their pipe wakes.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  try {
    std::thread([blocked] {
      int rc;
      do {
        rc = ::flock(blocked->fd, LOCK_EX);
      } while (rc != 0 && errno == EINTR);
      blocked->error = rc == 0 ? 0 : errno;
      blocked->done = true;
      const uint64_t one = 1;
      ssize_t ignored = ::write(blocked->wake_fd, &one, sizeof one);
      (void)ignored;
    }).detach();
  } catch (const std::system_error&) {
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    throw FileError{EAGAIN, path};
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);

  for (;;) {
    if (blocked->done) {
      if (blocked->error != 0) throw FileError{blocked->error, path};
      return blocked->Take();
    }
    const double left = deadline - monotonic();
    if (left <= 0) throw FileError{ETIMEDOUT, path};
    if (!wait(blocked->wake_fd, left)) throw WaitInterrupted{};
  }
}

ReleaseWait WaitOfItsOwn(SignalWatch* signals) {
  return [signals](int release_fd, double seconds) {
    // A signal that came before the wait began ends it too.
    if (signals != nullptr && signals->Terminate()) return false;
    PollSet poll;
    poll.Watch(release_fd, POLLIN);
    if (signals != nullptr) poll.Watch(signals->fd(), POLLIN);
    poll.AtMost(seconds);
    poll.Poll();
    return signals == nullptr || !signals->Terminate();
  };
}

}  // namespace flan
