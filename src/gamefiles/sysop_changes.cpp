#include "gamefiles/sysop_changes.h"

#include <algorithm>

#include "env/env.h"
#include "gamefiles/hall_of_fame.h"
#include "gamefiles/names.h"
#include "gamefiles/roster_lock.h"
#include "gamefiles/steps.h"

namespace flan {

namespace {

void RemoveEveryHistory(RosterLock& lock) {
  for (int slot = 1; slot <= kRosterSlots; ++slot) lock.RemoveHistory(slot, kStepHistoryRemove);
}

}  // namespace

NewGameDone StartNewGame(Files& files, const NewGameRequest& request, const std::function<void()>& on_wait) {
  NewGameDone done;
  RosterLock lock(files, on_wait);
  // Every call's save either came before the lock, and is in the rows
  // recorded here, or comes after it and finds no roster: it then saves
  // nothing, and the next call starts the new game.
  const std::optional<std::string> text = lock.ReadRosterText(kStepRosterReread);
  std::optional<RosterRows> rows;
  if (text) rows = ParseRoster(*text, kStepRosterMergeParse);
  done.had_roster = rows.has_value();
  done.won = rows && WinnerSlot(*rows) > 0;
  if (request.only_if_won && !done.won) return done;
  if (rows) {
    // The hall of fame before the roster goes: a run killed between the two
    // then leaves the master recorded and the game running, and a second
    // run records it again rather than losing it.
    if (std::optional<GameMaster> master = MasterOf(*rows)) {
      const std::string path = SysopFilePath(files, kHallOfFameFile);
      const std::optional<std::string> fame =
          GuardFileErrors(kStepFameWrite, false, [&] { return files.Read(path); });
      GuardFileErrors(kStepFameWrite, true, [&] {
        lock.ReplaceSysopFile(path, HallOfFameWith(fame.value_or(""), master->name, request.date));
      });
      done.recorded = master;
    }
    lock.RemoveRoster(kStepRosterRemove);
    lock.NewGameNumber();
    done.started = true;
  }
  if (request.clear_history) {
    RemoveEveryHistory(lock);
    done.histories_cleared = true;
  }
  lock.Finish();
  return done;
}

void ClearHistories(Files& files, const std::function<void()>& on_wait) {
  RosterLock lock(files, on_wait);
  RemoveEveryHistory(lock);
}

RemovalDone RemovePlayers(Files& files, const std::vector<Removal>& removals, const std::function<void()>& on_wait) {
  RemovalDone done;
  std::vector<int> slots;
  for (const Removal& r : removals) {
    if (!IsRosterSlot(r.slot)) Fail(kCannotContinue, kStepRosterSlot);
    if (std::find(slots.begin(), slots.end(), r.slot) == slots.end()) slots.push_back(r.slot);
  }
  RosterLock lock(files, on_wait);
  const std::optional<std::string> text = lock.ReadRosterText(kStepRosterReread);
  if (!text) {
    done.no_roster = true;
    return done;
  }
  const RosterRows rows = ParseRoster(*text, kStepRosterMergeParse);
  // The rows as the last save left them must still be those the sysop was
  // asked about.
  for (const Removal& r : removals) {
    if (!SameName(rows[r.slot].PlayerName, r.name)) {
      done.changed_slot = r.slot;
      return done;
    }
  }
  RosterRows next = rows;
  for (int slot : slots) {
    RemovedSlot removed{slot, rows[slot].PlayerName};
    for (int n = 1; n <= kRosterSlots; ++n) removed.traps += rows[n].TrapTarget == slot;
    done.removed.push_back(removed);
    next[slot] = PlayerRow{};
  }
  // A trap at a removed player would catch whoever takes the slot next.
  for (int n = 1; n <= kRosterSlots; ++n)
    if (std::find(slots.begin(), slots.end(), static_cast<int>(next[n].TrapTarget)) != slots.end())
      next[n].TrapTarget = 0;
  // A slot whose removal is being finished may need no new rows: the first
  // run wrote them.
  if (next != rows) {
    lock.MarkRemovals(slots);
    lock.WriteRows(next, kStepRosterWrite);
  }
  lock.NewSlotNumbers(slots);
  for (RemovedSlot& removed : done.removed) removed.had_history = lock.RemoveHistory(removed.slot, kStepHistoryRemove);
  lock.Finish();
  return done;
}

}  // namespace flan
