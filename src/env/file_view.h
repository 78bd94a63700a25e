// A look at the file system that writes nothing and takes no lock: what a
// path is, how large, whose, how old and with which permissions, what a
// directory holds, what this user may do there, and who holds a lock. The door never needs it; flaninst uses it to check a
// node without changing it and to find the file a linked flan.cfg names.
// It stays apart from Files: files_wrapper.h says why.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace flan {

enum class FileKind { kMissing, kRegular, kDirectory, kLink, kOther };

struct FileFacts {
  FileKind kind = FileKind::kMissing;
  long long size = 0;
  unsigned mode = 0;  // the permission bits (07777)
  unsigned owner = 0;
  unsigned group = 0;
  long long modified = 0;  // the last change of its content, in seconds since 1970
};

// Who holds a lock, as far as the system tells.
struct LockHolder {
  long pid = 0;         // 0: the system does not say (a holder on another host)
  std::string program;  // the holder's program name, where the system gives it
};

// The room left on a file system, as a user who is not root may use it.
struct FreeRoom {
  long long bytes = 0;
  long long files = -1;  // new files (inodes) it may still make; -1: it does not count them
  unsigned long long system = 0;  // which file system: the same number for the same one
};

class FileView {
 public:
  virtual ~FileView() = default;
  // The facts of `path` itself: a symbolic link is kLink, never followed.
  virtual FileFacts Look(const std::string& path) = 0;
  // The names in directory `dir`, sorted; empty when it cannot be read.
  virtual std::vector<std::string> Names(const std::string& dir) = 0;
  // Whether this user may read (or, with `write`, write) `path`, links
  // followed, as an open would decide.
  virtual bool MayUse(const std::string& path, bool write) = 0;
  // The file a symbolic link at `path` finally names, as a path from the
  // current directory or from the root; nullopt when it names nothing.
  virtual std::optional<std::string> LinkTarget(const std::string& path) = 0;
  // What the symbolic link at `path` holds, as written in it; nullopt when
  // `path` is no link.
  virtual std::optional<std::string> ReadLink(const std::string& path) = 0;
  // This user's own (primary) group.
  virtual unsigned UserGroup() = 0;
  // This user's id (the effective one).
  virtual unsigned UserId() = 0;
  // The login name of user `uid`, where the system gives one.
  virtual std::optional<std::string> UserName(unsigned uid) = 0;
  // The current directory as a path from the root.
  virtual std::string CurrentDirectory() = 0;
  // Who holds a lock on the file at `path` now (an flock, or a byte-range
  // lock on any part of it, held by another process); nullopt when nobody
  // does. Looks only: takes no lock and waits for none.
  virtual std::optional<LockHolder> HeldBy(const std::string& path) = 0;
  // The room left on the file system that holds `dir`; nullopt when the
  // system does not say.
  virtual std::optional<FreeRoom> Room(const std::string& dir) = 0;
  // The name of group `gid`, and the group of a name, where the system
  // gives them; whether user `uid` belongs to group `gid` (as its own
  // group or as a member).
  virtual std::optional<std::string> GroupName(unsigned gid) = 0;
  virtual std::optional<unsigned> GroupNamed(const std::string& name) = 0;
  virtual bool InGroup(unsigned uid, unsigned gid) = 0;
  // The user of that name; nullopt when there is none.
  virtual std::optional<unsigned> UserNamed(const std::string& name) {
    (void)name;
    return std::nullopt;
  }
  // The time now, in seconds since 1970 as FileFacts::modified counts.
  virtual long long Now() = 0;
  // Waits `seconds` before a second look at what may be a save under way.
  virtual void Pause(double seconds) = 0;
};

}  // namespace flan
