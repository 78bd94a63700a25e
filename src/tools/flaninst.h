// flaninst, the sysop's installation program: writes flan.cfg (asking for
// every setting, or taking them as options), puts a colour scheme and a
// hall of fame into a new game directory, shows the current game and ends
// it (--new-game). It works on the game directory it is started in.
#pragma once

#include <string>
#include <vector>

#include "tools/settings.h"
#include "tools/tool_io.h"

namespace flan {
class Clock;
class Files;
class FileView;
}  // namespace flan

namespace flan::tools {

// The whole program below main: `args` without the program name.
int RunFlaninst(const std::vector<std::string>& args, ToolStreams io, Files& files, FileView& view, Clock& clock,
                const DirectoryCheck& is_directory);

}  // namespace flan::tools
