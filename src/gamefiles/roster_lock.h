// The one way players.txt and players.id change. Every writer of them holds
// the roster lock "players.lck" for its whole change: the call's save, a
// call that finds no roster and so starts a game, and the sysop's new game
// and removals (gamefiles/sysop_changes.h), which flaninst only asks for.
// Each goes through the same steps, in this order:
//
//   1. Take the lock (waiting at most kLockWaitSeconds for another writer).
//   2. Read players.txt and players.id again. The change starts from what
//      the last writer left, never from what was read before the lock: a
//      call's load, the sysop's question.
//   3. Change players.txt: the merged rows, rows emptied, or the file gone.
//      A removal first marks its slots in players.id as being removed,
//      numbers unchanged, so that a run stopped before step 4 leaves a
//      sign that the new numbers are still due.
//      A newcomer's slot first loses what its history file held for the
//      slot's last player (under the file's own lock): no call can have
//      read the row that names the newcomer yet, so nothing written for the
//      newcomer can go with it.
//   4. Then change the numbers of players.id: a new game's number, a
//      removed player's slot's number.
//   5. Then the other history files, each under its own lock.
//
// Why in this order. A call loads the roster without the lock: it reads the
// numbers, the rows and the numbers again, and takes the rows as the
// numbers' only when those stayed the same (roster.cpp). What it can see
// between two writes must therefore never mislead it. Rows changed before
// the numbers can show a slot free, or no roster at all, beside the old
// numbers: harmless, the slot looks free and a missing roster sends the
// load to wait for the lock. The old rows beside new numbers would not be:
// a removed player's row would pass for the slot's player under the new
// number, and be saved back. A call that starts a game itself is the one
// writer with no old rows to take away: the roster is already missing, so
// the new game's number comes first and the empty rows after it, and no
// load reads the new rows with the old game's number. The history files
// come last because a call appends only while the numbers it loaded are
// still those of players.id (history.h): once the numbers have changed,
// nothing more lands in a removed player's file, and removing it then
// leaves it gone.
//
// A writer killed between two steps leaves what the steps before it wrote;
// each step is one atomic replace or removal, and the next writer carries
// on from there (a removal run again finishes, sysop_changes.h).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "env/env.h"
#include "gamefiles/roster.h"
#include "gamefiles/roster_identity.h"

namespace flan {

class RosterLock {
 public:
  // Step 1. `on_wait`, when given, is called once before a wait for another
  // holder, so that flaninst can say what it waits for. Errors go to the
  // error trap: step 204, and 55 at step 250 for a lock held past the wait.
  explicit RosterLock(Files& files, const std::function<void()>& on_wait = {});
  RosterLock(const RosterLock&) = delete;
  RosterLock& operator=(const RosterLock&) = delete;
  ~RosterLock();

  // Step 2: players.txt as the last writer left it, nullopt when there is
  // none (read errors at `step`), and the numbers (steps 253, 254).
  std::optional<std::string> ReadRosterText(int step);
  RosterIdentity ReadNumbers();

  // Step 3. WriteRows replaces the roster (errors at `step`); the rename is
  // on the disk for every reader at once, and lasts through a crash of the
  // system once Finish has flushed the directory. RemoveRoster removes it
  // (errors at `step`). CreateEmptyRoster writes a new game's empty roster
  // (step 203), after NewGameNumber.
  void WriteRows(const RosterRows& rows, int step);
  void RemoveRoster(int step);
  void CreateEmptyRoster();

  // Before step 3 of a removal: `slots` (each 1..20) marked as being
  // removed, their numbers as they are (step 255).
  void MarkRemovals(const std::vector<int>& slots);

  // Step 4: the next game's number, or new numbers for `slots` (each 1..20)
  // in one write, which ends their marks (a new game ends every mark); the
  // numbers as written (step 255).
  RosterIdentity NewGameNumber();
  RosterIdentity NewSlotNumbers(const std::vector<int>& slots);

  // Step 5: removes the slot's history file under its own lock (errors at
  // `step`, the lock's at 210 and 251). Returns whether there was one.
  bool RemoveHistory(int slot, int step);

  // A file of the sysop's (flan.cfg, kolor.txt, hiscores.txt), replaced
  // whole. Every writer of them holds this lock, so a half-written file
  // that a killed flaninst left is removed first without taking another's
  // from under it. File errors pass as FileError, for flaninst to name.
  void ReplaceSysopFile(const std::string& path, std::string_view text);

  // Lets go of the lock, then flushes the directory of rows WriteRows left
  // unflushed: the next writer need not wait for the disk. Errors at the
  // step WriteRows was given.
  void Finish();

 private:
  RosterIdentity StoreNumbers(const RosterIdentity& identity);

  Files& files_;
  std::unique_ptr<FileLock> lock_;
  std::optional<int> unflushed_step_;
};

}  // namespace flan
