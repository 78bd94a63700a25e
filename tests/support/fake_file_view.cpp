/*
 * Answers file-system questions by laying a test's own tables over the in-memory disk. Look
 * decides what a path is; MayUse and LinkTarget ask it whether a path exists, while Names gathers
 * entries from the same tables. Nothing is cached, so a test's change shows at the next call.
 */
#include "support/fake_file_view.h"

#include <algorithm>

#include "env/paths.h"

namespace flan::testing {

FileFacts FakeFileView::Look(const std::string& path) {
  // Given facts are the whole answer: the modified time, links and disk are not consulted for that
  // path.
  if (auto it = facts.find(path); it != facts.end()) return it->second;
  FileFacts f;
  if (auto it = modified.find(path); it != modified.end()) f.modified = it->second;
  f.group = user_group;
  f.owner = user_id;
  // A game directory with the set-group-ID bit gives its group to what is
  // made in it.
  if (auto dir = facts.find("."); path != "." && DirectoryOf(path) == "." && dir != facts.end() && (dir->second.mode & 02000))
    f.group = dir->second.group;
  // The order matters: a path that is both a link and a disk file reads as a link.
  if (links.count(path)) {
    f.kind = FileKind::kLink;
    f.mode = 0777;
  } else if (directories.count(path)) {
    f.kind = FileKind::kDirectory;
    f.mode = 0775;
  } else if (auto file = disk_.files.find(path); file != disk_.files.end()) {
    f.kind = FileKind::kRegular;
    f.mode = 0664;
    f.size = static_cast<long long>(file->second.size());
  }
  return f;
}

std::vector<std::string> FakeFileView::Names(const std::string& dir) {
  // One path may lie in several tables; the set gives its name once, and sorted.
  std::set<std::string> names;
  auto add = [&](const std::string& path) {
    if (path != "." && DirectoryOf(path) == dir) names.insert(NameOf(path));
  };
  for (const auto& [path, content] : disk_.files) add(path);
  for (const auto& [path, f] : facts) add(path);
  for (const auto& [path, target] : links) add(path);
  for (const std::string& path : directories) add(path);
  return {names.begin(), names.end()};
}

bool FakeFileView::MayUse(const std::string& path, bool write) {
  // These sets win even over given facts; mode bits play no part.
  if ((write ? unwritable : unreadable).count(path)) return false;
  return Look(path).kind != FileKind::kMissing;
}

std::optional<std::string> FakeFileView::LinkTarget(const std::string& path) {
  std::string at = path;
  // The limit ends loops: with a naming b and b naming a, hop 40 is still at a link, so the result
  // is nullopt.
  for (int hop = 0; hop < 40 && links.count(at); ++hop) at = links.at(at);
  if (links.count(at) || Look(at).kind == FileKind::kMissing) return std::nullopt;
  return at;
}

}  // namespace flan::testing
