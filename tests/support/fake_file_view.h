// A file-system view over the fake game directory: the files of FakeFiles
// are regular files of this user and this user's group (the game
// directory's, when its facts give it the set-group-ID bit), with the
// kinds, permissions and links a test gives on top.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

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
  std::optional<FreeRoom> Room(const std::string& dir) override {
    auto it = room.find(dir);
    if (it != room.end()) return it->second;
    return FreeRoom{1LL << 40, 1'000'000, dir == "." ? 1u : 2u};
  }
  std::optional<std::string> GroupName(unsigned gid) override {
    auto it = group_names.find(gid);
    return it == group_names.end() ? std::nullopt : std::optional(it->second);
  }
  std::optional<unsigned> GroupNamed(const std::string& name) override {
    for (const auto& [gid, group] : group_names)
      if (group == name) return gid;
    return std::nullopt;
  }
  bool InGroup(unsigned uid, unsigned gid) override {
    return (uid == user_id && gid == user_group) || members.count({uid, gid}) > 0;
  }
  long long Now() override { return now; }
  // Runs what another process does meanwhile, once.
  void Pause(double seconds) override {
    paused += seconds;
    now += static_cast<long long>(seconds);
    if (meanwhile) std::exchange(meanwhile, nullptr)();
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
  std::map<std::string, FreeRoom> room;       // else a terabyte, a million files
  std::map<unsigned, std::string> group_names;
  std::set<std::pair<unsigned, unsigned>> members;  // (uid, gid) beyond each user's own group
  long long now = 2'000'000'000;  // long after every file's last change
  double paused = 0;              // the seconds Pause waited
  std::function<void()> meanwhile;  // what changes during the next Pause

 private:
  FakeFiles& disk_;
};

}  // namespace flan::testing
