// The sysop's settings beyond flan.cfg's twelve lines: one file of their
// own beside it, flanbash.conf, one "key = value" a line ("#" begins a
// comment). flan.cfg keeps its form for every program that reads it; each
// setting added since lives here, and a missing file or key leaves the
// setting as the door always had it. Pure, apart from the read: the door
// reads it at start-up, flaninst writes it and --check looks it over by
// the same rule.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "env/env.h"

namespace flan {

inline constexpr char kSettingsFileName[] = "flanbash.conf";

// DOOR.SYS gives the caller's real name on line 10 and the handle on line
// 36; a board whose players know each other by handle wants line 36.
inline constexpr char kDoorSysHandleKey[] = "doorsys-handle";
// The directory the score bulletins (standings.ans, .txt, .html, .json)
// are written into at the end of each completed call, or "off".
inline constexpr char kStandingsDirKey[] = "standings-dir";
inline constexpr char kStandingsOff[] = "off";

// The settings as the door takes them.
struct MoreSettings {
  bool DoorSysHandle = false;  // DOOR.SYS: the name from line 36, not 10
  std::string StandingsDir;    // the score bulletins' directory; empty: none written
};

// A line the door does not take as written: it goes on without it.
struct SettingsFault {
  int line = 0;          // from 1
  std::string text;      // the line as written
  std::string problem;   // in words, without a full stop
};

struct SettingsRead {
  MoreSettings settings;
  std::vector<SettingsFault> faults;
};

// The file's text as the door reads it: blank lines and comments skipped,
// an unknown key or a value the key does not take named among the faults
// and otherwise ignored; of a key given twice the last line counts.
SettingsRead ParseSettingsFile(std::string_view text);

// "yes" or "no" (also "y"/"n", in any case) as a setting's value.
std::optional<bool> YesNoValue(std::string_view value);

// The settings file that goes with the configuration file at
// `config_path` (as found): in the same directory.
std::string SettingsFilePath(const std::string& config_path);

// The settings file's text, found as flan.cfg is (a link followed, the
// name in any case); nullopt when there is none. One that cannot be read
// is DoorError at step 131.
std::optional<std::string> ReadSettingsText(Files& files, const std::string& path);

// `text` with `key` set to `value`: the key's line rewritten where it
// stands (a later line of the same key dropped), or added at the end;
// every other line kept as written.
std::string WithSetting(std::string_view text, std::string_view key, std::string_view value);

}  // namespace flan
