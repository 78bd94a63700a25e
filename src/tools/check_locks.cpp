#include "tools/check_locks.h"

#include <string>
#include <utility>

#include "door/base/error_texts.h"
#include "env/env.h"
#include "env/file_view.h"
#include "env/paths.h"
#include "gamefiles/call_hold.h"
#include "gamefiles/colour_scheme.h"
#include "gamefiles/hall_of_fame.h"
#include "gamefiles/history.h"
#include "gamefiles/lock_files.h"
#include "gamefiles/roster_identity.h"
#include "tools/check_game_files.h"

namespace flan::tools {

namespace {

// The line of `subject` when each of its files that is there holds:
// `first_taken` says when the others are created.
void ReportAllWritable(NodeReport& report, const std::string& subject, int present, const std::string& first_taken) {
  report.Ok(subject, std::to_string(present) + " there, each one this user can open and write" +
                         (report.sharing.group ? ", and its group too" : "") +
                         " (the others are created in the game directory " + report.Full(".") + " when " + first_taken +
                         ")");
}

}  // namespace

// The door opens each lock file for writing where this user may, and over
// NFS it must, since an exclusive flock there is a byte-range lock on the
// server, which a file open only for reading cannot take (on a local disk
// a read-only one locks all the same). One not there yet is created in the
// game directory at its first lock.
std::vector<HeldLock> CheckLockFiles(NodeReport& report, FileView& view) {
  std::vector<HeldLock> held;
  std::vector<std::string> missing;
  int present = 0, faults = 0;
  for (const std::string& name : NodeLockFileNames(LockKind::kLock)) {
    const FileFacts facts = view.Look(name);
    if (facts.kind == FileKind::kMissing) {
      missing.push_back(name);
      continue;
    }
    ++present;
    const LockFile& row = *LockFileOf(name);
    const std::string over_nfs = "over NFS taking the lock then ends with " +
                                 FailureWords({kFileAccessError, row.step}) + " (a local disk locks it all the same)";
    if (facts.kind != FileKind::kRegular) {
      ++faults;
      report.Fix(report.Full(name),
                 "no plain file: taking the lock ends with " + FailureWords({kBadFileMode, row.step}),
                 "remove it while no call is on (the next call creates it again)");
    } else if (!view.MayUse(name, false)) {
      ++faults;
      report.Fix(report.Full(name),
                 "this user cannot open it: taking the lock ends with " + FailureWords({kPermissionDenied, row.step}),
                 report.ByOwner(name, "chmod a+r " + report.Full(name)));
    } else if (!view.MayUse(name, true)) {
      ++faults;
      report.Fix(report.Full(name), "this user can only read it: " + over_nfs,
                 report.WriteMend(name, false) + ", or remove it while no call is on (the next call creates it again)");
    } else if (!report.ReportGroupCannotWrite(name, facts, "for the other nodes' calls " + over_nfs) ||
               (report.sharing.group && !report.ReportForeignGroup(name, facts, over_nfs))) {
      ++faults;
    }
    // A lock held now is looked at again before it counts (LookAgain).
    if (facts.kind == FileKind::kRegular) {
      if (std::optional<LockHolder> holder = view.HeldBy(name))
        held.push_back({name, report.Full(name), *holder, row.wait_step});
    }
  }
  // Created where the game directory lets this user, and in the
  // several-nodes set-up every node's user, create a file.
  if (report.ReportUncreatable(
          "lock files", missing,
          "taking one ends with " +
              (missing.empty() ? std::string() : FailureWords({kPermissionDenied, LockFileOf(missing.front())->step}))))
    ++faults;
  if (faults == 0) ReportAllWritable(report, "lock files", present, "first taken");
  return held;
}

// The calls' holds CALL<n>.LCK, the table's row kHoldOfCall. A player's
// call opens its slot's for writing on any disk (its lock is a write
// lock), so one this user, or with several nodes its group, cannot write
// ends every call of that slot's player there. One held now is a call that
// runs, no stuck lock: the hold ends with its call, however the call ends.
void CheckCallHolds(NodeReport& report, Files& files, FileView& view, const std::optional<RosterRows>& rows) {
  const LockFile& hold = kHoldOfCall;
  const CallsOnNow calls = FindCallsOnNow(files);
  std::vector<std::string> missing;
  int present = 0, faults = 0;
  for (int slot = 1; slot <= kRosterSlots; ++slot) {
    const std::string name = LockFileName(hold, slot);
    const FileFacts facts = view.Look(name);
    if (facts.kind == FileKind::kMissing) {
      missing.push_back(name);
      continue;
    }
    ++present;
    const std::string player = rows && !(*rows)[slot].PlayerName.empty()
                                   ? (*rows)[slot].PlayerName + " (slot " + SlotLetter(slot) + ")"
                                   : "slot " + std::string(1, SlotLetter(slot)) + "'s player";
    const std::string ends = "every call of " + player + " ends with ";
    if (facts.kind != FileKind::kRegular) {
      ++faults;
      report.Fix(report.Full(name),
                 "no plain file: " + ends +
                     FailureWords({facts.kind == FileKind::kDirectory ? kBadFileName : kBadFileMode, hold.step}),
                 "remove it while that player is not in a call (the next call creates it again)");
      continue;
    }
    const bool readable = view.MayUse(name, false), writable = view.MayUse(name, true);
    if (!readable || !writable) {
      ++faults;
      report.Fix(report.Full(name),
                 std::string(!readable && !writable ? "this user cannot open it"
                             : !writable            ? "this user can only read it"
                                                    : "this user can only write it") +
                     ": " + ends + FailureWords({kPermissionDenied, hold.step}),
                 report.WriteMend(name, false, "rw") +
                     ", or remove it while that player is not in a call (the next call creates it again)");
    } else if (!report.ReportGroupCannotWrite(name, facts,
                                              "a call of " + player + " from another node's user ends with " +
                                                  FailureWords({kPermissionDenied, hold.step}))) {
      ++faults;
    }
    if (calls[slot])
      report.Note(report.Full(name), "held by the call of " + player + " that runs now" +
                                         (calls[slot]->empty() ? std::string() : ", since " + *calls[slot]) +
                                         ": a live call, no stuck lock (the hold ends with that call)");
  }
  if (report.ReportUncreatable(
          "call holds", missing,
          "a call of a player whose slot has none ends with " + FailureWords({kPermissionDenied, hold.step})))
    ++faults;
  if (faults == 0) ReportAllWritable(report, "call holds", present, "a player's call first takes one");
}

// What a program killed in the middle of rewriting a file leaves beside it
// (env/paths.h), looked for beside each file by the name it is written
// under, with the lock every writer of that file holds: a save under way
// writes one too, so each is looked at again with the locks held now.
void CheckLeftovers(NodeReport& report, Files& files, FileView& view, const ConfigRead& read,
                    const std::vector<HeldLock>& held) {
  struct Place {
    std::string dir;
    std::vector<std::pair<std::string, std::string>> written;  // a file written there and its writers' lock
  };
  std::vector<Place> places;
  // flaninst writes the sysop's files under the roster lock.
  const std::string roster_lock = kLockOfRoster.name;
  Place here{".",
             {{kRosterFile, roster_lock},
              {kRosterIdentityFile, roster_lock},
              {NameOf(DoorPath(files, kColourFile)), roster_lock},
              {NameOf(DoorPath(files, kHallOfFameFile)), roster_lock}}};
  for (int slot = 1; slot <= kRosterSlots; ++slot)
    here.written.push_back({HistoryFileName(slot), LockFileName(kLockOfHistory, slot)});
  places.push_back(here);
  for (const std::string& sysop_file : {read.config_path, read.settings_path}) {
    const std::string dir = DirectoryOf(sysop_file);
    if (dir == ".") {
      places.front().written.push_back({NameOf(sysop_file), roster_lock});
    } else {
      places.push_back({dir, {{NameOf(sysop_file), roster_lock}}});
    }
  }
  if (read.bulletin_path)
    places.push_back({DirectoryOf(*read.bulletin_path), {{NameOf(*read.bulletin_path), kLockOfBulletin.name}}});
  std::vector<Leftover> found;
  for (const Place& place : places) {
    for (const std::string& name : view.Names(place.dir)) {
      for (const auto& [file, lock] : place.written) {
        if (!IsTemporaryOf(name, file)) continue;
        const std::string path = place.dir == "." ? name : place.dir + "/" + name;
        found.push_back({path, report.Full(path), file, lock});
      }
    }
  }
  if (found.empty()) report.Ok("temporary files", "none left over");
  LookAgain(report, view, held, found);
}

}  // namespace flan::tools
