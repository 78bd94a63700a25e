// Every lock file and hold of the game directory, in one table: what each
// guards, who takes it, and the steps at which a failure to take it is
// logged. The door takes each lock by its row here (TakeLock below), and
// flaninst --check looks over the rows, so that a lock added to the table
// is taken and checked by the same name and the same steps.
//
// A lock file is never renamed or removed: a writer that removed one could
// let a second writer lock a new file of the same name while a third still
// holds the old one. Each is created in the game directory when first
// taken.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "env/env.h"
#include "gamefiles/steps.h"

namespace flan {

inline constexpr char kRosterLockFile[] = "players.lck";
inline constexpr char kBulletinLockFile[] = "bulletin.lck";
inline constexpr char kVoucherLockFile[] = "vouchers.lck";
inline constexpr char kPasswordLockFile[] = "passwords.lck";
inline constexpr char kBoardLastLockFile[] = "board_last.lck";
inline constexpr char kBoardCallsHoldFile[] = "board_calls.lck";

enum class LockKind {
  kLock,  // Files::Lock or TryLock: held for the moment of one change
  kHold,  // Files::TryHold: held for a whole call, its note seen by others
};

struct LockFile {
  // The file's name; of a lock per roster slot, the part before the slot's
  // number, which ".LCK" follows (FLAN1.LCK ... FLAN20.LCK).
  const char* name;
  bool per_slot;
  LockKind kind;
  // Taken by calls of every node's user, so that each of them must be able
  // to open it (flaninst --check looks); false: only by the port's calls
  // and by root's flaninst.
  bool every_node;
  int step;       // a failure to take it is logged at this step
  int wait_step;  // 55 at this step: another holder kept it past the wait (0: never waited for)
  const char* guards;
  const char* taken_by;
};

inline constexpr LockFile kLockOfRoster{
    kRosterLockFile, false, LockKind::kLock, true, kStepRosterLock, kStepRosterLockWait,
    "players.txt and players.id, and the sysop's flan.cfg, kolor.txt and hiscores.txt (roster_lock.h)",
    "each call's save, a call that finds no roster and starts a game, and each write of flaninst"};
inline constexpr LockFile kLockOfBulletin{
    kBulletinLockFile, false, LockKind::kLock, true, kStepBulletinWrite, kStepBulletinLockWait,
    "the hero bulletin, written at the end of each completed call (hero_bulletin.h)",
    "each completed call that writes the bulletin"};
inline constexpr LockFile kLockOfHistory{
    "FLAN", true, LockKind::kLock, true, kStepHistoryLock, kStepHistoryLockWait,
    "the slot's history file FLAN<n>.HST (history.h)",
    "each call that appends an entry for the slot's player, that player's review and what it removes, the save "
    "of a newcomer into the slot, and flaninst's removals and --clear-history"};
inline constexpr LockFile kLockOfVouchers{
    kVoucherLockFile, false, LockKind::kLock, true, kStepVoucherLock, kStepVoucherLockWait,
    "vouchers.txt, who vouched for each name (vouchers.h)",
    "each call that vouches for its caller's name, and flaninst's changes of the port's names"};
inline constexpr LockFile kLockOfPasswords{
    kPasswordLockFile, false, LockKind::kLock, false, kStepPasswordLock, kStepPasswordLockWait,
    "passwords.txt, logins.txt and ssh_keys.txt, the port's hashes, wrong tries and keys (passwords.h, caller_keys.h)",
    "the port's calls that choose or try a password or tie a key, and root's flaninst forgetting one"};
inline constexpr LockFile kHoldOfCall{
    "CALL", true, LockKind::kHold, true, kStepCallHold, 0,
    "the slot's player, to one call at a time (call_hold.h)",
    "the call of the slot's player, for the whole call; flaninst --show and --check read its note"};

// The boards' calls (board_calls.h) run as the port's user alone.
inline constexpr LockFile kLockOfBoardLast{
    kBoardLastLockFile, false, LockKind::kLock, false, kStepBoardLastLock, kStepBoardLastLockWait,
    "board_last.txt, each board's last call (board_calls.h)",
    "each admitted call of a board, and root's flaninst removing a board"};
inline constexpr LockFile kHoldOfBoardCalls{
    kBoardCallsHoldFile, false, LockKind::kHold, false, kStepBoardCallsHold, 0,
    "each board to its own number of calls at once: a place (a byte) of the file per call (board_calls.h)",
    "each admitted call of a board, for the whole call; flaninst --show counts the places held"};

inline constexpr std::array<const LockFile*, 8> kLockFiles = {
    &kLockOfRoster,    &kLockOfBulletin,  &kLockOfHistory,   &kLockOfVouchers,
    &kLockOfPasswords, &kHoldOfCall,      &kLockOfBoardLast, &kHoldOfBoardCalls};

// The name of `lock`'s file; of one per slot, the file of `slot` (1..20).
std::string LockFileName(const LockFile& lock, int slot = 0);
// "FLAN" + n + ".LCK": the lock shared by the slot's appenders and its review.
std::string HistoryLockName(int slot);
// "CALL" + n + ".LCK": the hold of the slot's player's call.
std::string CallHoldName(int slot);

// The names of every file of the rows of `kind` that calls of every node's
// user take, in the table's order (a row per slot as slots 1 to 20).
std::vector<std::string> NodeLockFileNames(LockKind kind);
// The row whose file `name` is; nullptr when it is none of the table's.
const LockFile* LockFileOf(std::string_view name);

// Takes `lock` (of `slot`, for one per slot) as TakeLock of steps.h does,
// at the row's steps.
std::unique_ptr<FileLock> TakeLock(Files& files, const LockFile& lock, int slot = 0);

}  // namespace flan
