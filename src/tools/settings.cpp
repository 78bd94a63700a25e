/*
 * Turns the sysop's settings into the text of flan.cfg and back. Reading starts from the usual
 * values and lays over them whatever ReadDoorConfig could read, so a damaged file still gives a
 * full set; ValuesFromConfig is the strict form that throws instead. Writing takes the twelve
 * parts in order through ValueOfPart. ConfigText writes the texts as they come, so an answer has
 * to pass CheckValue first.
 */
#include "tools/settings.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "door/setup/config.h"
#include "door/setup/drop_file.h"
#include "door/base/items.h"
#include "door/base/text.h"

namespace flan::tools {

const std::array<SettingInfo, kSettingCount> kSettings = {{
    {kBbsName, "--bbs-name", "BBS name", "the BBS's name, shown when a caller leaves (line 1)"},
    {kDropDir, "--drop-dir", "Drop-file directory", "the directory the BBS writes its drop file into, or the drop file itself (line 2)"},
    {kBulletin, "--bulletin", "Write the hero bulletin (Y/N)", "Y or N: write the All Time Hero Screen (line 3)"},
    {kBulletinDir, "--bulletin-dir", "Bulletin directory", "the directory of the hero bulletin (line 4)"},
    {kBulletinFile, "--bulletin-file", "Bulletin file name", "the hero bulletin's file name (line 5)"},
    {kLocalName, "--local-name", "Name on the local status line", "the name shown in a LOCAL session (line 8)"},
    {kRange, "--range", "Throw range", "throw range K >= 1: a duck 1 in K, a miss 1 in K, else a hit (item 10)"},
    {kMinPlayers, "--min-players", "Minimum players (1-20)", "players needed before anyone can play, 1-20 (item 11)"},
    {kRate, "--rate", "Port rate (NO = the caller's rate)", "NO, or the speed to open the port at, 300-115200 (item 12)"},
}};

namespace {

constexpr const char* kSpeeds[] = {"300", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};

// What the sysop typed, without blanks or tabs around it.
std::string Typed(std::string_view text) { return Trimmed(text, " \t"); }

// Gives a number the look a sysop would type: 4.0 becomes 4, 2.5 stays 2.5. The limit of 1e15
// keeps the cast to long long in range; larger values and infinity go through %g.
std::string NumberAsTyped(double value) {
  if (value == std::floor(value) && std::fabs(value) < 1e15) return std::to_string(static_cast<long long>(value));
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// A whole number from lo to hi written in digits only.
bool WholeInRange(const std::string& text, long lo, long hi) {
  // Ten characters at most keep std::stoll from overflowing and still admit 2147483647, the
  // highest limit used here. A sign is no digit, so -5 is refused unconverted.
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  long long value = std::stoll(text);
  return value >= lo && value <= hi;
}

// Stops at one character, so the root directory / is left whole, while games// becomes games.
std::string WithoutTrailingSeparator(std::string dir) {
  while (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  return dir;
}

// The bytes are read as unsigned: with a signed char, an accented letter above 127 would be
// negative and count as below 32.
bool HasControlByte(std::string_view text) {
  for (unsigned char c : text)
    if (c < 32 || c == 127) return true;
  return false;
}

}  // namespace

ConfigValues DefaultValues() {
  ConfigValues v;
  v.value = {"My BBS", ".", "Y", ".", "HEROS.ANS", "Sysop", "4", "2", "NO"};
  return v;
}

ConfigValues ValuesFromConfig(std::string_view text) {
  KeptValues kept = ValuesKeptFromConfig(text);
  if (!kept.gaps.empty()) throw kept.gaps.front().error;
  return kept.values;
}

// The caller must keep `part` within 1 to 12 and `v` alive while it uses the reference. Part 8,
// for example, is index 7, the local name.
const std::string& ValueOfPart(const ConfigValues& v, int part) {
  const std::string* parts[12] = {&v.value[kBbsName],     &v.value[kDropDir],      &v.value[kBulletin],
                                  &v.value[kBulletinDir], &v.value[kBulletinFile], &v.line6,
                                  &v.line7,               &v.value[kLocalName],    &v.line9,
                                  &v.value[kRange],       &v.value[kMinPlayers],   &v.value[kRate]};
  return *parts[part - 1];
}

KeptValues ValuesKeptFromConfig(std::string_view text) {
  DoorConfig config;
  KeptValues kept{DefaultValues(), ReadDoorConfig(text, config)};
  auto read = [&](int part) {
    for (const ConfigGap& gap : kept.gaps)
      if (gap.part == part) return false;
    return true;
  };
  const std::vector<std::string> lines = SplitLines(text);
  ConfigValues& v = kept.values;
  if (read(1)) v.value[kBbsName] = config.BbsName;
  if (read(2)) v.value[kDropDir] = config.DropFileDir;
  if (read(3)) v.value[kBulletin] = std::string(BulletinSwitchedOff(config) ? "N" : "Y");
  if (read(4)) v.value[kBulletinDir] = config.BulletinDir;
  if (read(5)) v.value[kBulletinFile] = config.BulletinFile;
  if (read(6)) v.line6 = lines[5];
  if (read(7)) v.line7 = lines[6];
  if (read(8)) v.value[kLocalName] = config.LocalName;
  if (read(9)) v.line9 = lines[8];
  if (read(10)) v.value[kRange] = NumberAsTyped(config.ThrowRange);
  if (read(11)) v.value[kMinPlayers] = NumberAsTyped(config.MinimumPlayers);
  if (read(12)) v.value[kRate] = config.PortRate;
  return kept;
}

std::string ConfigText(const ConfigValues& v) {
  std::string text;
  for (int part = 1; part <= 12; ++part) text += ValueOfPart(v, part) + "\r\n";
  return text;
}

std::optional<std::string> CheckValue(SettingId id, std::string& value, std::string_view bulletin,
                                      const DirectoryCheck& is_directory) {
  // Comes before the cases because a line break inside any value would push the later lines of
  // flan.cfg out of place.
  if (HasControlByte(value)) return "Control characters (a line break, a tab) cannot stand in flan.cfg.";
  switch (id) {
    case kBbsName:
      if (Typed(value).empty()) return "The BBS name cannot be empty.";
      return std::nullopt;
    case kLocalName:
      return std::nullopt;
    case kBulletin:
      value = Upper(Typed(value));
      if (value != "Y" && value != "N") return "Answer Y (write the hero bulletin) or N (do not).";
      return std::nullopt;
    case kDropDir:
    case kBulletinDir:
      value = WithoutTrailingSeparator(Typed(value));
      // With the bulletin off, the directory is tidied but not checked. `bulletin` is compared as
      // it stands, so it must have been through the kBulletin case first: a lower-case n would not
      // match.
      if (id == kBulletinDir && bulletin == "N") return std::nullopt;
      if (value.empty()) return "Give a directory (. is the game directory).";
      if (id == kDropDir && DropFileKindOf(value) != DropFileKind::kNone) {
        // The drop file itself: the BBS writes it for each call, so only
        // the directory it goes into must be there already.
        const size_t cut = value.find_last_of("/\\");
        // The part before the last separator: node1/FILE gives node1, /FILE gives / and a bare
        // FILE gives the current directory.
        const std::string dir = cut == std::string::npos ? "." : cut == 0 ? value.substr(0, 1) : value.substr(0, cut);
        if (!is_directory(dir)) return "There is no directory " + dir + " for the drop file.";
        return std::nullopt;
      }
      if (!is_directory(value)) return "There is no directory " + value + ".";
      return std::nullopt;
    case kBulletinFile:
      value = Typed(value);
      if (bulletin == "N") return std::nullopt;
      if (value.empty()) return "Give the bulletin's file name.";
      if (value.find_first_of("/\\") != std::string::npos)
        return "The bulletin file is a name alone; its directory is the bulletin directory.";
      return std::nullopt;
    case kRange:
      value = Typed(value);
      if (!WholeInRange(value, 1, 2147483647)) return "The throw range must be a whole number of at least 1.";
      return std::nullopt;
    case kMinPlayers:
      value = Typed(value);
      if (!WholeInRange(value, 1, 20)) return "The minimum number of players must be a whole number from 1 to 20.";
      return std::nullopt;
    case kRate:
      value = Upper(Typed(value));
      if (value == "NO") return std::nullopt;
      // Compared as text, so 09600 is refused though it equals 9600. The message below repeats
      // kSpeeds and has to change with it.
      for (const char* speed : kSpeeds)
        if (value == speed) return std::nullopt;
      return "The port rate must be NO or one of 300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200.";
    case kSettingCount:
      break;
  }
  return std::nullopt;
}

}  // namespace flan::tools
