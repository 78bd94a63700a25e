// flaninst --check's look at the score bulletins' directory (standings-dir
// of flanbash.conf): there, a place a call may write them, and this user's
// to write.
#pragma once

#include "env/file_view.h"
#include "tools/check_config.h"
#include "tools/check_report.h"

namespace flan::tools {

void CheckStandingsDir(NodeReport& report, FileView& view, const ConfigRead& read);

}  // namespace flan::tools
