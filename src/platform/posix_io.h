// Small pieces the console and the line share: a descriptor's terminal
// test, its non-blocking mode for the length of a session, and the loop
// that drains an output buffer without ever blocking the door.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

namespace flan {

// Output waiting for a slow terminal is drained in slices this long, so
// that a caller who drops meanwhile is noticed at once.
constexpr int kDrainSliceMs = 100;

inline bool IsTty(int fd) { return fd >= 0 && isatty(fd) == 1; }

// Seconds on CLOCK_MONOTONIC (read without a system call, through the vDSO).
inline double MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// How long an answer of the kernel stands: the door asks whether a key or
// byte is waiting and whether the caller is still there before every piece
// of text, and a screen of pieces is built in well under this. Every wait
// renews the answers from what its poll saw, so a key is never kept from a
// wait and a hang-up is seen at the next wait at the latest.
constexpr double kAnswerStandsSeconds = 0.05;

// One such answer: whether it still stands.
class Answer {
 public:
  bool Stands(double now) const { return now < until_; }
  void Renew(double now) { until_ = now + kAnswerStandsSeconds; }
  void Expire() { until_ = 0; }

 private:
  double until_ = 0;
};

// A socket is read and written without waiting through flags of the call
// itself: its file status flags belong to whoever else holds it (the BBS
// that handed it over), and a door killed before it could give them back
// would leave that holder with a non-blocking socket. Other descriptors
// are in non-blocking mode (NonBlocking) while the door runs.
inline ssize_t ReadSome(int fd, bool socket, char* buf, size_t size) {
  return socket ? recv(fd, buf, size, MSG_DONTWAIT) : read(fd, buf, size);
}
inline ssize_t WriteSome(int fd, bool socket, const char* bytes, size_t size) {
  return socket ? send(fd, bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL) : write(fd, bytes, size);
}

// Puts a descriptor in non-blocking mode and gives its flags back later.
class NonBlocking {
 public:
  explicit NonBlocking(int fd) : fd_(fd), flags_(fcntl(fd, F_GETFL)) {
    if (flags_ >= 0 && !(flags_ & O_NONBLOCK)) fcntl(fd_, F_SETFL, flags_ | O_NONBLOCK);
  }
  ~NonBlocking() {
    if (flags_ >= 0) fcntl(fd_, F_SETFL, flags_);
  }
  NonBlocking(const NonBlocking&) = delete;
  NonBlocking& operator=(const NonBlocking&) = delete;

 private:
  int fd_;
  int flags_;
};

// Writes `bytes` to `fd` with as few write() calls as it takes them. While
// the descriptor takes nothing, waits on it and on the signal pipe in slices
// of kDrainSliceMs and asks `keep_going` between slices. Returns how many
// bytes went out; sets `gone` when the descriptor failed for good (EPIPE,
// EIO, a hang-up).
template <typename KeepGoing>
size_t Drain(int fd, bool socket, std::string_view bytes, int signal_fd, KeepGoing keep_going, bool& gone) {
  size_t done = 0;
  while (done < bytes.size() && !gone) {
    ssize_t n = WriteSome(fd, socket, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!keep_going()) break;
      pollfd fds[2] = {{fd, POLLOUT, 0}, {signal_fd, POLLIN, 0}};
      if (poll(fds, 2, kDrainSliceMs) > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) gone = true;
    } else {
      gone = true;
    }
  }
  return done;
}

}  // namespace flan
