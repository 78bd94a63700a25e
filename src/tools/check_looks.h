// Looks of flaninst --check that a busy evening must not fool: the room
// left on a file system, and a second look at what a first look found that
// may only be a save under way (a lock held, a temporary file), so that a
// check run from cron while callers save raises no false alarm.
#pragma once

#include <string>
#include <vector>

#include "env/file_view.h"
#include "tools/check_report.h"

namespace flan::tools {

// Below this room a directory the door writes in is a fault: every save
// rewrites its file beside the old one and the twenty history files grow
// by up to some 2 MB a day between them, so 8 MiB leaves days to make room
// before a call fails, where a few KiB would leave minutes.
inline constexpr long long kLeastRoomBytes = 8LL << 20;
// ... and below this many new files: the lock files, the calls' holds, the
// history files and a save's temporary file are created as calls need them.
inline constexpr long long kLeastRoomFiles = 100;

// The free room of the file system of `dir` (`subject` names it as the
// report does, `shown` is its whole path): a fault below the bounds above.
void CheckRoom(Report& report, FileView& view, const std::string& subject, const std::string& dir,
               const std::string& shown);

// A lock file held at the first look.
struct HeldLock {
  std::string path;   // as the door opens it
  std::string shown;  // its whole path
  LockHolder holder;
  int wait_step = 0;  // where a call that waits for it too long ends
};

// A temporary file of a rewrite, beside the file it was to replace.
struct Leftover {
  std::string path, shown;
  std::string file;  // the file it was to replace
  std::string lock;  // the lock file every writer of that file holds
};

// Seconds between the two looks, and the age below which a temporary file
// is a save under way: a save writes one in milliseconds.
inline constexpr double kSecondLookSeconds = 5;
inline constexpr long long kYoungFileSeconds = 60;

// Reports the locks held and the leftovers found at a first look: a lock
// still held by the same holder kSecondLookSeconds later, or a leftover
// older than kYoungFileSeconds still there then with its lock free, is a
// fault; the rest a note. Waits only when there is something to look at
// again. Returns the faults reported.
int LookAgain(Report& report, FileView& view, const std::vector<HeldLock>& locks,
              const std::vector<Leftover>& leftovers);

}  // namespace flan::tools
