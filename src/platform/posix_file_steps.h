// The small steps of the file layer that both of its sources take: a
// failure thrown with its errno, a descriptor closed on every way out, the
// whole write, the flush, a new file shared with a set-group-ID
// directory's group, and a temporary file's random name. Only
// posix_files.cpp and posix_files_at.cpp include it.
#pragma once

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <string_view>

#include "env/env.h"

namespace flan::file_steps {

[[noreturn]] inline void Throw(const std::string& path, int errno_value = errno) {
  throw FileError{errno_value, path};
}

// Closes a descriptor on every path out of a scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Hands the descriptor over; this object no longer closes it.
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now, reporting the error a delayed write may surface here.
  int Close() {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

inline int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

inline void WriteAll(int fd, std::string_view bytes, const std::string& path) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Throw(path);
    }
    if (n == 0) Throw(path, ENOSPC);
    done += static_cast<size_t>(n);
  }
}

inline void SyncOrThrow(int fd, const std::string& path) {
  if (::fsync(fd) != 0) Throw(path);
}

// A file this process has just created in a directory with the set-group-ID
// bit (the one group of every node's user) is the group's, readable and
// writable by it, whatever this process's umask and user (root included):
// else the next line, run by another node user, could not write or lock
// it. Elsewhere the umask stands. As far as this user may; never fails.
inline void ShareWithGroupOf(int fd, const struct stat& dir) {
  struct stat st;
  if ((dir.st_mode & S_ISGID) == 0 || ::fstat(fd, &st) != 0) return;
  if (st.st_gid != dir.st_gid) (void)!::fchown(fd, static_cast<uid_t>(-1), dir.st_gid);
  if ((st.st_mode & 0060) != 0060) (void)!::fchmod(fd, (st.st_mode & 07777) | 0060);
}

// Twelve letters and digits for a temporary file's name: random where the
// kernel gives randomness, else from the clock; uniqueness comes from the
// exclusive create, this only makes a clash unlikely.
inline std::string RandomSuffix() {
  static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[12];
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned long long mix = static_cast<unsigned long long>(now.tv_nsec) * 2654435761ULL ^
                             static_cast<unsigned long long>(::getpid()) << 32 ^ static_cast<unsigned long long>(now.tv_sec);
    for (unsigned char& b : bytes) {
      mix = mix * 6364136223846793005ULL + 1442695040888963407ULL;
      b = static_cast<unsigned char>(mix >> 56);
    }
  }
  std::string out;
  for (unsigned char b : bytes) out += kDigits[b % (sizeof kDigits - 1)];
  return out;
}

}  // namespace flan::file_steps
