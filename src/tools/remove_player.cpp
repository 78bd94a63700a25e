#include "tools/remove_player.h"

#include <algorithm>
#include <memory>
#include <ostream>

#include "env/env.h"
#include "gamefiles/history.h"
#include "gamefiles/roster.h"
#include "gamefiles/roster_identity.h"

namespace flan::tools {

namespace {

std::string Letter(int slot) { return std::string(1, SlotLetter(slot)); }

std::string Whole(double value) { return std::to_string(static_cast<long long>(value)); }

// The roster as the door reads it, nullopt when there is none.
std::optional<RosterRows> ReadRows(Files& files) {
  std::optional<std::string> text = files.Read(files.Resolve(kRosterFile));
  if (!text) return std::nullopt;
  return ParseRoster(*text, 0);
}

int TrapsAt(const RosterRows& rows, int slot) {
  int traps = 0;
  for (int n = 1; n <= kRosterSlots; ++n) traps += rows[n].TrapTarget == slot;
  return traps;
}

// Whether the file is there, reading none of it; one the reader refuses (a
// FIFO, a link) is there too, and Remove takes it away like any other.
bool HasFile(Files& files, const std::string& path) {
  try {
    return files.ReadEnd(path, 0).has_value();
  } catch (const FileError&) {
    return true;
  }
}

}  // namespace

std::optional<int> SlotOfLetter(const std::string& letter) {
  if (letter.size() != 1 || flan::SlotOfLetter(letter[0]) == 0) return std::nullopt;
  return flan::SlotOfLetter(letter[0]);
}

int RemovePlayers(const std::vector<int>& slots, ToolStreams io, Files& files,
                  const std::function<bool(const std::string& question)>& confirm) {
  std::optional<RosterRows> rows = ReadRows(files);
  if (!rows) {
    io.err << "flaninst: there is no " << kRosterFile << ": nobody plays, nobody to remove.\nNothing was written.\n";
    return kBadUsage;
  }
  std::string question = "Remove ";
  for (size_t i = 0; i < slots.size(); ++i) {
    const int s = slots[i];
    const PlayerRow& row = (*rows)[s];
    if (row.PlayerName.empty()) {
      io.err << "flaninst: slot " << Letter(s) << " is free: nobody to remove (flaninst --show lists the players)."
             << "\nNothing was written.\n";
      return kBadUsage;
    }
    question += (i == 0 ? "" : i + 1 == slots.size() ? " and " : ", ") + row.PlayerName + " (slot " + Letter(s) +
                ", " + Whole(row.PlayerPoints) + " points)";
  }
  question += " from the game, with their history files and the traps set for them?";
  if (!confirm(question)) {
    io.out << "Nothing was changed.\n";
    return kNotDone;
  }

  std::unique_ptr<FileLock> lock = files.TryLock(kRosterLockFile);
  if (!lock) {
    io.out << "Waiting for calls that are saving the roster (" << kRosterLockFile << ")...\n" << std::flush;
    lock = files.Lock(kRosterLockFile);
  }
  // Under the lock: the rows as the last save left them.
  std::optional<RosterRows> now = ReadRows(files);
  for (int s : slots) {
    if (!now || (*now)[s].PlayerName != (*rows)[s].PlayerName) {
      io.err << "flaninst: slot " << Letter(s) << " changed while you were asked (a call saved meanwhile);"
             << " look at flaninst --show and ask again.\nNothing was changed.\n";
      return kNotDone;
    }
  }
  RosterRows next = *now;
  std::vector<int> traps(slots.size());
  for (size_t i = 0; i < slots.size(); ++i) {
    traps[i] = TrapsAt(next, slots[i]);
    next[slots[i]] = PlayerRow{};
  }
  for (int n = 1; n <= kRosterSlots; ++n)
    if (std::find(slots.begin(), slots.end(), static_cast<int>(next[n].TrapTarget)) != slots.end())
      next[n].TrapTarget = 0;
  const std::string path = files.Resolve(kRosterFile);
  files.RemoveTemporaries(path);
  files.Replace(path, FormatRoster(next));
  // The slots' new numbers only after the rows are gone: a call that read
  // the old rows with the new numbers could write a removed row back.
  for (int s : slots) FreeSlotIdentity(files, s);
  for (size_t i = 0; i < slots.size(); ++i) {
    const int s = slots[i];
    bool had_history = true;
    {
      // After the new number: an entry appended before it goes with the
      // file, one after it is never written.
      auto history = files.Lock(HistoryLockName(s));
      had_history = HasFile(files, HistoryFileName(s));
      files.Remove(HistoryFileName(s));
    }
    const std::string trap_words = std::to_string(traps[i]) + (traps[i] == 1 ? " trap" : " traps") + " set for them";
    io.out << "Removed " << (*now)[s].PlayerName << " from slot " << Letter(s)
           << (had_history ? ", the history file " + HistoryFileName(s) + " and " + trap_words
                           : " and " + trap_words + " (there was no history file)")
           << ". A call of theirs still running saves nothing.\n";
  }
  return kDone;
}

}  // namespace flan::tools
