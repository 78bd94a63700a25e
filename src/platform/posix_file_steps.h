// The small steps of the file layer that both of its sources take: a
// failure thrown with its errno, a descriptor closed on every way out, the
// whole write, the flush, a new file shared with a set-group-ID
// directory's group, a temporary file's random name, the opening of a game
// file, and a lock tied to its descriptor. Only the file layer's sources
// (posix_files.cpp, posix_files_at.cpp, posix_holds.cpp) include it.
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
#include "env/paths.h"

namespace flan::file_steps {

// Ends a file operation with the FileError of `path`: the system's errno,
// or one of the layer's refusals (env.h).
[[noreturn]] inline void ThrowFileError(const std::string& path, int errno_value = errno) {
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
      ThrowFileError(path);
    }
    if (n == 0) ThrowFileError(path, ENOSPC);
    done += static_cast<size_t>(n);
  }
}

inline void SyncOrThrow(int fd, const std::string& path) {
  if (::fsync(fd) != 0) ThrowFileError(path);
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

// Opens a file the game reads or writes. O_NONBLOCK keeps a FIFO from
// holding the open until someone opens its other end (one without a reader
// fails with ENXIO at once); what was opened must be a regular file.
// Returns the descriptor with its size, or -1 with errno set (ENOENT: the
// file is missing); throws FileError for something that is no regular file.
inline int OpenGameFile(const std::string& path, int flags, Links links, off_t* size = nullptr) {
  flags |= O_NONBLOCK;
  if (links == Links::kRefuse) flags |= O_NOFOLLOW;
  int fd = OpenRetrying(path.c_str(), flags, 0666);
  if (fd < 0) {
    if (errno == ENXIO) ThrowFileError(path, kNotARegularFile);
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    int e = errno;
    ::close(fd);
    ThrowFileError(path, e);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    ThrowFileError(path, S_ISDIR(st.st_mode) ? EISDIR : kNotARegularFile);
  }
  if (size != nullptr) *size = st.st_size;
  return fd;
}

inline void ShareWithDirectoryGroup(int fd, const std::string& path) {
  struct stat dir;
  if (::stat(DirectoryOf(path).c_str(), &dir) == 0) ShareWithGroupOf(fd, dir);
}

// OpenGameFile with `flags` and O_CREAT, telling a file this call created
// (and so shares with the directory's group) from one that was there: the
// name is opened as it is first, and created exclusively only when missing.
inline int OpenOrCreateGameFile(const std::string& path, int flags, Links links) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = OpenGameFile(path, flags, links);
    if (fd >= 0 || errno != ENOENT) return fd;
    const int created = OpenGameFile(path, flags | O_CREAT | O_EXCL, links);
    if (created >= 0) {
      ShareWithDirectoryGroup(created, path);
      return created;
    }
    // Another line created it in between: open that one.
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// A lock that lasts as long as the open file description of `fd`, its only
// descriptor: closing it lets go of the lock, and no other descriptor's
// close can. Both kinds of lock the layer takes are of this sort.
class DescriptorLock : public FileLock {
 public:
  explicit DescriptorLock(int fd) : fd_(fd) {}
  ~DescriptorLock() override { ::close(fd_); }

 protected:
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace flan::file_steps
