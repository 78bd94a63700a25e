// The sysop's flan.cfg as the door reads it: nine lines, then three items.
// Pure, so that flaninst reads and checks a configuration with the door's
// own rule, without the door around it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/base/door_error.h"
#include "env/env.h"

namespace flan {

// The sysop's settings from flan.cfg, stored exactly as read.
struct DoorConfig {
  std::string BbsName;         // line 1
  std::string DropFileDir;     // line 2
  std::string BulletinOption;  // line 3: "N"/"n" = no hero bulletin
  std::string BulletinDir;     // line 4
  std::string BulletinFile;    // line 5
  std::string LocalName;       // line 8: status name of a LOCAL session
  double ThrowRange = 0;       // item 10
  double MinimumPlayers = 0;   // item 11
  std::string PortRate;        // item 12: speed, or "NO"/"no"
};

// Whether line 3 switches the hero bulletin off: "N" or "n"; anything else
// writes it after each completed call.
bool BulletinSwitchedOff(const DoorConfig& config);

// What the door shows when it cannot open the configuration file.
inline constexpr char kMissingConfigText[] = " There is no Flan.cfg file run the Flaninst program!";

// flan.cfg's text read as start-up reads it: lines 1 to 9 whole, then
// items 10 to 12. Throws DoorError 62 (step 101) for fewer than nine lines,
// and the item reader's errors (step 102) for the items.
DoorConfig ParseDoorConfig(std::string_view text);

// A line or item of flan.cfg that start-up cannot read.
struct ConfigGap {
  int part = 0;          // 1 to 9: a line; 10 to 12: an item
  std::string written;   // the item as the file has it; empty when missing
  DoorError error{0, 0};  // what start-up fails with there
};

// flan.cfg's text read by the same rule, going on past what cannot be read,
// so that the sysop's other settings survive one bad item: what reads fills
// `config`, each part that does not leaves its field as it was and comes
// back as a gap, in the file's order. A file of fewer than nine lines has
// its missing lines and all three items as gaps; an item 10 or 11 that is
// no number is a gap and the next item is read after it.
std::vector<ConfigGap> ReadDoorConfig(std::string_view text, DoorConfig& config);

// The configuration file a command tail names, as start-up takes it:
// "flan.cfg" for an empty tail and for LOCAL (in any case), else the tail
// as written, so that the door and flaninst --config name one file.
std::string ConfigPathForTail(std::string_view tail);

// The configuration file's text as start-up reads it (the name as written,
// else found without regard to case; a link followed); nullopt when it
// cannot be opened, which is the missing-configuration exit. A FIFO, a
// device or a file beyond the read bound is DoorError 54 or 59 at step 130.
std::optional<std::string> ReadConfigText(Files& files, const std::string& path);

// The port's speed an item 12 other than "NO"/"no" sets, as a number:
// nullopt for blanks (the port keeps its speed); 0, a speed no port runs
// at, for a text that is no number of at most eight digits.
std::optional<long> PortRateOf(std::string_view item);

}  // namespace flan
