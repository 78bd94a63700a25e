// Failures and exits. A failure anywhere throws DoorError, which the program
// entry hands to the general error trap; every exit throws DoorExit, which
// unwinds to the entry so that destructors close files and restore the
// terminal on every path.
#pragma once

#include <string>

namespace flan {

// Error numbers the trap knows (see the README for the full table).
enum ErrorNumber : int {
  kOutOfMemory = 7,
  kCannotContinue = 17,
  kDeviceTimeout = 24,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kCommPortError = 57,
  kDiskFull = 61,
  kReadPastEnd = 62,
  kFileTooLong = 59,      // a file far beyond any size the game writes
  kBadFileName = 64,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kPathNotFound = 76,
  kBadData = 13,
  kFileAccessError = 75,  // any other failure of the file system
};

// A failure for the general error trap: what went wrong and in which step.
struct DoorError {
  int number;
  int step;
};

// How a call ended.
enum class ExitReason {
  kReturned,         // ReturnToBbs: the orderly end of a call
  kSysopReturn,      // F10 at the local keyboard
  kInputTimeout,     // no key within five minutes
  kCarrierLost,      // the caller hung up (or SIGHUP/SIGTERM)
  kTimeLimit,        // the caller's minutes are used up
  kErrorTrap,        // a failure reached the general error trap
  kMissingConfig,    // flan.cfg could not be opened
  kMissingDropFile,  // no drop file where the door looked for one
};

// Thrown by LeaveDoor; caught only at the program entry.
struct DoorExit {
  ExitReason reason;
};

// The process exit status for an ending: 1 when the door failed (the error
// trap, a missing flan.cfg or drop file), 0 for every return to the BBS.
int ExitStatusFor(ExitReason reason);

// Error number for a system errno; `parent_missing` tells a missing
// directory (76) from a missing file (53).
int ErrorNumberForErrno(int errno_value, bool parent_missing = false);

[[noreturn]] inline void Fail(int number, int step) { throw DoorError{number, step}; }

}  // namespace flan
