// The sysop's settings as flaninst asks for them and writes them into
// flan.cfg: one entry per setting with its option, its question and its
// check, the values as texts, and the file form the door's start-up reads
// (nine whole lines, then items 10 to 12, each line ended by CR LF).
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/setup/config.h"

namespace flan::tools {

enum SettingId : int {
  kBbsName,
  kDropDir,
  kBulletin,
  kBulletinDir,
  kBulletinFile,
  kLocalName,
  kRange,
  kMinPlayers,
  kRate,
  kSettingCount
};

struct SettingInfo {
  SettingId id;
  const char* option;    // "--bbs-name"
  const char* question;  // asked with the current value in brackets
  const char* help;      // one line for --help
};

// In the order of the questions (and of flan.cfg).
extern const std::array<SettingInfo, kSettingCount> kSettings;

// Everything flaninst writes into flan.cfg: the settings, and lines 6, 7
// and 9, which the door reads and does not use, kept as they were.
struct ConfigValues {
  std::array<std::string, kSettingCount> value;
  std::string line6, line7, line9;
};

// The values of a new installation.
ConfigValues DefaultValues();

// The values of an existing flan.cfg. Throws the door's DoorError when the
// door could not read it either.
ConfigValues ValuesFromConfig(std::string_view text);

// The values of an existing flan.cfg as far as the door reads it: every
// line and item it reads is kept, and each one it cannot read (a gap) has
// the usual value, or an empty line 6, 7 or 9.
struct KeptValues {
  ConfigValues values;
  std::vector<ConfigGap> gaps;
};
KeptValues ValuesKeptFromConfig(std::string_view text);

// The value written for line or item `part` (1 to 12) of flan.cfg.
const std::string& ValueOfPart(const ConfigValues& values, int part);

// flan.cfg's text for `values`.
std::string ConfigText(const ConfigValues& values);

// Whether a configured directory exists (as the door would find it).
using DirectoryCheck = std::function<bool(const std::string& dir)>;

// Checks the answer or option value for setting `id` and puts it in the
// form written (Y/N and NO in capitals, numbers without blanks, no trailing
// separator on a directory). Returns what is wrong, in a sentence, or
// nothing. Directories are checked against the file system only for the
// drop file and, when `bulletin` is Y, for the bulletin.
std::optional<std::string> CheckValue(SettingId id, std::string& value, std::string_view bulletin,
                                      const DirectoryCheck& is_directory);

}  // namespace flan::tools
