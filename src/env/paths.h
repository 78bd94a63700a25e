// Paths as the door builds them, joined with "/", and the name a
// replacement's temporary file has: rules the file layer, flaninst's look
// at a node and the tests' fakes all take from here.
#pragma once

#include <string>
#include <string_view>

namespace flan {

// The directory part of `path`: "." for a name alone, "/" for a file in the
// root.
inline std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The last component of `path`.
inline std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Files::Replace of a file writes "<name>.tmp" and a random suffix beside
// it first; a process killed before the rename leaves that behind.
inline constexpr char kTemporaryMark[] = ".tmp";

// Whether the directory entry `entry` is such a leftover of a file named
// `name` (both names without their directory).
inline bool IsTemporaryOf(std::string_view entry, std::string_view name) {
  return entry.size() > name.size() && entry.starts_with(name) && entry.substr(name.size()).starts_with(kTemporaryMark);
}

}  // namespace flan
