#include "gamefiles/roster_lock.h"

#include "gamefiles/history.h"
#include "gamefiles/steps.h"

namespace flan {

RosterLock::RosterLock(Files& files, const std::function<void()>& on_wait) : files_(files) {
  if (on_wait) {
    lock_ = GuardFileErrors(kStepRosterLock, true, [&] { return files_.TryLock(kRosterLockFile); });
    if (lock_) return;
    on_wait();
  }
  lock_ = TakeLock(files_, kRosterLockFile, kStepRosterLock, kStepRosterLockWait);
}

RosterLock::~RosterLock() = default;

std::optional<std::string> RosterLock::ReadRosterText(int step) {
  return GuardFileErrors(step, false, [&] { return files_.Read(kRosterFile); });
}

RosterIdentity RosterLock::ReadNumbers() { return ReadRosterIdentity(files_); }

void RosterLock::WriteRows(const RosterRows& rows, int step) {
  const std::string text = FormatRoster(rows);
  GuardFileErrors(step, true, [&] {
    // Every writer holds this lock, so a temporary file found now belongs
    // to a writer killed before its rename.
    files_.RemoveTemporaries(kRosterFile);
    files_.ReplaceUnflushed(kRosterFile, text);
  });
  unflushed_step_ = step;
}

void RosterLock::RemoveRoster(int step) {
  GuardFileErrors(step, true, [&] {
    files_.RemoveTemporaries(kRosterFile);
    files_.Remove(kRosterFile);
  });
}

void RosterLock::CreateEmptyRoster() {
  GuardFileErrors(kStepRosterCreate, true, [&] {
    files_.RemoveTemporaries(kRosterFile);
    files_.Replace(kRosterFile, EmptyRosterText());
  });
  // The flush of the directory took an unflushed rename along.
  unflushed_step_.reset();
}

RosterIdentity RosterLock::StoreNumbers(const RosterIdentity& identity) {
  GuardFileErrors(kStepIdentityWrite, true, [&] {
    files_.RemoveTemporaries(kRosterIdentityFile);
    files_.Replace(kRosterIdentityFile, FormatRosterIdentity(identity));
  });
  unflushed_step_.reset();
  return identity;
}

void RosterLock::MarkRemovals(const std::vector<int>& slots) {
  RosterIdentity identity = ReadNumbers();
  for (int slot : slots) {
    if (!IsRosterSlot(slot)) Fail(kCannotContinue, kStepRosterSlot);
    identity.removing[slot] = true;
  }
  // Flushed like any write of the numbers: the mark must be on the disk
  // before the rows it announces.
  StoreNumbers(identity);
}

RosterIdentity RosterLock::NewGameNumber() {
  RosterIdentity identity = ReadNumbers();
  identity.game = NextIdentityNumber(identity.game);
  // No call of the ended game saves any more: its removals are moot.
  identity.removing = {};
  return StoreNumbers(identity);
}

RosterIdentity RosterLock::NewSlotNumbers(const std::vector<int>& slots) {
  RosterIdentity identity = ReadNumbers();
  for (int slot : slots) {
    if (!IsRosterSlot(slot)) Fail(kCannotContinue, kStepRosterSlot);
    identity.slot[slot] = NextIdentityNumber(identity.slot[slot]);
    identity.removing[slot] = false;
  }
  return StoreNumbers(identity);
}

bool RosterLock::RemoveHistory(int slot, int step) {
  if (!IsRosterSlot(slot)) Fail(kCannotContinue, kStepHistorySlot);
  auto history = TakeLock(files_, HistoryLockName(slot), kStepHistoryLock, kStepHistoryLockWait);
  const std::string path = HistoryFileName(slot);
  return GuardFileErrors(step, true, [&] {
    // Whether the file is there, reading none of it; one the reader refuses
    // (a FIFO, a link) is there too, and goes like any other.
    bool there = true;
    try {
      there = files_.ReadEnd(path, 0).has_value();
    } catch (const FileError&) {
    }
    files_.RemoveTemporaries(path);
    files_.Remove(path);
    return there;
  });
}

void RosterLock::ReplaceSysopFile(const std::string& path, std::string_view text) {
  files_.RemoveTemporaries(path);
  files_.Replace(path, text);
}

void RosterLock::Finish() {
  lock_.reset();
  if (!unflushed_step_) return;
  const int step = *unflushed_step_;
  unflushed_step_.reset();
  GuardFileErrors(step, true, [&] { files_.FlushDirectory(kRosterFile); });
}

}  // namespace flan
