/*
 * Answers questions about paths, locks, free room, users and groups by asking the kernel or
 * reading system text files afresh on each call. The methods keep no results between calls, so an
 * answer is a snapshot that may be out of date by the time the caller acts on it. A lookup that
 * fails comes back as an empty optional, an empty list, false or default values instead of an
 * exception. DatabaseRows feeds the group and user lookups, and HolderOf completes both of the
 * ways HeldBy finds a lock's holder.
 */
#include "platform/posix_file_view.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace flan {

FileFacts PosixFileView::Look(const std::string& path) {
  struct stat st;
  FileFacts facts;
  // A missing path and one this user may not reach look alike here: both leave the facts at their
  // defaults.
  if (::lstat(path.c_str(), &st) != 0) return facts;
  facts.kind = S_ISREG(st.st_mode)   ? FileKind::kRegular
               : S_ISDIR(st.st_mode) ? FileKind::kDirectory
               : S_ISLNK(st.st_mode) ? FileKind::kLink
                                     : FileKind::kOther;
  facts.size = st.st_size;
  // Drops the file type bits and keeps the permission, set-ID and sticky bits: 0100640 becomes
  // 0640.
  facts.mode = st.st_mode & 07777;
  facts.owner = st.st_uid;
  facts.group = st.st_gid;
  facts.modified = st.st_mtime;
  return facts;
}

std::vector<std::string> PosixFileView::Names(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return names;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  // readdir gives names in no set order; sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

bool PosixFileView::MayUse(const std::string& path, bool write) {
  // Without AT_EACCESS the check would use the real ids, which differ from the ones that opening a
  // file uses in a set-ID program.
  return ::faccessat(AT_FDCWD, path.c_str(), write ? W_OK : R_OK, AT_EACCESS) == 0;
}

std::optional<std::string> PosixFileView::LinkTarget(const std::string& path) {
  char resolved[PATH_MAX];
  // realpath needs the whole chain to exist, so a dangling link gives nullopt here, while ReadLink
  // still returns its text.
  if (::realpath(path.c_str(), resolved) == nullptr) return std::nullopt;
  return std::string(resolved);
}

std::optional<std::string> PosixFileView::ReadLink(const std::string& path) {
  char held[PATH_MAX];
  const ssize_t n = ::readlink(path.c_str(), held, sizeof held);
  // readlink cuts a long target short without an error and adds no terminator, so a completely
  // full buffer counts as a failure.
  if (n < 0 || static_cast<size_t>(n) >= sizeof held) return std::nullopt;
  return std::string(held, static_cast<size_t>(n));
}

unsigned PosixFileView::UserGroup() { return ::getegid(); }

unsigned PosixFileView::UserId() { return ::geteuid(); }

std::optional<std::string> PosixFileView::UserName(unsigned uid) {
  // The user database read as a file: a program linked whole cannot load
  // the name-service modules that getpwuid would need.
  const std::string wanted = std::to_string(uid);
  std::ifstream passwd("/etc/passwd");
  for (std::string line; std::getline(passwd, line);) {
    const size_t name_end = line.find(':');
    const size_t uid_start = name_end == std::string::npos ? std::string::npos : line.find(':', name_end + 1);
    if (uid_start == std::string::npos) continue;
    const size_t uid_end = line.find(':', uid_start + 1);
    // Compares the whole field as text, so uid 10 does not match 1000. In "root:x:0:0:" the colons
    // at 4, 6 and 8 leave "0" at position 7 as the uid.
    if (uid_end == std::string::npos || line.compare(uid_start + 1, uid_end - uid_start - 1, wanted) != 0) continue;
    return line.substr(0, name_end);
  }
  return std::nullopt;
}

std::string PosixFileView::CurrentDirectory() {
  char path[PATH_MAX];
  return ::getcwd(path, sizeof path) != nullptr ? std::string(path) : std::string(".");
}

namespace {
// The holder `pid` (below 1: the system does not say who) and the name
// /proc gives its program.
LockHolder HolderOf(long pid) {
  LockHolder holder;
  holder.pid = std::max(0L, pid);  // an open file's own lock says -1
  if (holder.pid > 0) {
    std::ifstream comm("/proc/" + std::to_string(holder.pid) + "/comm");
    std::getline(comm, holder.program);
  }
  return holder;
}
}  // namespace

std::optional<LockHolder> PosixFileView::HeldBy(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  // Each line: "1: FLOCK  ADVISORY  WRITE 1234 fe:00:5398550 0 EOF", the
  // device's major and minor numbers in hex; a waiter's line has "->".
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    if (line.find("->") != std::string::npos) continue;
    std::istringstream fields(line);
    std::string number, type, how, mode, pid, where;
    if (!(fields >> number >> type >> how >> mode >> pid >> where)) continue;
    unsigned major_number = 0, minor_number = 0;
    unsigned long long inode = 0;
    if (std::sscanf(where.c_str(), "%x:%x:%llu", &major_number, &minor_number, &inode) != 3) continue;
    // An inode number is unique only within its device, so all three must agree; "fe:00:5398550"
    // reads as major 254, minor 0, inode 5398550.
    if (major_number != major(st.st_dev) || minor_number != minor(st.st_dev) || inode != st.st_ino) continue;
    return HolderOf(std::strtol(pid.c_str(), nullptr, 10));
  }
  // The name may have changed since the lstat: O_NOFOLLOW refuses a link put there, and O_NONBLOCK
  // keeps a FIFO from holding up the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct flock test {};
  // Asking as a writer makes shared locks conflict too; the zeroed start and length cover the
  // whole file.
  test.l_type = F_WRLCK;
  test.l_whence = SEEK_SET;
  const int rc = ::fcntl(fd, F_GETLK, &test);
  ::close(fd);
  // The kernel sets l_type to F_UNLCK when nothing conflicts, and otherwise overwrites the struct
  // with the conflicting lock.
  if (rc != 0 || test.l_type == F_UNLCK) return std::nullopt;
  return HolderOf(test.l_pid);
}

std::optional<FreeRoom> PosixFileView::Room(const std::string& dir) {
  struct statvfs st;
  if (::statvfs(dir.c_str(), &st) != 0) return std::nullopt;
  FreeRoom room;
  // f_bavail counts units of f_frsize: 1000 free blocks of 4096 bytes give 4096000.
  room.bytes = static_cast<long long>(st.f_bavail) * static_cast<long long>(st.f_frsize);
  // Some file systems (btrfs) make inodes as they go and count none.
  room.files = st.f_files == 0 ? -1 : static_cast<long long>(st.f_favail);
  room.system = st.f_fsid;
  return room;
}

namespace {
// The fields of each line of a colon-separated database file.
std::vector<std::vector<std::string>> DatabaseRows(const char* path) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t colon; (colon = line.find(':', start)) != std::string::npos; start = colon + 1)
      fields.push_back(line.substr(start, colon - start));
    // The text after the last colon is a field even when empty, so "staff:x:50:" gives four
    // fields. A blank line gives one, which is why callers check the size before indexing.
    fields.push_back(line.substr(start));
    rows.push_back(std::move(fields));
  }
  return rows;
}
}  // namespace

std::optional<std::string> PosixFileView::GroupName(unsigned gid) {
  for (const auto& f : DatabaseRows("/etc/group"))
    if (f.size() >= 3 && f[2] == std::to_string(gid)) return f[0];
  return std::nullopt;
}

std::optional<unsigned> PosixFileView::GroupNamed(const std::string& name) {
  for (const auto& f : DatabaseRows("/etc/group"))
    if (f.size() >= 3 && f[0] == name) return static_cast<unsigned>(std::strtoul(f[2].c_str(), nullptr, 10));
  return std::nullopt;
}

std::optional<unsigned> PosixFileView::UserNamed(const std::string& name) {
  for (const auto& f : DatabaseRows("/etc/passwd"))
    if (f.size() >= 3 && f[0] == name) return static_cast<unsigned>(std::strtoul(f[2].c_str(), nullptr, 10));
  return std::nullopt;
}

bool PosixFileView::InGroup(unsigned uid, unsigned gid) {
  std::optional<std::string> user;
  for (const auto& f : DatabaseRows("/etc/passwd")) {
    if (f.size() < 4 || f[2] != std::to_string(uid)) continue;
    // A user's primary group stands only in the passwd row; the group file's member list need not
    // repeat it.
    if (f[3] == std::to_string(gid)) return true;
    user = f[0];
    break;
  }
  // The running process may hold other groups than the files list, for example after a
  // set-group-ID start.
  if (uid == ::geteuid()) {
    // This process's own groups, as the kernel holds them.
    if (::getegid() == gid) return true;
    // The first call only asks for the count; max keeps a failure's -1 from becoming a huge size.
    std::vector<gid_t> groups(static_cast<size_t>(std::max(0, ::getgroups(0, nullptr))));
    const int n = ::getgroups(static_cast<int>(groups.size()), groups.data());
    for (int i = 0; i < n; ++i)
      if (groups[static_cast<size_t>(i)] == gid) return true;
  }
  // Member lists hold names, so a uid without a passwd row cannot be looked up in them.
  if (!user) return false;
  for (const auto& f : DatabaseRows("/etc/group")) {
    if (f.size() < 4 || f[2] != std::to_string(gid)) continue;
    std::istringstream members(f[3]);
    for (std::string m; std::getline(members, m, ',');)
      if (m == *user) return true;
  }
  return false;
}

long long PosixFileView::Now() {
  // Whole seconds since the epoch, the same scale as the modified time from Look, so the two can
  // be subtracted.
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void PosixFileView::Pause(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace flan
