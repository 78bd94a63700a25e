#include "platform/posix_file_view.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>

namespace flan {

FileFacts PosixFileView::Look(const std::string& path) {
  struct stat st;
  FileFacts facts;
  if (::lstat(path.c_str(), &st) != 0) return facts;
  facts.kind = S_ISREG(st.st_mode)   ? FileKind::kRegular
               : S_ISDIR(st.st_mode) ? FileKind::kDirectory
               : S_ISLNK(st.st_mode) ? FileKind::kLink
                                     : FileKind::kOther;
  facts.size = st.st_size;
  facts.mode = st.st_mode & 07777;
  facts.owner = st.st_uid;
  facts.group = st.st_gid;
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
  std::sort(names.begin(), names.end());
  return names;
}

bool PosixFileView::MayUse(const std::string& path, bool write) {
  return ::faccessat(AT_FDCWD, path.c_str(), write ? W_OK : R_OK, AT_EACCESS) == 0;
}

std::optional<std::string> PosixFileView::LinkTarget(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return std::nullopt;
  return std::string(resolved);
}

unsigned PosixFileView::UserGroup() { return ::getegid(); }

unsigned PosixFileView::UserId() { return ::geteuid(); }

std::optional<std::string> PosixFileView::UserName(unsigned uid) {
  // The user database read as a file: a program linked whole cannot load
  // the name-service modules that getpwuid would need.
  std::ifstream passwd("/etc/passwd");
  for (std::string line; std::getline(passwd, line);) {
    const size_t name_end = line.find(':');
    const size_t uid_start = name_end == std::string::npos ? std::string::npos : line.find(':', name_end + 1);
    if (uid_start == std::string::npos) continue;
    const size_t uid_end = line.find(':', uid_start + 1);
    if (uid_end == std::string::npos || line.substr(uid_start + 1, uid_end - uid_start - 1) != std::to_string(uid)) continue;
    return line.substr(0, name_end);
  }
  return std::nullopt;
}

}  // namespace flan
