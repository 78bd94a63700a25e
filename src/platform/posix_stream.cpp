#include "platform/posix_stream.h"

#include "platform/poll_set.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

namespace flan {

namespace {

// Whether `fd` is the master side of a pseudo-terminal: opening its
// /proc/self/fd link again would make a new terminal pair, not reach this one.
bool IsPtyMaster(int fd) {
  unsigned int number = 0;
  return ioctl(fd, TIOCGPTN, &number) == 0;
}

// Whether poll finds `events` (or a hang-up or error, which a read or
// write then reports at once) on `fd` now.
int Ready(int fd, short events) {
  const int n = LookNow(fd, events) != 0 ? 1 : 0;
  if (n == 0) errno = EAGAIN;
  return n;
}

}  // namespace

SharedStream::SharedStream(int fd, int access) : shared_(fd) {
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return;
  if (S_ISSOCK(st.st_mode)) {
    way_ = Way::kSocket;
    return;
  }
  // A regular file never makes anyone wait; a description that is
  // non-blocking already (the door's own open of a device, or the BBS's
  // choice) is used as it is, changing nothing.
  const int flags = fcntl(fd, F_GETFL);
  if (S_ISREG(st.st_mode) || (flags >= 0 && (flags & O_NONBLOCK))) return;
  if (S_ISFIFO(st.st_mode)) guarded_bytes_ = PIPE_BUF;
  if (!IsPtyMaster(fd)) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    int own;
    do {
      own = open(link.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (own < 0 && errno == EINTR);
    struct stat again;
    if (own >= 0 && fstat(own, &again) == 0 && again.st_dev == st.st_dev && again.st_ino == st.st_ino &&
        again.st_rdev == st.st_rdev) {
      own_ = own;
      way_ = Way::kOwn;
      return;
    }
    if (own >= 0) close(own);
  }
  way_ = Way::kGuarded;
}

SharedStream& SharedStream::operator=(SharedStream&& other) noexcept {
  if (this != &other) {
    Close();
    guarded_bytes_ = other.guarded_bytes_;
    shared_ = std::exchange(other.shared_, -1);
    own_ = std::exchange(other.own_, -1);
    way_ = std::exchange(other.way_, Way::kAsItIs);
  }
  return *this;
}

ssize_t SharedStream::Read(char* buf, size_t size) {
  switch (way_) {
    case Way::kSocket: return recv(shared_, buf, size, MSG_DONTWAIT);
    case Way::kGuarded:
      if (Ready(shared_, POLLIN) <= 0) return -1;
      return read(shared_, buf, size);
    default: return read(fd(), buf, size);
  }
}

ssize_t SharedStream::Write(const char* bytes, size_t size) {
  switch (way_) {
    case Way::kSocket: return send(shared_, bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    case Way::kGuarded:
      if (Ready(shared_, POLLOUT) <= 0) return -1;
      return write(shared_, bytes, std::min(size, guarded_bytes_));
    default: return write(fd(), bytes, size);
  }
}

void SharedStream::Close() {
  if (own_ >= 0) close(own_);
  own_ = -1;
  shared_ = -1;
  way_ = Way::kAsItIs;
}

}  // namespace flan
