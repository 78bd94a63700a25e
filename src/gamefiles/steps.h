// Step numbers of the game files' failures (2xx); how steps are numbered and
// guarded is in door/base/steps.h, and docs/steps.md lists every number.
#pragma once

#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "door/base/door_error.h"
#include "door/base/steps.h"
#include "env/env.h"

namespace flan {

enum GameFileStep : int {
  kStepRosterRead = 201,       // reading players.txt at load
  kStepRosterParse = 202,      // players.txt at load is short or damaged
  kStepRosterCreate = 203,     // writing the empty roster of a new game
  kStepRosterLock = 204,       // taking the roster's lock for a save
  kStepRosterReread = 205,     // re-reading players.txt in the save
  kStepRosterMergeParse = 206, // players.txt at save is short or damaged
  kStepRosterWrite = 207,      // writing the merged roster
  kStepRosterSlot = 208,       // a slot number outside 1..20 was asked for
  kStepRosterRemoved = 209,    // the caller's row was taken off the roster during the call

  kStepHistoryLock = 210,      // taking a history file's lock
  kStepHistoryAppend = 211,    // appending an entry
  kStepHistoryRead = 212,      // reading the caller's history for the review
  kStepHistoryDelete = 213,    // removing what the review showed
  kStepHistorySlot = 214,      // a history file for a slot outside 1..20
  kStepHistoryOfNewcomer = 215,  // removing a newcomer's slot's old history at the save
  kStepCallHold = 216,         // taking the hold of the caller's slot CALL<n>.LCK

  kStepBulletinWrite = 220,    // writing the hero bulletin (logged; the call ends normally)
  kStepStandingsWrite = 221,   // writing the score bulletins (logged, as 220)

  kStepFameRead = 230,         // reading hiscores.txt
  kStepFameParse = 231,        // hiscores.txt is short

  kStepColourRead = 240,       // reading kolor.txt
  kStepColourParse = 241,      // kolor.txt is short or holds a non-number

  // Another line held the lock for longer than a lock wait lasts.
  kStepRosterLockWait = 250,    // players.lck
  kStepHistoryLockWait = 251,   // FLAN<n>.LCK
  kStepBulletinLockWait = 252,  // bulletin.lck
  kStepIdentityRead = 253,      // reading players.id
  kStepIdentityParse = 254,     // players.id is short or damaged
  kStepIdentityWrite = 255,     // writing players.id: a new game, a removal
  // 256, 259: kept for fault fixes (lock waits, refused files).
  kStepBulletinPlace = 257,     // the hero bulletin's place refused: nothing written
  kStepStandingsPlace = 258,    // the score bulletins' place refused

  // The sysop's changes (sysop_changes.h), as flaninst reports them.
  kStepFameWrite = 260,         // writing hiscores.txt for a new game
  kStepRosterRemove = 261,      // removing players.txt for a new game
  kStepHistoryRemove = 262,     // removing a history file: a removal, --clear-history

  // The telnet port's passwords (passwords.h).
  kStepPasswordRead = 270,      // reading passwords.txt
  kStepPasswordParse = 271,     // passwords.txt is damaged
  kStepPasswordLock = 272,      // taking passwords.lck to add a password
  kStepPasswordWrite = 273,     // writing passwords.txt
  kStepPasswordLockWait = 274,  // passwords.lck held too long
  kStepPasswordHash = 275,      // hashing a password (memory, the hashing library)
  // Who vouched for each name (vouchers.h), and the count of wrong
  // passwords (passwords.h).
  kStepVoucherRead = 276,       // reading vouchers.txt
  kStepVoucherParse = 277,      // vouchers.txt is damaged
  kStepVoucherLock = 278,       // taking vouchers.lck
  kStepVoucherLockWait = 279,   // vouchers.lck held too long
  kStepVoucherWrite = 280,      // writing vouchers.txt
  kStepFailureRead = 281,       // reading logins.txt
  kStepFailureParse = 282,      // logins.txt is damaged
  kStepFailureWrite = 283,      // writing logins.txt
  // The boards a game serves over rlogin (boards.h).
  kStepBoardRead = 284,         // reading boards.txt
  kStepBoardParse = 285,        // boards.txt is damaged
  kStepBoardWrite = 286,        // writing boards.txt
  kStepBoardSecretRead = 287,   // reading board_keys.txt
  kStepBoardSecretParse = 288,  // board_keys.txt is damaged
  kStepBoardSecretWrite = 289,  // writing board_keys.txt
  // The boards' calls (board_calls.h).
  kStepBoardLastRead = 290,      // reading board_last.txt
  kStepBoardLastParse = 291,     // board_last.txt is damaged
  kStepBoardLastLock = 292,      // taking board_last.lck
  kStepBoardLastLockWait = 293,  // board_last.lck held too long
  kStepBoardLastWrite = 294,     // writing board_last.txt
  kStepBoardCallsHold = 295,     // taking a place in board_calls.lck
  // The keys tied to the port's names (caller_keys.h).
  kStepKeyRead = 296,           // reading ssh_keys.txt
  kStepKeyParse = 297,          // ssh_keys.txt is damaged
  kStepKeyWrite = 298,          // writing ssh_keys.txt
};

// Where the door finds a file the sysop provides (kolor.txt, hiscores.txt):
// its name as written, else the same name in another case.
inline std::string SysopFilePath(Files& files, const std::string& name) { return files.Resolve(name); }

// The whole of a file the sysop provides and the game cannot do without
// (kolor.txt, hiscores.txt), found as SysopFilePath finds it (read as
// written first, so that a name written right costs one look). A missing file is
// error 53 at `step`; any other failure the file system's error at `step`.
inline std::string ReadRequiredFile(Files& files, const std::string& name, int step) {
  std::optional<std::string> text = GuardFileErrors(step, false, [&] { return ReadAnyCase(files, name); });
  if (!text) Fail(kFileNotFound, step);
  return *text;
}

// Takes the lock at `path` as the failing step `step` would; a wait that
// ran out is error 55 at `wait_step`, so that flan.err tells a stopped line
// from a lock file that cannot be opened.
inline std::unique_ptr<FileLock> TakeLock(Files& files, const std::string& path, int step, int wait_step) {
  try {
    return files.Lock(path);
  } catch (const FileError& e) {
    Fail(ErrorNumberForErrno(e.errno_value, true), e.errno_value == ETIMEDOUT ? wait_step : step);
  }
}

}  // namespace flan
