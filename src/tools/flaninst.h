// flaninst, the sysop's installation program: writes flan.cfg (asking for
// every setting, or taking them as options), puts a colour scheme and a
// hall of fame into a new game directory, shows the current game and ends
// it (--new-game). It works on the game directory it is started in.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "tools/settings.h"

namespace flan {
class Clock;
class Files;
class FileView;
}  // namespace flan

namespace flan::tools {

// Exit statuses.
inline constexpr int kDone = 0;
inline constexpr int kNotDone = 1;   // the sysop said no, or a file failed
inline constexpr int kBadUsage = 2;  // a bad option or value: nothing written
inline constexpr int kNotWon = 3;    // --new-game --if-won of a game not won: nothing done

struct ToolStreams {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
};

// The whole program below main: `args` without the program name.
int RunFlaninst(const std::vector<std::string>& args, ToolStreams io, Files& files, FileView& view, Clock& clock,
                const DirectoryCheck& is_directory);

// The text of --help.
std::string UsageText();

}  // namespace flan::tools
