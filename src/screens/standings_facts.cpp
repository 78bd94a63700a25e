/*
 * Reduces the hall of fame, a date and the standings' slots to strings and pointers the bulletin
 * pages can place directly.
 */
#include "screens/standings_facts.h"

#include <cstdio>

#include "door/base/items.h"
#include "door/base/text.h"
#include "screens/bulletin_text.h"

namespace flan {

std::vector<FameLine> FameLines(const HallOfFame& fame) {
  std::vector<FameLine> lines;
  for (int k = 1; k <= kFameEntries; ++k) {
    FameLine line{k, Trimmed(ShownName(fame[k].FameDate)), Trimmed(ShownName(fame[k].FameName))};
    // Skipping an empty entry leaves the others' numbers alone: with entry 2 empty, entry 3 keeps
    // game 3 and HeroesPage still puts it on page[14].
    if (!line.date.empty() || !line.name.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

std::string BulletinDate(const LocalTime& t) {
  char date[16];
  // The remainders bound each field, so the text always fits the 16 bytes.
  std::snprintf(date, sizeof date, "%02d-%02d-%04d", t.month % 100, t.day % 100, t.year % 10000);
  return date;
}

std::string Whole(double value) { return WholeNumberText(value); }

// Slot 0 means nobody and is never looked up; callers must test for nullptr.
const PlayerStanding* LeaderOf(const GameStandings& s) { return s.leader_slot ? s.Of(s.leader_slot) : nullptr; }
const PlayerStanding* WinnerOf(const GameStandings& s) { return s.winner_slot ? s.Of(s.winner_slot) : nullptr; }

}  // namespace flan
