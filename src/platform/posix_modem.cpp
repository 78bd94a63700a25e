#include "platform/posix_modem.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>

namespace flan {

namespace {

// A descriptor closed with the last copy of the wait that uses it.
struct OwnedFd {
  explicit OwnedFd(int fd) : fd(fd) {}
  ~OwnedFd() { close(fd); }
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  int fd;
};

}  // namespace

// What the door and the helper thread share; the last of them to let go
// closes the pipe, so the thread never writes to a descriptor number that
// has been closed and reused.
struct ModemWatch::Shared {
  ~Shared() {
    if (read_fd >= 0) close(read_fd);
    if (write_fd >= 0) close(write_fd);
  }
  int read_fd = -1;
  int write_fd = -1;
  std::atomic<bool> stopped{false};
  WaitForChange wait;
};

std::unique_ptr<ModemWatch> ModemWatch::ForDevice(int fd) {
  // Drivers that count modem-line changes (the 8250 family, USB serial
  // adapters) also wait for them; a pseudo-terminal does neither.
  serial_icounter_struct seen{};
  if (ioctl(fd, TIOCGICOUNT, &seen) != 0) return nullptr;
  int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return nullptr;
  auto device = std::make_shared<OwnedFd>(copy);
  // TIOCMIWAIT waits for a change after it starts; comparing the counts
  // first catches one that came while the last wake was being reported.
  auto wait = [device, seen]() mutable {
    for (;;) {
      serial_icounter_struct now{};
      if (ioctl(device->fd, TIOCGICOUNT, &now) != 0) return false;
      if (now.dcd != seen.dcd) {
        seen = now;
        return true;
      }
      if (ioctl(device->fd, TIOCMIWAIT, TIOCM_CD) != 0 && errno != EINTR) return false;
    }
  };
  auto watch = std::make_unique<ModemWatch>(std::move(wait));
  if (watch->fd() < 0) return nullptr;
  return watch;
}

ModemWatch::ModemWatch(WaitForChange wait) : shared_(std::make_shared<Shared>()) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  shared_->read_fd = fds[0];
  shared_->write_fd = fds[1];
  shared_->wait = std::move(wait);
  // The thread takes no signals: SIGHUP and SIGTERM must reach the handler
  // of the main thread, whose poll they wake.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  try {
    std::thread([shared = shared_] {
      while (!shared->stopped) {
        const bool watching = shared->wait();
        if (shared->stopped) break;
        ssize_t ignored = write(shared->write_fd, "x", 1);
        (void)ignored;
        if (!watching) break;
      }
    }).detach();
  } catch (const std::system_error&) {
    close(shared_->read_fd);
    shared_->read_fd = -1;
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

ModemWatch::~ModemWatch() {
  // The thread may be inside a wait that only a modem-line change or the
  // end of the process ends; it stops at its next wake.
  shared_->stopped = true;
}

int ModemWatch::fd() const { return shared_->read_fd; }

void ModemWatch::Drain() {
  char buf[64];
  while (shared_->read_fd >= 0 && read(shared_->read_fd, buf, sizeof buf) > 0) {
  }
}

}  // namespace flan
