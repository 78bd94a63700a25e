// flaninst's side of the score bulletins: --write-standings, which writes
// them (and the hero bulletin) now, and the --standings-dir setting of
// flanbash.conf, which makes each completed call write them.
#pragma once

#include <optional>
#include <string>

#include "env/env.h"
#include "tools/flaninst.h"
#include "tools/settings.h"

namespace flan::tools {

// The value of --standings-dir or of its question put in the form written
// ("off", or the directory without blanks around it or a separator at its
// end); what is wrong with it, in a sentence, or nothing. A directory must
// be there (the door never makes one).
std::optional<std::string> CheckStandingsDir(std::string& value, const DirectoryCheck& is_directory);

// The standings directory as flanbash.conf beside `config_path` holds it:
// the directory, or "off".
std::string StandingsDirSetting(Files& files, const std::string& config_path);

// --write-standings DIR: the four score bulletins into `dir` (empty: the
// standings directory of flanbash.conf, none when it is off), and the hero
// bulletin where the configuration file at `config_path` asks for it (line
// 3), each where a call could write it. kDone, or kNotDone with the reason
// on io.err.
int WriteStandingsNow(const std::string& dir, const std::string& config_path, ToolStreams io, Files& files,
                      Clock& clock);

}  // namespace flan::tools
