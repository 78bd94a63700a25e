/*
 * Turns what may be a passing state into a verdict: room on a file system is judged at one look,
 * locks and half-written files at two. The caller gathers the held locks and the leftovers at its
 * own first look and hands them to LookAgain, which settles what it can at once, waits a single
 * time, and asks the same FileView again about the rest. Verdicts go to the Report as notes or
 * faults, and LookAgain also returns how many faults it found.
 */
#include "tools/check_looks.h"

#include "door/base/door_error.h"
#include "door/base/error_texts.h"
#include "env/env.h"

namespace flan::tools {

namespace {

// The shift rounds down to whole MiB: 1,572,864 bytes (1.5 MiB) shows as "1 MiB", and anything
// under 1,048,576 bytes as "0 MiB".
std::string Mib(long long bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// A pid of 0 or less means a holder without a known process, so LookAgain then words its advice
// without a kill command.
std::string HolderWords(const LockHolder& holder) {
  return holder.pid > 0 ? "process " + std::to_string(holder.pid) + (holder.program.empty() ? "" : " (" + holder.program + ")")
                        : "a process the system does not name (on another host, perhaps)";
}

}  // namespace

void CheckRoom(Report& report, FileView& view, const std::string& subject, const std::string& dir,
               const std::string& shown) {
  const std::optional<FreeRoom> room = view.Room(dir);
  // Where the room cannot be told, the subject gets no line at all, neither good nor bad.
  if (!room) return;
  const std::string free_words =
      Mib(room->bytes) + (room->files < 0 ? "" : " and " + std::to_string(room->files) + " new files") +
      " free on its file system";
  // Both limits are inclusive. A negative file count means the file system gives none, so the
  // bytes alone decide.
  if (room->bytes >= kLeastRoomBytes && (room->files < 0 || room->files >= kLeastRoomFiles)) {
    report.Ok(subject, free_words);
    return;
  }
  report.Fix(subject,
             "only " + free_words + " (a game wants " + Mib(kLeastRoomBytes) + " and " + std::to_string(kLeastRoomFiles) +
                 " files): once it is full every call ends at its save with " + ErrorWords(kDiskFull) +
                 ", and flan.err cannot take the failure",
             "make room on that file system (df -h " + shown + " and df -i " + shown + " show it)");
}

int LookAgain(Report& report, FileView& view, const std::vector<HeldLock>& locks, const std::vector<Leftover>& leftovers) {
  // The first look's verdict on each leftover: a lock held, or a file a
  // moment old, is a save writing it now.
  std::vector<const Leftover*> suspects;
  const long long now = view.Now();
  for (const Leftover& left : leftovers) {
    // The age is negative when the file's time lies ahead of this clock; it then counts as young
    // and is shown as 0 seconds.
    const long long age = now - view.Look(left.path).modified;
    if (view.HeldBy(left.lock)) {
      report.Note(left.shown, "a save is writing " + left.file + " now (its lock " + left.lock + " is held): no leftover");
    } else if (age < kYoungFileSeconds) {
      report.Note(left.shown, "a save is writing " + left.file + " now (the file is " + std::to_string(std::max(0LL, age)) +
                                  " seconds old): no leftover");
    } else {
      suspects.push_back(&left);
    }
  }
  // Without this return every check would sit through the pause, even with nothing left to look at
  // again.
  if (locks.empty() && suspects.empty()) return 0;
  view.Pause(kSecondLookSeconds);
  const std::string later = std::to_string(static_cast<int>(kSecondLookSeconds)) + " seconds later";
  int faults = 0;
  for (const HeldLock& lock : locks) {
    const std::optional<LockHolder> now_held = view.HeldBy(lock.path);
    // Another pid means the lock changed hands between the looks, which is ordinary traffic and no
    // stuck holder.
    if (!now_held || now_held->pid != lock.holder.pid) {
      report.Note(lock.shown, "held by " + HolderWords(lock.holder) + " at the first look and no more " + later +
                                  ": a save holds it for a moment");
      continue;
    }
    ++faults;
    const std::string seconds = std::to_string(static_cast<int>(kLockWaitSeconds));
    report.Fix(lock.shown,
               "held now by " + HolderWords(lock.holder) + ", and still " + later +
                   ": a save holds it for a moment, but while it stays held every call that needs it waits " + seconds +
                   " seconds and ends with " + FailureWords({kFileAlreadyOpen, lock.wait_step}),
               lock.holder.pid > 0 ? "run the check again in a minute; if it is still held, that process is stuck: end it "
                                     "(kill " + std::to_string(lock.holder.pid) + ")"
                                   : "run the check again in a minute; if it is still held, find the holder on each host "
                                     "that shares the game directory (lslocks) and end it");
  }
  for (const Leftover* left : suspects) {
    // Absence is tested first, since a finished save may have removed its file while another save
    // already holds the same lock.
    if (view.Look(left->path).kind == FileKind::kMissing) {
      report.Note(left->shown, "gone " + later + ": a save was writing " + left->file);
    } else if (view.HeldBy(left->lock)) {
      report.Note(left->shown, "a save is writing " + left->file + " now (its lock " + left->lock + " is held " + later +
                                   "): no leftover");
    } else {
      ++faults;
      report.Fix(left->shown,
                 "left half-written by a program killed while it rewrote " + left->file + " (still there " + later +
                     ", with its lock " + left->lock + " free)",
                 "remove it if it is still there in a minute (the next rewrite of " + left->file + " removes it too)");
    }
  }
  return faults;
}

}  // namespace flan::tools
