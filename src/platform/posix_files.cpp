#include "platform/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <utility>
#include <vector>

#include "env/bounded_lines.h"
#include "env/paths.h"
#include "platform/posix_file_steps.h"
#include "platform/posix_io.h"
#include "platform/posix_lock_wait.h"
#include "platform/posix_socket.h"

namespace flan {

using namespace file_steps;

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The descriptors of the lock files this thread holds through Lock and
// TryLock. The kernel takes a second flock of one of them, through another
// open of the file, for another holder's: the thread would wait for itself.
thread_local std::vector<int> t_locks_held;

// The flock(2) of Lock and TryLock, in t_locks_held while it is held.
class FlockLock : public DescriptorLock {
 public:
  explicit FlockLock(int fd) : DescriptorLock(fd) { t_locks_held.push_back(fd); }
  ~FlockLock() override { std::erase(t_locks_held, fd()); }
};

// Refuses at once (EDEADLK) the lock of `path`, open as `fd`, that a try
// found taken, when this thread is its holder.
void RefuseOwnLock(int fd, const std::string& path) {
  for (int held : t_locks_held)
    if (SameOpenFile(held, fd)) ThrowFileError(path, EDEADLK);
}

// Reads the game file `path` from its start, handing each piece read to
// `take(piece, size)` with the size the file had when opened; `take`
// returns false when it wants no more. A file larger
// than the door ever reads is refused, before a byte is read and again if
// it grows meanwhile. Returns false when there is no such file.
// `opened(fd)`, when given, looks at the file once it is open, before a
// byte is read.
template <typename Take>
bool ReadPieces(const std::string& path, Links links, Take take, const std::function<void(int)>& opened = {}) {
  off_t size = 0;
  Fd fd(OpenGameFile(path, O_RDONLY, links, &size));
  if (fd.get() < 0) {
    if (errno == ENOENT) return false;
    ThrowFileError(path);
  }
  if (opened) opened(fd.get());
  if (size > kLargestFileRead) ThrowFileError(path, kFileTooLarge);
  char buffer[65536];
  for (off_t done = 0;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowFileError(path);
    }
    if (n == 0) break;
    done += n;
    if (done > kLargestFileRead) ThrowFileError(path, kFileTooLarge);
    if (!take(std::string_view(buffer, static_cast<size_t>(n)), size)) break;
    // A regular file gives less than asked only at its end: no read more
    // to hear it, once the size it had when opened has come.
    if (static_cast<size_t>(n) < sizeof buffer && done >= size) break;
  }
  return true;
}

}  // namespace

std::optional<std::string> PosixFiles::Read(const std::string& path, Links links) {
  std::string content;
  if (!ReadPieces(path, links, [&content](std::string_view piece, off_t size) {
        if (content.empty()) content.reserve(static_cast<size_t>(size));
        content.append(piece);
        return true;
      }))
    return std::nullopt;
  return content;
}

std::optional<std::vector<std::string>> PosixFiles::ReadLines(const std::string& path, Links links,
                                                               LineBounds bounds) {
  BoundedLines lines(bounds);
  if (!ReadPieces(path, links, [&lines](std::string_view piece, off_t) { return lines.Add(piece); })) return std::nullopt;
  return lines.Take();
}

std::optional<FileEnd> PosixFiles::ReadEnd(const std::string& path, long long max_bytes) {
  off_t size = 0;
  Fd fd(OpenGameFile(path, O_RDONLY, Links::kRefuse, &size));
  if (fd.get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    ThrowFileError(path);
  }
  const off_t start = std::max<off_t>(0, size - static_cast<off_t>(std::max(0LL, max_bytes)));
  FileEnd end;
  end.bytes.resize(static_cast<size_t>(size - start));
  size_t done = 0;
  // A file that shrank meanwhile gives fewer bytes; one that grew gives
  // none of its new ones.
  while (done < end.bytes.size()) {
    ssize_t n = ::pread(fd.get(), end.bytes.data() + done, end.bytes.size() - done, start + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowFileError(path);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  end.bytes.resize(done);
  end.size = static_cast<long long>(start) + static_cast<long long>(done);
  return end;
}

void PosixFiles::Append(const std::string& path, std::string_view bytes) {
  Fd fd(OpenOrCreateGameFile(path, O_WRONLY | O_APPEND, Links::kRefuse));
  if (fd.get() < 0) ThrowFileError(path);
  if (bytes.empty()) return;
  ssize_t n;
  do {
    n = ::write(fd.get(), bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) ThrowFileError(path);
  if (static_cast<size_t>(n) != bytes.size()) {
    // A part of an entry is no entry: it is cut off again, unless someone
    // has written after it meanwhile, and the caller reports the failure.
    off_t end = ::lseek(fd.get(), 0, SEEK_CUR);
    struct stat st;
    if (end >= n && ::fstat(fd.get(), &st) == 0 && st.st_size == end) {
      if (::ftruncate(fd.get(), end - n) != 0) ThrowFileError(path);
    }
    ThrowFileError(path, ENOSPC);
  }
  if (fd.Close() != 0) ThrowFileError(path);
}

void PosixFiles::Replace(const std::string& path, std::string_view bytes) {
  ReplaceUnflushed(path, bytes);
  FlushDirectory(path);
}

std::optional<PrivateFile> PosixFiles::ReadPrivate(const std::string& path) {
  PrivateFile file;
  // The game directory is the group's to write in: any member may put a
  // file of their own under this name. What another user made is no
  // secret of this one's, and is not believed; root's cannot be planted.
  auto own = [&](int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) ThrowFileError(path);
    const uid_t me = ::geteuid();
    if (me != 0 && st.st_uid != me && st.st_uid != 0) ThrowFileError(path, kNotOwnFile);
    file.shared = (st.st_mode & 077) != 0;
  };
  if (!ReadPieces(
          path, Links::kRefuse,
          [&file](std::string_view piece, off_t) {
            file.bytes.append(piece);
            return true;
          },
          own))
    return std::nullopt;
  return file;
}

void PosixFiles::ReplacePrivate(const std::string& path, std::string_view bytes) {
  Write(path, bytes, 0600);
  FlushDirectory(path);
}

bool PosixFiles::GiveToUser(const std::string& path, unsigned uid) {
  return ::fchownat(AT_FDCWD, path.c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(-1), AT_SYMLINK_NOFOLLOW) == 0;
}

void PosixFiles::ReplaceUnflushed(const std::string& path, std::string_view bytes) { Write(path, bytes, std::nullopt); }

void PosixFiles::Write(const std::string& path, std::string_view bytes, std::optional<mode_t> mode) {
  // Lines running as other users share the files: the new file takes the
  // old one's permissions, owner and group as far as this user may set
  // them, instead of this process's umask and user.
  struct stat old;
  const bool keep = ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  std::string temp;
  int raw = -1;
  for (int attempt = 0; raw < 0; ++attempt) {
    temp = path + kTemporaryMark + RandomSuffix();
    raw = OpenRetrying(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode ? 0600 : 0666);
    if (raw < 0 && (errno != EEXIST || attempt == 99)) ThrowFileError(path);
  }
  Fd fd(raw);
  try {
    if (keep) {
      if (::fchown(fd.get(), old.st_uid, old.st_gid) != 0) (void)!::fchown(fd.get(), static_cast<uid_t>(-1), old.st_gid);
      if (!mode && ::fchmod(fd.get(), old.st_mode & 0777) != 0) ThrowFileError(path);
    } else {
      ShareWithDirectoryGroup(fd.get(), path);
    }
    // A secret is never readable by others, not even for the moment
    // between the create and the chmod: it starts as 0600.
    if (mode && ::fchmod(fd.get(), *mode) != 0) ThrowFileError(path);
    WriteAll(fd.get(), bytes, path);
    SyncOrThrow(fd.get(), path);
    if (fd.Close() != 0) ThrowFileError(path);
    if (::rename(temp.c_str(), path.c_str()) != 0) ThrowFileError(path);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
}


void PosixFiles::FlushDirectory(const std::string& path) {
  // A rename reaches the disk only with its directory.
  const std::string dir = DirectoryOf(path);
  Fd dir_fd(OpenRetrying(dir.c_str(), O_RDONLY | O_DIRECTORY));
  if (dir_fd.get() < 0) ThrowFileError(dir);
  SyncOrThrow(dir_fd.get(), dir);
}

void PosixFiles::RemoveTemporaries(const std::string& path) {
  const std::string dir = DirectoryOf(path);
  const std::string name = NameOf(path);
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  std::vector<std::string> found;
  while (dirent* e = ::readdir(d)) {
    if (IsTemporaryOf(e->d_name, name)) found.push_back(dir + "/" + e->d_name);
  }
  ::closedir(d);
  for (const std::string& name : found) {
    struct stat st;
    if (::lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(name.c_str());
  }
}

void PosixFiles::Remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) ThrowFileError(path);
}

namespace {

// A lock file, opened for writing where this user may and else for reading:
// a local file system locks either, but over NFS an exclusive flock is a
// byte-range lock on the server, which a file open only for reading cannot
// take. A lock file another node's user created may still be read-only here.
int OpenLockFile(const std::string& path) {
  const int fd = OpenOrCreateGameFile(path, O_RDWR, Links::kRefuse);
  if (fd >= 0 || (errno != EACCES && errno != EPERM && errno != EROFS)) return fd;
  return OpenOrCreateGameFile(path, O_RDONLY, Links::kRefuse);
}

}  // namespace

std::unique_ptr<FileLock> PosixFiles::Lock(const std::string& path) {
  Fd fd(OpenLockFile(path));
  if (fd.get() < 0) ThrowFileError(path);
  int taken;
  do {
    taken = ::flock(fd.get(), LOCK_EX | LOCK_NB);
  } while (taken != 0 && errno == EINTR);
  if (taken == 0) return std::make_unique<FlockLock>(fd.Release());
  if (errno != EWOULDBLOCK) ThrowFileError(path);
  RefuseOwnLock(fd.get(), path);
  const double deadline = Monotonic() + lock_wait_seconds_;
  return std::make_unique<FlockLock>(
      WaitForLock(path, fd.Release(), deadline, [this] { return Monotonic(); }, release_wait_));
}

double PosixFiles::Monotonic() { return clock_ != nullptr ? clock_->Monotonic() : MonotonicSeconds(); }

std::unique_ptr<FileLock> PosixFiles::TryLock(const std::string& path) {
  Fd fd(OpenLockFile(path));
  if (fd.get() < 0) ThrowFileError(path);
  while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      RefuseOwnLock(fd.get(), path);
      return nullptr;
    }
    if (errno != EINTR) ThrowFileError(path);
  }
  return std::make_unique<FlockLock>(fd.Release());
}

std::string PosixFiles::Resolve(const std::string& path) {
  if (path.empty() || Exists(path)) return path;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  std::string resolved = path[0] == '/' ? "/" : "";
  // `name` in the directory resolved so far.
  auto under_resolved = [&resolved](const std::string& name) {
    return resolved.empty() || resolved.back() == '/' ? resolved + name : resolved + "/" + name;
  };
  // While every component so far is as written, the last one is known to
  // be missing as written: the first look said so.
  bool as_written = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part.empty()) continue;  // a leading or doubled "/"
    std::string dir = resolved.empty() ? "." : resolved;
    std::string candidate = under_resolved(part);
    const bool last = i + 1 == parts.size();
    if (part != "." && ((as_written && last) || !Exists(candidate))) {
      as_written = false;
      std::string match;
      if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
          if (::strcasecmp(e->d_name, part.c_str()) == 0) {
            match = e->d_name;
            break;
          }
        }
        ::closedir(d);
      }
      if (match.empty()) {
        // The rest does not exist yet (a file about to be created): it
        // stays as written, under the directories found so far.
        for (size_t j = i; j < parts.size(); ++j) {
          if (!parts[j].empty()) resolved = under_resolved(parts[j]);
        }
        return resolved;
      }
      candidate = under_resolved(match);
    }
    resolved = candidate;
  }
  return resolved;
}

}  // namespace flan
