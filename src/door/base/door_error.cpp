#include "door/base/door_error.h"

#include <cerrno>

#include "env/env.h"

namespace flan {

int ExitStatusFor(ExitReason reason) {
  return reason == ExitReason::kErrorTrap || reason == ExitReason::kMissingConfig ||
                 reason == ExitReason::kMissingDropFile
             ? 1
             : 0;
}

int ErrorNumberForErrno(int errno_value, bool parent_missing) {
  switch (errno_value) {
    case ENOENT:
      return parent_missing ? kPathNotFound : kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case kNotOwnFile:  // a secret's file that another user put there
    case EROFS:
      return kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case EIO:
      return kCommPortError;
    case ENOMEM:
      return kOutOfMemory;
    case ENAMETOOLONG:
    case EISDIR:
      return kBadFileName;
    case kNotARegularFile:
    case ELOOP:  // a symbolic link where the game keeps a file of its own
      return kBadFileMode;
    case kFileTooLarge:
      return kFileTooLong;
    case ETIMEDOUT:  // another line held a lock for longer than the wait's bound
      return kFileAlreadyOpen;
    case EDEADLK:  // a lock asked for again by its holder: a fault of the program
      return kCannotContinue;
    case ENXIO:
    case ENODEV:
    case EBUSY:
      return kDeviceUnavailable;
    default:
      return kFileAccessError;
  }
}

}  // namespace flan
