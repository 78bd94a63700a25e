/*
 * Gathers the game's standings, hall of fame and colours into one bulletin and puts its four
 * renderings into a directory. StoreStandings takes the lock, calls StandingsNow, renders the
 * forms and replaces the files one after another, asking before each whether the place is
 * acceptable. A refusal is carried out of the locked block and thrown after it; otherwise the
 * directory is flushed once at the end.
 */
#include "screens/standings_store.h"

#include <array>
#include <optional>
#include <utility>

#include "gamefiles/hero_bulletin.h"
#include "gamefiles/lock_files.h"
#include "gamefiles/roster.h"
#include "gamefiles/standing.h"
#include "gamefiles/steps.h"

namespace flan {

StandingsBulletin StandingsNow(Files& files, const LocalTime& now) {
  StandingsBulletin bulletin;
  bulletin.written = now;
  if (std::optional<RosterRows> rows = ReadRosterRows(files)) bulletin.standings = StandingsOf(*rows, now.day);
  try {
    bulletin.fame = ReadHallOfFame(files);
  } catch (const DoorError&) {
    bulletin.fame = ParseHallOfFame(EmptyHallOfFame());
  }
  try {
    bulletin.colours = LoadColourScheme(files);
  } catch (const DoorError&) {
    bulletin.colours = ColourScheme{};
  }
  return bulletin;
}

void StoreStandings(Files& files, const std::string& dir, const LocalTime& now) {
  // An empty `dir` gets no slash, which would turn the names into paths at the root; "out" becomes
  // "out/".
  const std::string base = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  std::optional<BulletinRefusal> refusal;
  {
    auto lock = TakeLock(files, kLockOfBulletin);
    const StandingsBulletin bulletin = StandingsNow(files, now);
    // All four forms are rendered before the first replace, so a failure in rendering leaves the
    // old files alone.
    const std::array<std::pair<const char*, std::string>, 4> forms = {{
        {kStandingsAnsiFile, StandingsAnsi(bulletin)},
        {kStandingsTextFile, StandingsText(bulletin)},
        {kStandingsHtmlFile, StandingsHtml(bulletin)},
        {kStandingsJsonFile, StandingsJson(bulletin)},
    }};
    GuardFileErrors(kStepStandingsWrite, true, [&] {
      for (const auto& [name, bytes] : forms) {
        const bool written = files.ReplaceUnflushedIfAdmitted(base + name, bytes, [&](const PlaceFacts& place) {
          refusal = BulletinPlaceFault(place);
          if (refusal) refusal->words = name + std::string(" ") + refusal->words;
          return !refusal;
        });
        // The forms after a refused one are not tried.
        if (!written) break;
      }
    });
  }
  if (refusal) throw StandingsRefused{{refusal->error_number, kStepStandingsPlace}, refusal->words};
  GuardFileErrors(kStepStandingsWrite, true, [&] { files.FlushDirectory(base + kStandingsJsonFile); });
}

}  // namespace flan
