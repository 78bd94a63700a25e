/*
 * Frees roster slots for the sysop, including slots whose earlier removal stopped halfway.
 * RemovePlayers reads the roster, sorts the slots into players and leftovers, asks one question
 * about them all, and hands the list to flan::RemovePlayers, which makes the changes. The roster
 * can change while the question waits, so each Removal carries the name that was shown, and the
 * outcome is checked before anything is reported as done.
 */
#include "tools/remove_player.h"

#include <ostream>

#include "env/env.h"
#include "gamefiles/history.h"
#include "gamefiles/roster.h"
#include "gamefiles/roster_identity.h"
#include "gamefiles/sysop_changes.h"

namespace flan::tools {

namespace {

std::string Letter(int slot) { return std::string(1, SlotLetter(slot)); }

std::string Whole(double value) { return std::to_string(static_cast<long long>(value)); }

// "A", "A and B", "A, B and C".
std::string Listed(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
  return out;
}

std::string Traps(int traps) { return std::to_string(traps) + (traps == 1 ? " trap" : " traps") + " set for them"; }

// A free slot with nothing of a player left to free: no history file, no
// trap set for it, and no new number due from a removal that stopped after
// emptying the row.
bool NothingToFree(Files& files, const RosterRows& rows, const RosterIdentity& identity, int slot) {
  // A slot marked as being removed is never idle, even with an empty row: it still has to get its
  // new number.
  if (!rows[slot].PlayerName.empty() || identity.removing[slot]) return false;
  for (int n = 1; n <= kRosterSlots; ++n)
    if (rows[n].TrapTarget == slot) return false;
  // Asks for the end of the file with a length of 0, since only whether there is a result matters,
  // not the content.
  try {
    return !files.ReadEnd(HistoryFileName(slot), 0).has_value();
  } catch (const FileError&) {
    return false;  // something is there, of a kind the reader refuses: it goes
  }
}

}  // namespace

std::optional<int> SlotOfLetter(const std::string& letter) {
  // The qualified name reaches the function that takes a char; unqualified, the lookup would stop
  // at this one. It gives 0 for a character that is no slot letter, which becomes nullopt here.
  if (letter.size() != 1 || flan::SlotOfLetter(letter[0]) == 0) return std::nullopt;
  return flan::SlotOfLetter(letter[0]);
}

int RemovePlayers(const std::vector<int>& slots, ToolStreams io, Files& files, const Confirmation& confirm) {
  std::optional<RosterRows> rows = ReadRosterRows(files);
  if (!rows) {
    io.err << "flaninst: there is no " << kRosterFile << ": nobody plays, nobody to remove.\nNothing was written.\n";
    return kBadUsage;
  }
  const RosterIdentity identity = ReadRosterIdentity(files);
  std::vector<Removal> removals;
  std::vector<std::string> players, free;
  for (int s : slots) {
    if (NothingToFree(files, *rows, identity, s)) {
      io.out << "Slot " << Letter(s) << " holds no player and nothing of one (no history file, no trap set for it,"
             << " no removal left unfinished): nothing to free.\n";
      continue;
    }
    const PlayerRow& row = (*rows)[s];
    // The name is kept even when empty: an empty one marks a removal to be finished, and the
    // report at the end words it that way.
    removals.push_back({s, row.PlayerName});
    if (row.PlayerName.empty())
      free.push_back("slot " + Letter(s));
    else
      players.push_back(row.PlayerName + " (slot " + Letter(s) + ", " + Whole(row.PlayerPoints) + " points)");
  }
  // When each slot asked for had nothing to free there is no question to put, and the result is
  // success.
  if (removals.empty()) return kDone;
  std::string question;
  // The parts join into one sentence. A player in A and a leftover in C give "Remove ... (slot A,
  // ... points) from the game, ..., and finish freeing slot C, which is free already ...?"; with C
  // alone it begins with "Finish freeing slot C".
  if (!players.empty())
    question = "Remove " + Listed(players) + " from the game, with their history files and the traps set for them";
  if (!free.empty()) {
    // A removal that did not finish leaves the slot free; what it left
    // undone (the slot's number, its history file) is finished now.
    const bool one = free.size() == 1;
    question += std::string(question.empty() ? "Finish" : ", and finish") + " freeing " + Listed(free) +
                (one ? ", which is free already (it gets" : ", which are free already (each gets") +
                " a new number, so that a call of a player removed from it saves nothing, and" +
                (one ? " its history file" : " their history files") + " and any trap set for it go)";
  }
  question += "?";
  if (!confirm(question)) {
    io.out << "Nothing was changed.\n";
    return kNotDone;
  }

  // The flush matters: without it the message could sit in the buffer during the very wait it
  // explains.
  const RemovalDone done = flan::RemovePlayers(files, removals, [&] {
    io.out << "Waiting for calls that are saving the roster (" << kRosterLockFile << ")...\n" << std::flush;
  });
  if (done.no_roster) {
    io.err << "flaninst: " << kRosterFile << " was removed meanwhile (a new game): nobody to remove.\n"
           << "Nothing was changed.\n";
    return kNotDone;
  }
  // Slots count from 1, so 0 can stand for no change. Here the whole request is turned down, not
  // just the slot that changed.
  if (done.changed_slot != 0) {
    io.err << "flaninst: slot " << Letter(done.changed_slot) << " changed while you were asked (a call saved meanwhile);"
           << " look at flaninst --show and ask again.\nNothing was changed.\n";
    return kNotDone;
  }
  // Reports from what was really removed, not from the rows read before the question, so the
  // history file and trap count are those found during the removal.
  for (const RemovedSlot& r : done.removed) {
    const std::string history = HistoryFileName(r.slot);
    if (r.name.empty()) {
      io.out << "Finished freeing slot " << Letter(r.slot) << ": a new number"
             << (r.had_history ? ", the history file " + history + " removed" : " (there was no history file)")
             << (r.traps > 0 ? ", " + Traps(r.traps) + " cleared" : "") << ".\n";
      continue;
    }
    io.out << "Removed " << r.name << " from slot " << Letter(r.slot)
           << (r.had_history ? ", the history file " + history + " and " + Traps(r.traps)
                             : " and " + Traps(r.traps) + " (there was no history file)")
           << ". A call of theirs still running saves nothing.\n";
  }
  return kDone;
}

}  // namespace flan::tools
