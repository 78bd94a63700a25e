/*
 * Runs the checks of one node in a fixed order and turns the report's tally into the exit code.
 * The configuration comes first, because its ConfigRead gives the later checks the paths, settings
 * and failures they work from; the roster's rows and the held locks are handed on in the same way.
 */
#include "tools/check.h"

#include <optional>
#include <ostream>
#include <vector>

#include "tools/check_config.h"
#include "tools/check_game_files.h"
#include "tools/check_locks.h"
#include "tools/check_report.h"
#include "tools/check_standings.h"

namespace flan::tools {

int CheckNode(const std::string& config, ToolStreams io, Files& files, FileView& view,
              const DirectoryCheck& is_directory) {
  NodeReport report(io.out, view);
  const ConfigRead read = CheckConfiguration(report, files, view, is_directory, config);
  // Sets report.sharing, which the trust and file checks below read, so it must stay ahead of
  // them.
  CheckDirectories(report, files, view, read.bulletin_path);
  CheckTrust(report, view, read);
  CheckSettingsFile(report, view, read);
  CheckStandingsDir(report, view, read);
  const std::optional<RosterRows> rows = CheckGameFiles(report, files, view);
  const std::vector<HeldLock> held = CheckLockFiles(report, view);
  CheckCallHolds(report, files, view, rows);
  CheckErrorLogFile(report, view);
  CheckPortNames(report, files, view);
  CheckBoardFiles(report, files, view);
  CheckLeftovers(report, files, view, read, held);
  ExplainErrorLog(report, files, view, io.out);
  if (report.faults() == 0) {
    io.out << "All " << report.checks() << " checks hold.\n";
    return kDone;
  }
  io.out << report.faults() << " of " << report.checks() << " checks found something to mend.\n";
  return kNotDone;
}

}  // namespace flan::tools
