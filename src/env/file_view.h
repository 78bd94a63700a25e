// A look at the file system that opens nothing: what a path is, how large,
// whose and with which permissions, what a directory holds, and what this
// user may do there. The door never needs it; flaninst uses it to check a
// node without changing it and to find the file a linked flan.cfg names.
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
  // This user's own (primary) group.
  virtual unsigned UserGroup() = 0;
  // This user's id (the effective one).
  virtual unsigned UserId() = 0;
  // The login name of user `uid`, where the system gives one.
  virtual std::optional<std::string> UserName(unsigned uid) = 0;
};

}  // namespace flan
