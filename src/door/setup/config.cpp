#include "door/setup/config.h"

#include <optional>
#include <string>
#include <vector>

#include "door/base/door_error.h"
#include "door/base/items.h"
#include "door/base/steps.h"
#include "door/base/text.h"

namespace flan {

std::vector<ConfigGap> ReadDoorConfig(std::string_view text, DoorConfig& config) {
  std::vector<ConfigGap> gaps;
  const std::vector<std::string> lines = SplitLines(text);
  // Lines 6, 7 and 9 are read and not used.
  std::string* const fields[9] = {&config.BbsName,      &config.DropFileDir, &config.BulletinOption,
                                  &config.BulletinDir,  &config.BulletinFile, nullptr,
                                  nullptr,              &config.LocalName,    nullptr};
  for (size_t n = 0; n < 9; ++n) {
    if (n >= lines.size())
      gaps.push_back({static_cast<int>(n) + 1, "", {kReadPastEnd, kStepConfigLines}});
    else if (fields[n])
      *fields[n] = lines[n];
  }
  if (lines.size() < 9) {
    for (int item = 10; item <= 12; ++item) gaps.push_back({item, "", {kReadPastEnd, kStepConfigLines}});
    return gaps;
  }
  // Items 10 to 12 follow the ninth line.
  size_t offset = 0;
  for (int n = 0; n < 9; ++n) {
    size_t end = text.find('\n', offset);
    offset = end == std::string_view::npos ? text.size() : end + 1;
  }
  const std::string_view rest = text.substr(offset);
  ItemReader items(rest, kStepConfigItems);
  auto item = [&](int part, auto read) {
    const size_t start = items.Position();
    try {
      read();
    } catch (const DoorError& e) {
      // The reader stands after a number that is none, so the next item
      // is read on; the item is named as written, without the blanks and
      // the delimiter around it.
      std::string written(rest.substr(start, items.Position() - start));
      written = Trimmed(written, " \r\n,");
      gaps.push_back({part, written, e});
    }
  };
  item(10, [&] { config.ThrowRange = items.ReadNumber(); });
  item(11, [&] { config.MinimumPlayers = items.ReadNumber(); });
  item(12, [&] { config.PortRate = items.ReadText(); });
  return gaps;
}

DoorConfig ParseDoorConfig(std::string_view text) {
  DoorConfig config;
  const std::vector<ConfigGap> gaps = ReadDoorConfig(text, config);
  if (!gaps.empty()) throw gaps.front().error;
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
