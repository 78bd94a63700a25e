// flaninst --check's room of the game files: the game directory and the
// bulletin's (who may write in them, and the room left on their file
// systems), which settles how the nodes share the game (Sharing); each
// file the door reads there, read by the door's own readers: kolor.txt,
// hiscores.txt, players.txt (with what a hand edit leaves in it that the
// door reads without a failure), players.id, the history files and the
// port's files (tools/port_names.h); and flan.err, whose last failures it
// explains in words.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "gamefiles/roster.h"
#include "tools/check_report.h"

namespace flan {
class Files;
class FileView;
}  // namespace flan

namespace flan::tools {

// A game file's path as the door finds it: kolor.txt and hiscores.txt by
// their names or in another case, the files the game writes by their
// exact names.
std::string DoorPath(Files& files, const std::string& name);

// The game directory and, where a call writes the hero bulletin at
// `bulletin_path`, its directory: who may write in them and the room left.
// Sets report.sharing for the checks after it.
void CheckDirectories(NodeReport& report, Files& files, FileView& view,
                      const std::optional<std::string>& bulletin_path);

// kolor.txt, hiscores.txt, players.txt, players.id and the history files.
// Returns the roster as the door read it, if it could.
std::optional<RosterRows> CheckGameFiles(NodeReport& report, Files& files, FileView& view);

// The port's files, as tools/port_names.h finds them.
void CheckPortNames(NodeReport& report, Files& files, FileView& view);

// The boards' files (gamefiles/boards.h), where there are boards:
// boards.txt readable by the group and read by the door's reader, the
// secrets' hashes private, board_names.txt read.
void CheckBoardFiles(NodeReport& report, Files& files, FileView& view);

// flan.err, where it is there: whether the door can add its failures to it.
void CheckErrorLogFile(NodeReport& report, FileView& view);
// The last failures in flan.err, in words, after a line to `out` that
// says how many of how many they are.
void ExplainErrorLog(NodeReport& report, Files& files, FileView& view, std::ostream& out);

}  // namespace flan::tools
