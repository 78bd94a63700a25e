// A file-system view over the fake game directory: the files of FakeFiles
// are regular files of this user and this user's group, with the kinds, permissions and
// links a test gives on top.
#pragma once

#include <map>
#include <set>
#include <string>

#include "env/file_view.h"
#include "support/fake_env.h"

namespace flan::testing {

class FakeFileView : public FileView {
 public:
  explicit FakeFileView(FakeFiles& disk) : disk_(disk) {}
  FileFacts Look(const std::string& path) override;
  std::vector<std::string> Names(const std::string& dir) override;
  bool MayUse(const std::string& path, bool write) override;
  std::optional<std::string> LinkTarget(const std::string& path) override;
  std::optional<std::string> ReadLink(const std::string& path) override {
    auto it = links.find(path);
    return it == links.end() ? std::nullopt : std::optional(it->second);
  }
  unsigned UserGroup() override { return user_group; }
  unsigned UserId() override { return user_id; }
  std::string CurrentDirectory() override { return current_directory; }
  std::optional<LockHolder> HeldBy(const std::string& path) override {
    auto it = held.find(path);
    return it == held.end() ? std::nullopt : std::optional(it->second);
  }
  std::optional<std::string> UserName(unsigned uid) override {
    auto it = user_names.find(uid);
    return it == user_names.end() ? std::nullopt : std::optional(it->second);
  }

  // Facts that stand in place of what the fake disk says.
  std::map<std::string, FileFacts> facts;
  std::set<std::string> directories = {"."};
  std::map<std::string, std::string> links;  // a link and what it names
  std::set<std::string> unreadable, unwritable;
  unsigned user_group = 100;
  unsigned user_id = 1000;  // the owner of every file the facts do not give
  std::map<unsigned, std::string> user_names = {{0, "root"}, {1000, "bbs"}};
  std::string current_directory = "/srv/flanbash";
  std::map<std::string, LockHolder> held;  // lock files another process holds
  std::map<std::string, long long> modified;  // when a file last changed (else 0)

 private:
  FakeFiles& disk_;
};

}  // namespace flan::testing
