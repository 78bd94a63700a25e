// flaninst --check: a node looked over before a caller finds its fault.
// The configuration and the drop file are read by the door's own start-up
// code, the game files by the door's own readers; each check prints one
// line, "ok" or "FIX" with what is wrong and how to mend it. Nothing is
// created, locked or changed: files are only read, the rest is looked at
// through the FileView.
#pragma once

#include <string>

#include "tools/settings.h"
#include "tools/tool_io.h"

namespace flan {
class Files;
class FileView;
}  // namespace flan

namespace flan::tools {

// Checks the node whose configuration `config` names (as the door's command
// tail would) in the game directory, the current one. Returns kDone when
// every check holds, else kNotDone.
int CheckNode(const std::string& config, ToolStreams io, Files& files, FileView& view,
              const DirectoryCheck& is_directory);

}  // namespace flan::tools
