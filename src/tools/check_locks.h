// flaninst --check's room of the locks and holds: the lock files and the
// calls' holds, looked over row by row of the one lock table
// (gamefiles/lock_files.h), with the names and steps the door takes them
// by: whether this user, and with several nodes its group, can open and
// write each, and which are held now; and the temporary files a program
// killed in the middle of a rewrite left beside the files those locks
// guard. What may only be a save under way is looked at again
// (check_looks.h) before it counts as a fault.
#pragma once

#include <optional>
#include <vector>

#include "gamefiles/roster.h"
#include "tools/check_config.h"
#include "tools/check_looks.h"
#include "tools/check_report.h"

namespace flan {
class Files;
class FileView;
}  // namespace flan

namespace flan::tools {

// The lock files every node's calls take. Returns those held at this look.
std::vector<HeldLock> CheckLockFiles(NodeReport& report, FileView& view);

// The calls' holds, each named with its slot's player in `rows` (the
// roster as the door read it, if it could).
void CheckCallHolds(NodeReport& report, Files& files, FileView& view, const std::optional<RosterRows>& rows);

// The temporary files left beside the game's files and the sysop's that
// `read` names, looked at again with the locks `held` at the first look.
void CheckLeftovers(NodeReport& report, Files& files, FileView& view, const ConfigRead& read,
                    const std::vector<HeldLock>& held);

}  // namespace flan::tools
