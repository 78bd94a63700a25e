// The settings the door's start-up reads from a flan.cfg text, one per line,
// so that a test compares them whole and a failure shows which one differs.
#pragma once

#include <string>

#include "door/session/door.h"

namespace flan::testing {

struct DoorSettings {
  std::string bbs_name, drop_dir, bulletin, bulletin_dir, bulletin_file, local_name;
  double range = 0, min_players = 0;
  std::string rate;
};

inline std::string SettingsText(const DoorSettings& s) {
  return "BbsName=" + s.bbs_name + "\nDropFileDir=" + s.drop_dir + "\nBulletinOption=" + s.bulletin +
         "\nBulletinDir=" + s.bulletin_dir + "\nBulletinFile=" + s.bulletin_file + "\nLocalName=" + s.local_name +
         "\nThrowRange=" + std::to_string(s.range) + "\nMinimumPlayers=" + std::to_string(s.min_players) +
         "\nPortRate=" + s.rate + "\n";
}

// Settings with only the board's name.
inline DoorConfig ConfigNamed(const std::string& bbs_name) {
  DoorConfig config;
  config.BbsName = bbs_name;
  return config;
}

// What the door reads from `cfg_text`.
inline std::string DoorReads(const std::string& cfg_text) {
  DoorConfig c = ParseDoorConfig(cfg_text);
  return SettingsText({c.BbsName, c.DropFileDir, c.BulletinOption, c.BulletinDir, c.BulletinFile, c.LocalName,
                       c.ThrowRange, c.MinimumPlayers, c.PortRate});
}

}  // namespace flan::testing
