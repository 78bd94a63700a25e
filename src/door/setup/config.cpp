#include "door/setup/config.h"

#include <optional>
#include <string>
#include <vector>

#include "door/base/door_error.h"
#include "door/base/items.h"
#include "door/base/steps.h"
#include "door/base/text.h"

namespace flan {


DoorConfig ParseDoorConfig(std::string_view text) {
  std::vector<std::string> lines = SplitLines(text);
  if (lines.size() < 9) Fail(kReadPastEnd, kStepConfigLines);
  DoorConfig config;
  config.BbsName = lines[0];
  config.DropFileDir = lines[1];
  config.BulletinOption = lines[2];
  config.BulletinDir = lines[3];
  config.BulletinFile = lines[4];
  config.LocalName = lines[7];
  // Items 10 to 12 follow the ninth line.
  size_t offset = 0;
  for (int n = 0; n < 9; ++n) {
    size_t end = text.find('\n', offset);
    offset = end == std::string_view::npos ? text.size() : end + 1;
  }
  ItemReader items(text.substr(offset), kStepConfigItems);
  config.ThrowRange = items.ReadNumber();
  config.MinimumPlayers = items.ReadNumber();
  config.PortRate = items.ReadText();
  return config;
}

bool BulletinSwitchedOff(const DoorConfig& config) {
  return config.BulletinOption == "N" || config.BulletinOption == "n";
}

std::string ConfigPathForTail(std::string_view tail) {
  const std::string path = TrimmedLeft(tail);
  const std::string upper = Upper(path);
  return upper.empty() || upper == "LOCAL" ? "flan.cfg" : path;
}

std::optional<std::string> ReadConfigText(Files& files, const std::string& path) {
  try {
    return ReadAnyCase(files, path, Links::kFollow);
  } catch (const FileError& e) {
    // A FIFO, a device or a huge file is no configuration the sysop forgot
    // to write: it is reported and logged like any damaged file.
    if (e.errno_value == kNotARegularFile || e.errno_value == kFileTooLarge)
      Fail(ErrorNumberForErrno(e.errno_value), kStepConfigKind);
    return std::nullopt;
  }
}

std::optional<long> PortRateOf(std::string_view text) {
  const std::string digits = Trimmed(text);
  if (digits.empty()) return std::nullopt;
  if (digits.size() > 8 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  long value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

}  // namespace flan
