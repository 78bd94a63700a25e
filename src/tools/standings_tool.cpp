/*
 * Writes the score bulletins and the hero bulletin on demand, and checks and reads the setting
 * that says where the score bulletins go. WriteStandingsNow treats the two as separate jobs: the
 * directory it is given, or else the one in the settings file, decides the first, and flan.cfg
 * decides the second. A DoorError or a refusal in the first is put on io.err and still leaves the
 * second its turn.
 */
#include "tools/standings_tool.h"

#include <cstdio>
#include <ostream>

#include "door/base/error_texts.h"
#include "door/base/text.h"
#include "door/setup/config.h"
#include "door/setup/drop_file.h"
#include "door/setup/settings_file.h"
#include "gamefiles/hall_of_fame.h"
#include "gamefiles/hero_bulletin.h"
#include "gamefiles/roster.h"
#include "gamefiles/standing.h"
#include "screens/hero_screen.h"
#include "screens/standings_store.h"

namespace flan::tools {

std::optional<std::string> CheckStandingsDir(std::string& value, const DirectoryCheck& is_directory) {
  for (unsigned char c : value)
    if (c < 32 || c == 127) return "Control characters (a line break, a tab) cannot stand in flanbash.conf.";
  value = Trimmed(value, " \t");
  while (value.size() > 1 && value.back() == '/') value.pop_back();
  // Tested after the trimming, so an answer of blanks alone is refused too.
  if (value.empty()) return "Give a directory (bulletins, say, in the game directory) or off.";
  // The word counts in either case and wins over a directory of that name; ./off still reaches
  // one.
  if (Upper(value) == "OFF") {
    value = kStandingsOff;
    return std::nullopt;
  }
  if (!is_directory(value)) return "There is no directory " + value + " (make it first, writable by the game's group).";
  return std::nullopt;
}

std::string StandingsDirSetting(Files& files, const std::string& config_path) {
  const std::optional<std::string> text = ReadSettingsText(files, files.Resolve(SettingsFilePath(config_path)));
  const std::string dir = text ? ParseSettingsFile(*text).settings.StandingsDir : "";
  // A missing settings file and an empty entry both read as off.
  return dir.empty() ? kStandingsOff : dir;
}

namespace {

// The hero bulletin as a completed call would leave it now.
void WriteHeroBulletinNow(ToolStreams io, Files& files, const DoorConfig& config, const LocalTime& now) {
  const std::optional<RosterRows> rows = ReadRosterRows(files);
  // Without a roster the screen is composed from empty rows, not refused.
  const RosterRows none{};
  const RosterRows& shown = rows ? *rows : none;
  const int leader = LeaderSlot(shown);
  char date[16];
  // The remainders bound the digits so that the text fits `date`: month 3, day 7 gives 03-07- and
  // then four digits of the year.
  std::snprintf(date, sizeof date, "%02d-%02d-%04d", now.month % 100, now.day % 100, now.year % 10000);
  const std::string path = ConfiguredPath(files, config.BulletinDir, config.BulletinFile);
  StoreHeroBulletin(files, path,
                    ComposeHeroScreen(ReadHallOfFame(files), LeaderName(shown, leader), LeaderScore(shown, leader), date));
  io.out << "Wrote the hero bulletin " << path << ".\n";
}

}  // namespace

int WriteStandingsNow(const std::string& given, const std::string& config_path, ToolStreams io, Files& files,
                      Clock& clock) {
  const LocalTime now = clock.Now();
  // Only ever moves from kDone to kNotDone, so a hero bulletin written later does not hide a
  // failure of the score bulletins.
  int status = kDone;
  const std::string dir = given.empty() ? StandingsDirSetting(files, config_path) : given;
  if (dir == kStandingsOff) {
    io.out << "The score bulletins are off (" << kStandingsDirKey << " in " << kSettingsFileName << ").\n";
  } else {
    try {
      StoreStandings(files, dir, now);
      io.out << "Wrote standings.ans, standings.txt, standings.html and standings.json into " << dir << ".\n";
    } catch (const StandingsRefused& refused) {
      io.err << "flaninst: the score bulletins in " << dir << " were not written: " << refused.words << ".\n";
      status = kNotDone;
    } catch (const DoorError& failure) {
      io.err << "flaninst: the score bulletins in " << dir << " were not written: " << FailureWords(failure) << ".\n";
      status = kNotDone;
    }
  }
  const std::optional<std::string> cfg = files.Read(files.Resolve(config_path), Links::kFollow);
  if (!cfg) return status;
  DoorConfig config;
  // A file with any gap, or with the bulletin switched off, ends the work quietly: the status is
  // then that of the score bulletins alone.
  if (!ReadDoorConfig(*cfg, config).empty() || BulletinSwitchedOff(config)) return status;
  try {
    WriteHeroBulletinNow(io, files, config, now);
  } catch (const BulletinRefused& refused) {
    io.err << "flaninst: the hero bulletin was not written: " << refused.words << ".\n";
    status = kNotDone;
  } catch (const DoorError& failure) {
    io.err << "flaninst: the hero bulletin was not written: " << FailureWords(failure) << ".\n";
    status = kNotDone;
  }
  return status;
}

}  // namespace flan::tools
