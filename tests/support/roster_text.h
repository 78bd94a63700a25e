// Roster texts for tests: one row in the file's form, and a whole file with
// the given rows in slots 1.. and the rest free.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "gamefiles/roster.h"

namespace flan::testing {

inline std::string Row(const std::string& name, const std::string& numbers) {
  return "\"" + name + "\"," + numbers + "\r\n";
}
inline const std::string kFree = Row("", "0,0,0,0,0,0");

// A roster of players named "Player <slot>" with the given points.
inline PlayerRoster RosterOf(std::initializer_list<std::pair<int, double>> points) {
  PlayerRoster roster;
  for (auto [slot, p] : points) roster[slot] = {"Player " + std::to_string(slot), p};
  return roster;
}

inline std::string Roster(const std::vector<std::string>& rows) {
  std::string text;
  for (int n = 0; n < kRosterSlots; ++n) text += n < static_cast<int>(rows.size()) ? rows[n] : kFree;
  return text;
}

}  // namespace flan::testing
