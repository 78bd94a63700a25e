/*
 * Turns a row of the lock table into the file name it stands for, and a file name back into its
 * row. Everything goes through LockFileName, so the name a lock is taken under and the name it is
 * looked up by cannot differ.
 */
#include "gamefiles/lock_files.h"

#include "gamefiles/slots.h"

namespace flan {

std::string LockFileName(const LockFile& lock, int slot) {
  if (!lock.per_slot) return lock.name;
  return lock.name + std::to_string(slot) + ".LCK";
}

std::string HistoryLockName(int slot) { return LockFileName(kLockOfHistory, slot); }
std::string CallHoldName(int slot) { return LockFileName(kHoldOfCall, slot); }

std::vector<std::string> NodeLockFileNames(LockKind kind) {
  std::vector<std::string> names;
  for (const LockFile* lock : kLockFiles) {
    if (lock->kind != kind || !lock->every_node) continue;
    if (!lock->per_slot) names.push_back(lock->name);
    // The per_slot test in the loop's condition keeps a plain row from running it.
    for (int slot = 1; lock->per_slot && slot <= kRosterSlots; ++slot) names.push_back(LockFileName(*lock, slot));
  }
  return names;
}

const LockFile* LockFileOf(std::string_view name) {
  for (const LockFile* lock : kLockFiles) {
    if (!lock->per_slot && name == lock->name) return lock;
    // Whole built names are compared, so "FLAN01.LCK" matches no row.
    for (int slot = 1; lock->per_slot && slot <= kRosterSlots; ++slot)
      if (name == LockFileName(*lock, slot)) return lock;
  }
  return nullptr;
}

std::unique_ptr<FileLock> TakeLock(Files& files, const LockFile& lock, int slot) {
  return TakeLock(files, LockFileName(lock, slot), lock.step, lock.wait_step);
}

}  // namespace flan
