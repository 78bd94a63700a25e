// Rosters for tests, the one builder of them: rows in the file's form (a
// text, as a test writes players.txt or compares it whole; the numbers given
// as written, so that a row may hold what no number is) and rows as values
// (a Player in its slot, the rest free).
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "gamefiles/roster.h"

namespace flan::testing {

// One row in the file's form: the quoted name, then `numbers` as written.
inline std::string Row(const std::string& name, const std::string& numbers) {
  return "\"" + name + "\"," + numbers + "\r\n";
}
inline const std::string kFree = Row("", "0,0,0,0,0,0");

// The whole file: `rows` in slots 1.., the rest free.
inline std::string Roster(const std::vector<std::string>& rows) {
  std::string text;
  for (int n = 0; n < kRosterSlots; ++n) text += n < static_cast<int>(rows.size()) ? rows[n] : kFree;
  return text;
}

// The row of a player with `points` and 15 pies who last played on the 3rd.
inline std::string Playing(const std::string& name, int points) {
  return Row(name, std::to_string(points) + ",15,3,0,0,0");
}

// A player in a slot, as a call finds the row; StealAttempted is 0.
struct Player {
  int slot;
  std::string name;
  double points = 100;
  double pies = 0;
  double day = 15;
  double adjustment = 0;
  double trap = 0;
};

// The rows with each player in its slot and the other slots free.
inline RosterRows RowsOf(const std::vector<Player>& players) {
  RosterRows rows{};
  for (const Player& p : players) rows[p.slot] = {p.name, p.points, p.pies, p.day, 0, p.adjustment, p.trap};
  return rows;
}

// Rows of players named "Player <slot>" with the given points.
inline RosterRows RowsOf(std::initializer_list<std::pair<int, double>> points) {
  std::vector<Player> players;
  for (auto [slot, p] : points) players.push_back({slot, "Player " + std::to_string(slot), p, 0, 0});
  return RowsOf(players);
}

// The same as a call's roster.
inline PlayerRoster RosterOf(std::initializer_list<std::pair<int, double>> points) {
  PlayerRoster roster;
  roster.rows = RowsOf(points);
  return roster;
}

}  // namespace flan::testing
