// The file-system view on Linux: lstat, readdir, access with the effective
// ids, realpath, the user database, the kernel's table of locks. Nothing is
// written and no lock is taken.
#pragma once

#include "env/file_view.h"

namespace flan {

class PosixFileView : public FileView {
 public:
  FileFacts Look(const std::string& path) override;
  std::vector<std::string> Names(const std::string& dir) override;
  bool MayUse(const std::string& path, bool write) override;
  std::optional<std::string> LinkTarget(const std::string& path) override;
  std::optional<std::string> ReadLink(const std::string& path) override;
  unsigned UserGroup() override;
  unsigned UserId() override;
  std::optional<std::string> UserName(unsigned uid) override;
  std::string CurrentDirectory() override;
  // /proc/locks, which names every lock on this host with its process;
  // then a byte-range test (F_GETLK) on the file opened for reading, which
  // over NFS also sees a holder on another host.
  std::optional<LockHolder> HeldBy(const std::string& path) override;
  // statvfs: the blocks and inodes left to users who are not root.
  std::optional<FreeRoom> Room(const std::string& dir) override;
  // /etc/group and /etc/passwd read as files, as UserName reads them.
  std::optional<std::string> GroupName(unsigned gid) override;
  std::optional<unsigned> GroupNamed(const std::string& name) override;
  std::optional<unsigned> UserNamed(const std::string& name) override;
  bool InGroup(unsigned uid, unsigned gid) override;
  long long Now() override;
  void Pause(double seconds) override;
};

}  // namespace flan
