#include "door/setup/config.h"

#include <algorithm>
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

ConfigRead ReadConfigLoosely(std::string_view text) {
  ConfigRead read;
  try {
    read.config = ParseDoorConfig(text);
    return read;
  } catch (const DoorError& e) {
    if (e.step == kStepConfigLines) {
      read.lines_failure = e;
      return read;
    }
  }
  // The lines read; the items one by one, as the door reads them, on to
  // the first failure and, past it, from the next item on.
  std::vector<std::string> lines = SplitLines(text);
  read.config.BbsName = lines[0];
  read.config.DropFileDir = lines[1];
  read.config.BulletinOption = lines[2];
  read.config.BulletinDir = lines[3];
  read.config.BulletinFile = lines[4];
  read.config.LocalName = lines[7];
  size_t offset = 0;
  for (int n = 0; n < 9; ++n) {
    size_t end = text.find('\n', offset);
    offset = end == std::string_view::npos ? text.size() : end + 1;
  }
  std::string_view rest = text.substr(offset);
  ItemReader items(rest, kStepConfigItems);
  for (size_t k = 0; k < read.items.size(); ++k) {
    size_t start = items.Position();
    while (start < rest.size() && (rest[start] == ' ' || rest[start] == '\r' || rest[start] == '\n')) ++start;
    size_t stop = rest.find_first_of(",\r\n", start);
    if (stop == std::string_view::npos) stop = rest.size();
    read.items[k].text = TrimmedRight(rest.substr(start, stop - start));
    try {
      if (k == 0) read.config.ThrowRange = items.ReadNumber();
      if (k == 1) read.config.MinimumPlayers = items.ReadNumber();
      if (k == 2) read.config.PortRate = items.ReadText();
    } catch (const DoorError& e) {
      read.items[k].failure = e;
      rest = rest.substr(std::min(rest.size(), stop < rest.size() && rest[stop] == ',' ? stop + 1 : stop));
      items = ItemReader(rest, kStepConfigItems);
    }
  }
  return read;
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
