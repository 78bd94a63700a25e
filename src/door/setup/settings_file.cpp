/*
 * Reads the text of the settings file into typed settings plus a list of faults, and rewrites a
 * single key in such a text. Both directions split with SplitLines and take lines apart with
 * KeyLineOf, so they agree on which line belongs to a key. Only ReadSettingsText touches the disk;
 * the rest works on strings.
 */
#include "door/setup/settings_file.h"

#include <cctype>
#include <cerrno>

#include "door/base/door_error.h"
#include "door/base/items.h"
#include "door/base/steps.h"
#include "door/base/text.h"
#include "env/paths.h"

namespace flan {

namespace {

// A line's key and value, or nullopt for a blank line or a comment; a line
// without "=" gives an empty value and no "=" (`has_equals` false).
struct KeyLine {
  std::string key, value;
  bool has_equals = false;
};

std::optional<KeyLine> KeyLineOf(std::string_view line) {
  const std::string trimmed = Trimmed(line, " \t");
  if (trimmed.empty() || trimmed[0] == '#') return std::nullopt;
  KeyLine k;
  const size_t equals = trimmed.find('=');
  k.has_equals = equals != std::string::npos;
  // Without "=" `equals` is npos, so the whole line becomes the key. Only the first "=" divides:
  // "Standings-Dir = /a=b" gives "standings-dir" and "/a=b", the value keeping its case.
  k.key = Trimmed(std::string_view(trimmed).substr(0, equals), " \t");
  for (char& c : k.key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (k.has_equals) k.value = Trimmed(std::string_view(trimmed).substr(equals + 1), " \t");
  return k;
}

}  // namespace

std::optional<bool> YesNoValue(std::string_view value) {
  const std::string v = Upper(Trimmed(value, " \t"));
  if (v == "YES" || v == "Y") return true;
  if (v == "NO" || v == "N") return false;
  return std::nullopt;
}

SettingsRead ParseSettingsFile(std::string_view text) {
  SettingsRead read;
  const std::vector<std::string> lines = SplitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::optional<KeyLine> k = KeyLineOf(lines[i]);
    if (!k) continue;
    auto fault = [&](const std::string& problem) {
      read.faults.push_back({static_cast<int>(i) + 1, lines[i], problem});
    };
    if (!k->has_equals) {
      fault("no \"=\" between a key and its value");
    } else if (k->key == kDoorSysHandleKey) {
      if (std::optional<bool> yes = YesNoValue(k->value)) {
        // A value that is refused leaves what an earlier line set: "yes", then "maybe", stays true
        // with one fault.
        read.settings.DoorSysHandle = *yes;
      } else {
        fault(std::string(kDoorSysHandleKey) + " takes yes or no");
      }
    } else if (k->key == kStandingsDirKey) {
      if (k->value.empty()) {
        fault(std::string(kStandingsDirKey) + " takes a directory or off");
      } else {
        read.settings.StandingsDir = Upper(k->value) == "OFF" ? "" : k->value;
      }
    } else {
      fault("no setting has the key \"" + k->key + "\"");
    }
  }
  return read;
}

std::string SettingsFilePath(const std::string& config_path) {
  const std::string dir = DirectoryOf(config_path);
  // The root is a case of its own, or the join would begin with "//".
  return dir == "." ? kSettingsFileName : dir == "/" ? "/" + std::string(kSettingsFileName) : dir + "/" + kSettingsFileName;
}

std::optional<std::string> ReadSettingsText(Files& files, const std::string& path) {
  try {
    return ReadAnyCase(files, path, Links::kFollow);
  } catch (const FileError& e) {
    // ENOTDIR, a path component that is no directory, counts as a missing file too; other errors
    // end in Fail.
    if (e.errno_value == ENOENT || e.errno_value == ENOTDIR) return std::nullopt;
    Fail(ErrorNumberForErrno(e.errno_value), kStepSettingsFile);
  }
}

std::string WithSetting(std::string_view text, std::string_view key, std::string_view value) {
  const std::string line = std::string(key) + " = " + std::string(value);
  std::string out;
  bool set = false;
  for (const std::string& old : SplitLines(text)) {
    const std::optional<KeyLine> k = KeyLineOf(old);
    // `key` must be in lower case, since KeyLineOf lowers the line's key. Later duplicates must
    // go: the parser lets the last one win, so an old line left below would undo the new value.
    if (k && k->has_equals && k->key == key) {
      if (!set) out += line + "\n";
      set = true;
      continue;
    }
    out += old + "\n";
  }
  if (!set) out += line + "\n";
  return out;
}

}  // namespace flan
