// A Files that passes every verb on to the Files it wraps, unchanged, so
// that a Files adding one thing to another (the door's files flush the
// screens before a lock wait) overrides that verb alone and inherits the
// rest. A verb added to Files gets its forwarding line here, once, and
// every wrapper has it.
//
// FileView (file_view.h) stays apart from Files, and so from this wrapper:
// its looks by path (Look, Names, MayUse, HeldBy) are flaninst --check's,
// which changes nothing, and the door never needs one. The door decides on
// what it opened, never on a look before the open: a name looked at and
// then opened may be another file by then (the group may write in the game
// directory), so a Files verb checks the descriptor it opened, and a write
// into a directory a setting names learns its PlaceFacts through the
// directory it opened (ReplaceUnflushedIfAdmitted). A Look among the door's
// verbs would invite the other order.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "env/env.h"

namespace flan {

class FilesWrapper : public Files {
 public:
  explicit FilesWrapper(Files& target) : target_(target) {}
  FilesWrapper(const FilesWrapper&) = delete;
  FilesWrapper& operator=(const FilesWrapper&) = delete;

  // The Files every verb goes on to.
  Files& target() { return target_; }

  std::optional<std::string> Read(const std::string& path, Links links = Links::kRefuse) override {
    return target_.Read(path, links);
  }
  std::optional<FileEnd> ReadEnd(const std::string& path, long long max_bytes) override {
    return target_.ReadEnd(path, max_bytes);
  }
  std::optional<std::vector<std::string>> ReadLines(const std::string& path, Links links,
                                                    LineBounds bounds) override {
    return target_.ReadLines(path, links, bounds);
  }
  void Append(const std::string& path, std::string_view bytes) override { target_.Append(path, bytes); }
  void Replace(const std::string& path, std::string_view bytes) override { target_.Replace(path, bytes); }
  std::optional<PrivateFile> ReadPrivate(const std::string& path) override { return target_.ReadPrivate(path); }
  void ReplacePrivate(const std::string& path, std::string_view bytes) override {
    target_.ReplacePrivate(path, bytes);
  }
  void ReplaceSettings(const std::string& path, std::string_view bytes) override {
    target_.ReplaceSettings(path, bytes);
  }
  bool GiveToUser(const std::string& path, unsigned uid) override { return target_.GiveToUser(path, uid); }
  bool ReplaceUnflushedIfAdmitted(const std::string& path, std::string_view bytes,
                                  const std::function<bool(const PlaceFacts&)>& admit) override {
    return target_.ReplaceUnflushedIfAdmitted(path, bytes, admit);
  }
  void ReplaceUnflushed(const std::string& path, std::string_view bytes) override {
    target_.ReplaceUnflushed(path, bytes);
  }
  void FlushDirectory(const std::string& path) override { target_.FlushDirectory(path); }
  void RemoveTemporaries(const std::string& path) override { target_.RemoveTemporaries(path); }
  void Remove(const std::string& path) override { target_.Remove(path); }
  std::unique_ptr<FileLock> Lock(const std::string& path) override { return target_.Lock(path); }
  std::unique_ptr<FileLock> TryLock(const std::string& path) override { return target_.TryLock(path); }
  std::unique_ptr<FileLock> TryHold(const std::string& path, std::string_view note) override {
    return target_.TryHold(path, note);
  }
  std::optional<std::string> HeldNote(const std::string& path) override { return target_.HeldNote(path); }
  std::unique_ptr<FileLock> TryHoldPlace(const std::string& path, long long first, int count) override {
    return target_.TryHoldPlace(path, first, count);
  }
  int HeldPlaces(const std::string& path, long long first, int count) override {
    return target_.HeldPlaces(path, first, count);
  }
  std::string Resolve(const std::string& path) override { return target_.Resolve(path); }

 private:
  Files& target_;
};

}  // namespace flan
