// flaninst --check's configuration room: flan.cfg read by the door's own
// start-up code, line by line and item by item; the settings file beside
// it, flanbash.conf; the drop file the door would read there now (and the
// older ones a BBS may have left beside it); and flan.cfg, the settings
// file and the hero bulletin's place, which every node's call trusts no
// other user to have changed (tools/trust_check.h).
#pragma once

#include <optional>
#include <string>

#include "door/base/door_error.h"
#include "door/setup/config.h"
#include "door/setup/settings_file.h"
#include "tools/check_report.h"
#include "tools/trust_check.h"
#include "tools/settings.h"

namespace flan {
class Files;
class FileView;
}  // namespace flan

namespace flan::tools {

// What the configuration's check read, for the checks after it.
struct ConfigRead {
  std::string config_path = "flan.cfg";  // as the door opens it
  std::optional<DoorConfig> config;      // when the door could read its lines
  // The settings file beside flan.cfg: where it is, its text, what the
  // door takes from it, or the failure reading it ends a call with.
  std::string settings_path = kSettingsFileName;
  std::optional<std::string> settings_text;
  MoreSettings more;
  std::optional<DoorError> settings_failure;
  // The hero bulletin as the door finds it, when the bulletin is written
  // and the configuration could be read.
  std::optional<std::string> bulletin_path;
};

// flan.cfg (`config_name` as the door's command tail names it), each of
// its settings, the settings file and the drop file.
ConfigRead CheckConfiguration(NodeReport& report, Files& files, FileView& view, const DirectoryCheck& is_directory,
                              const std::string& config_name);

// The settings file beside flan.cfg: what the door takes from it, each
// line it ignores, and whether another node's user could change it.
void CheckSettingsFile(NodeReport& report, FileView& view, const ConfigRead& read);

// A note on `path`, a file of the sysop's settings, when another user than
// its owner may change it (`consequence`: what that user could then do).
void NoteOthersMayChange(NodeReport& report, FileView& view, const std::string& path,
                         const std::string& consequence = kConfigChangeConsequence);

// flan.cfg and the bulletin's place, as every node's call trusts them.
void CheckTrust(NodeReport& report, FileView& view, const ConfigRead& read);

}  // namespace flan::tools
