// The writes of the file layer that work through an open directory: the
// sysop's settings, and a file whose directory a setting names, which
// another user may have pointed anywhere.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "env/paths.h"
#include "platform/posix_file_steps.h"
#include "platform/posix_files.h"

namespace flan {

using namespace file_steps;

namespace {

// Whose a file written by ReplaceIn becomes.
enum class NewFileRights {
  kAsTheOld,  // the old file's owner, group and permissions, as Replace
  kSettings,  // this user's, with the old group, no write for group or others
};

// Replace of `name` in the open directory `dir_fd` (`dir`: its facts),
// every step through the descriptor, so that the directory stays the one
// opened whatever its path names meanwhile. The rename replaces a link at
// `name` and never follows it. `path` names the file in errors. Unflushed.
void ReplaceIn(int dir_fd, const struct stat& dir, const std::string& name, const std::string& path,
               std::string_view bytes, NewFileRights rights) {
  struct stat old;
  const bool keep = ::fstatat(dir_fd, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
  std::string temp;
  int raw = -1;
  for (int attempt = 0; raw < 0; ++attempt) {
    temp = name + kTemporaryMark + RandomSuffix();
    do {
      raw = ::openat(dir_fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (raw < 0 && errno == EINTR);
    if (raw < 0 && (errno != EEXIST || attempt == 99)) Throw(path);
  }
  Fd fd(raw);
  try {
    if (!keep) ShareWithGroupOf(fd.get(), dir);
    struct stat now;
    if (::fstat(fd.get(), &now) != 0) Throw(path);
    unsigned mode = now.st_mode & 0777;
    if (keep) {
      mode = old.st_mode & 0777;
      const uid_t owner = rights == NewFileRights::kAsTheOld ? old.st_uid : static_cast<uid_t>(-1);
      if (::fchown(fd.get(), owner, old.st_gid) != 0) (void)!::fchown(fd.get(), static_cast<uid_t>(-1), old.st_gid);
    }
    if (rights == NewFileRights::kSettings) mode &= ~0022u;
    if (::fchmod(fd.get(), mode) != 0) Throw(path);
    WriteAll(fd.get(), bytes, path);
    SyncOrThrow(fd.get(), path);
    if (fd.Close() != 0) Throw(path);
    if (::renameat(dir_fd, temp.c_str(), dir_fd, name.c_str()) != 0) Throw(path);
  } catch (...) {
    ::unlinkat(dir_fd, temp.c_str(), 0);
    throw;
  }
}

// RemoveTemporaries of `name` in the open directory `dir_fd`.
void RemoveTemporariesIn(int dir_fd, const std::string& name) {
  const int scan_fd = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (scan_fd < 0) return;
  DIR* d = ::fdopendir(scan_fd);
  if (d == nullptr) {
    ::close(scan_fd);
    return;
  }
  std::vector<std::string> found;
  while (dirent* e = ::readdir(d))
    if (IsTemporaryOf(e->d_name, name)) found.push_back(e->d_name);
  ::closedir(d);
  for (const std::string& leftover : found) {
    struct stat st;
    if (::fstatat(dir_fd, leftover.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(dir_fd, leftover.c_str(), 0);
  }
}

FileKind KindOf(const struct stat& st) {
  return S_ISREG(st.st_mode)   ? FileKind::kRegular
         : S_ISDIR(st.st_mode) ? FileKind::kDirectory
         : S_ISLNK(st.st_mode) ? FileKind::kLink
                               : FileKind::kOther;
}

}  // namespace

void PosixFiles::ReplaceSettings(const std::string& path, std::string_view bytes) {
  const std::string dir = DirectoryOf(path);
  Fd dir_fd(OpenRetrying(dir.c_str(), O_RDONLY | O_DIRECTORY));
  struct stat facts;
  if (dir_fd.get() < 0 || ::fstat(dir_fd.get(), &facts) != 0) Throw(dir);
  ReplaceIn(dir_fd.get(), facts, NameOf(path), path, bytes, NewFileRights::kSettings);
  SyncOrThrow(dir_fd.get(), dir);
}

bool PosixFiles::ReplaceUnflushedIfAdmitted(const std::string& path, std::string_view bytes,
                                            const std::function<bool(const PlaceFacts&)>& admit) {
  const std::string dir = DirectoryOf(path);
  const std::string name = NameOf(path);
  Fd dir_fd(OpenRetrying(dir.c_str(), O_RDONLY | O_DIRECTORY));
  struct stat facts, here, file;
  if (dir_fd.get() < 0 || ::fstat(dir_fd.get(), &facts) != 0) Throw(dir);
  if (::stat(".", &here) != 0) Throw(".");
  PlaceFacts place;
  place.directory_owner = facts.st_uid;
  place.game_directory_owner = here.st_uid;
  place.game_directory = facts.st_dev == here.st_dev && facts.st_ino == here.st_ino;
  if (::fstatat(dir_fd.get(), name.c_str(), &file, AT_SYMLINK_NOFOLLOW) == 0) {
    place.file = KindOf(file);
  } else if (errno != ENOENT) {
    Throw(path);
  }
  if (!admit(place)) return false;
  RemoveTemporariesIn(dir_fd.get(), name);
  ReplaceIn(dir_fd.get(), facts, name, path, bytes, NewFileRights::kAsTheOld);
  return true;
}

}  // namespace flan
