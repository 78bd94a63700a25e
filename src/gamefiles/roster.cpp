#include "gamefiles/roster.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "door/base/door_error.h"
#include "door/base/items.h"
#include "door/base/text.h"
#include "env/env.h"
#include "gamefiles/names.h"
#include "gamefiles/roster_lock.h"
#include "gamefiles/standing.h"
#include "gamefiles/steps.h"

namespace flan {

namespace {

// A trap target names a slot, or 0 for none.
bool TrapTargetOk(double target) { return target >= 0 && target <= kRosterSlots; }

std::string StorableName(const std::string& name) {
  std::string out = QuotesAsApostrophes(name);
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

// Takes `rows` as the roster's rows and as the copies that the next save
// measures this call's changes from.
void KeepAsLoaded(const RosterRows& rows, PlayerRoster& roster) {
  for (int n = 1; n <= kRosterSlots; ++n) {
    roster.rows[n] = rows[n];
    roster.PointsAtLoad[n] = rows[n].PlayerPoints;
    roster.AdjustmentAtLoad[n] = rows[n].PieAdjustment;
    roster.NameAtLoad[n] = rows[n].PlayerName;
  }
}

}  // namespace

PlayerRow& PlayerRoster::operator[](int slot) {
  if (!IsRosterSlot(slot)) Fail(kCannotContinue, kStepRosterSlot);
  return rows[slot];
}

const PlayerRow& PlayerRoster::operator[](int slot) const {
  if (!IsRosterSlot(slot)) Fail(kCannotContinue, kStepRosterSlot);
  return rows[slot];
}

RosterRows ParseRoster(std::string_view text, int step) {
  ItemReader reader(text, step);
  RosterRows rows{};
  for (int n = 1; n <= kRosterSlots; ++n) {
    PlayerRow& row = rows[n];
    row.PlayerName = reader.ReadText();
    row.PlayerPoints = reader.ReadWhole();
    row.PiesLeft = reader.ReadWhole();
    row.LastPlayDay = reader.ReadWhole();
    row.StealAttempted = reader.ReadWhole();
    row.PieAdjustment = reader.ReadWhole();
    row.TrapTarget = reader.ReadWhole();
    // The play steps index the roster with it.
    if (!TrapTargetOk(row.TrapTarget)) Fail(kBadData, step);
  }
  return rows;
}

std::string FormatRoster(const RosterRows& rows) {
  std::string out;
  for (int n = 1; n <= kRosterSlots; ++n) {
    const PlayerRow& r = rows[n];
    out += '"' + StorableName(r.PlayerName) + "\"," + WholeNumberText(r.PlayerPoints) + ',' + WholeNumberText(r.PiesLeft) +
           ',' + WholeNumberText(r.LastPlayDay) + ',' + WholeNumberText(r.StealAttempted) + ',' +
           WholeNumberText(r.PieAdjustment) + ',' + WholeNumberText(TrapTargetOk(r.TrapTarget) ? r.TrapTarget : 0) + "\r\n";
  }
  return out;
}

std::string EmptyRosterText() { return FormatRoster(RosterRows{}); }

LoadResult ApplyLoadedRoster(const RosterRows& rows, int today, std::string_view caller_name, PlayerRoster& roster) {
  LoadResult found;
  KeepAsLoaded(rows, roster);
  for (int n = 1; n <= kRosterSlots; ++n) {
    const PlayerRow& row = rows[n];
    if (SameName(row.PlayerName, caller_name)) found.caller_slot = n;
    if (row.PlayerName.empty()) {
      if (found.free_slot == 0) found.free_slot = n;
    } else {
      ++found.active_players;
    }
  }
  found.winner_slot = WinnerSlot(rows);
  found.game_won = found.winner_slot > 0;
  if (found.caller_slot > 0) {
    found.pies_in_hand = PiesOnCalling(rows[found.caller_slot], today);
  }
  return found;
}

double PiesOnCalling(const PlayerRow& row, int today) {
  return row.LastPlayDay != today ? kDailyPies + row.PieAdjustment : row.PiesLeft;
}

std::optional<RosterRows> ReadRosterRows(Files& files) {
  std::optional<std::string> text =
      GuardFileErrors(kStepRosterRead, false, [&] { return files.Read(kRosterFile); });
  if (!text) return std::nullopt;
  return ParseRoster(*text, kStepRosterParse);
}

LoadResult LoadRoster(Files& files, int today, std::string_view caller_name, PlayerRoster& roster) {
  auto read = [&] { return GuardFileErrors(kStepRosterRead, false, [&] { return files.Read(kRosterFile); }); };
  // The numbers read before and after the roster: when a writer changed
  // them in between, both are read again under the writers' lock
  // (roster_lock.h tells why that is enough).
  const RosterIdentity before = ReadRosterIdentity(files);
  std::optional<std::string> text = read();
  RosterIdentity identity;
  if (text) identity = ReadRosterIdentity(files);
  if (!text || identity != before) {
    // Two lines may start a new game at once; under the lock only the
    // first writes the empty roster, so neither wipes the other's save.
    RosterLock lock(files);
    text = lock.ReadRosterText(kStepRosterRead);
    if (!text) {
      lock.NewGameNumber();
      text = EmptyRosterText();
      lock.CreateRoster(*text);
    }
    identity = lock.ReadNumbers();
  }
  RosterRows rows = ParseRoster(*text, kStepRosterParse);
  LoadResult found = ApplyLoadedRoster(rows, today, caller_name, roster);
  roster.IdentityAtLoad = identity;
  return found;
}

SaveResult MergeRoster(const RosterRows& file, PlayerRoster& roster, int caller_slot, double pies_in_hand) {
  return MergeRoster(file, roster.IdentityAtLoad, roster, caller_slot, pies_in_hand);
}

SaveResult MergeRoster(const RosterRows& file, const RosterIdentity& file_identity, PlayerRoster& roster,
                       int caller_slot, double pies_in_hand) {
  SaveResult result;
  for (int n = 1; n <= kRosterSlots; ++n)
    result.freed[n] = !roster.NameAtLoad[n].empty() && file_identity.slot[n] != roster.IdentityAtLoad.slot[n];
  // The caller's slot of the load, unless the sysop has freed it since.
  const int loaded_slot = IsRosterSlot(caller_slot) && !result.freed[caller_slot] ? caller_slot : 0;
  RosterRows merged = file;
  std::array<double, kRosterSlots + 1> points_change{}, adjustment_change{};
  for (int n = 1; n <= kRosterSlots; ++n) {
    // A removed player's row is the sysop's now, and a newcomer's perhaps.
    if (result.freed[n]) continue;
    points_change[n] = roster.rows[n].PlayerPoints - roster.PointsAtLoad[n];
    adjustment_change[n] = roster.rows[n].PieAdjustment - roster.AdjustmentAtLoad[n];
    merged[n].PlayerPoints += points_change[n];
    merged[n].PieAdjustment += adjustment_change[n];
  }

  result.caller_slot_before = IsRosterSlot(caller_slot) ? caller_slot : 0;
  result.moved = loaded_slot != result.caller_slot_before;
  if (loaded_slot > 0) {
    const PlayerRow mine = roster.rows[loaded_slot];
    int slot = loaded_slot;
    const bool newcomer = roster.NameAtLoad[loaded_slot].empty() && !mine.PlayerName.empty();
    bool stored_before = false;
    if (newcomer && SameName(file[loaded_slot].PlayerName, mine.PlayerName)) {
      // The same caller joined into this slot on another line and saved
      // first: that row already holds the joining points, and the history
      // file is the caller's own since.
      merged[loaded_slot].PlayerPoints -= kNewcomerPoints;
      stored_before = true;
    }
    if (!file[loaded_slot].PlayerName.empty() && !SameName(file[loaded_slot].PlayerName, mine.PlayerName)) {
      // Another line's newcomer took this slot first. Their row stays as
      // the file holds it; the caller moves to the lowest slot free now,
      // taking along what this call changed in the caller's row.
      merged[loaded_slot] = file[loaded_slot];
      result.row_kept_from_file = loaded_slot;
      slot = 0;
      for (int n = 1; n <= kRosterSlots && slot == 0; ++n)
        if (file[n].PlayerName.empty()) slot = n;
      if (slot > 0) {
        merged[slot].PlayerPoints += points_change[loaded_slot];
        merged[slot].PieAdjustment += adjustment_change[loaded_slot];
      }
    }
    if (slot > 0) {
      PlayerRow& row = merged[slot];
      row.PlayerName = mine.PlayerName;
      row.LastPlayDay = mine.LastPlayDay;
      row.StealAttempted = mine.StealAttempted;
      row.TrapTarget = mine.TrapTarget == loaded_slot ? slot : mine.TrapTarget;
      // A trap at a player who is no longer there would catch whoever
      // took the slot since.
      const int target = static_cast<int>(mine.TrapTarget);
      if (IsRosterSlot(target) && result.freed[target]) row.TrapTarget = 0;
      row.PiesLeft = pies_in_hand;
    }
    result.caller_slot = slot;
    result.moved = slot != loaded_slot;
    if (newcomer && !stored_before && slot > 0) result.joined_slot = slot;
  }

  KeepAsLoaded(merged, roster);
  roster.IdentityAtLoad = file_identity;
  return result;
}

SaveResult SaveRoster(Files& files, PlayerRoster& roster, int caller_slot, double pies_in_hand) {
  PlayerRoster next = roster;
  RosterLock lock(files);
  std::optional<std::string> text = lock.ReadRosterText(kStepRosterReread);
  // The sysop removed the file during this call to start a new game: this
  // call's rows belong to the old game and are not written into the new one.
  const CallNotSaved ended{{kFileNotFound, kStepRosterReread}, CallNotSaved::Why::kGameEnded};
  if (!text) throw ended;
  const RosterIdentity identity = lock.ReadNumbers();
  // The same once another game has started since, and for a caller whom
  // the sysop took off the roster during the call.
  if (identity.game != roster.IdentityAtLoad.game) throw ended;
  if (IsRosterSlot(caller_slot) && !roster.NameAtLoad[caller_slot].empty() &&
      identity.slot[caller_slot] != roster.IdentityAtLoad.slot[caller_slot])
    throw CallNotSaved{{kFileNotFound, kStepRosterRemoved}, CallNotSaved::Why::kPlayerRemoved};
  RosterRows file = ParseRoster(*text, kStepRosterMergeParse);
  // Merge into a copy so that a failed write leaves this call's rows as
  // they were before the save.
  const SaveResult result = MergeRoster(file, identity, next, caller_slot, pies_in_hand);
  // Remarks and thefts written to the slot's last player are not the
  // newcomer's to read.
  if (result.joined_slot > 0) lock.RemoveHistory(result.joined_slot, kStepHistoryOfNewcomer);
  lock.WriteRoster(FormatRoster(next.rows), kStepRosterWrite);
  // The next line's save reads the new file already; the flush that makes
  // the rename last through a crash of the system needs no lock, and the
  // save is done only after it.
  lock.Finish();
  roster = next;
  return result;
}

}  // namespace flan
