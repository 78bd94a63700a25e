/*
 * Works out who has won, who leads and how the players rank, all from the roster rows it is
 * handed. Winner and leader come from separate scans whose ties go opposite ways, so they can be
 * different slots; the master and the standings are built from both. Slot 0 stands for nobody.
 */
#include "gamefiles/standing.h"

#include <algorithm>

#include "door/base/text.h"

namespace flan {

namespace {

// Slot 0 counts as 0 points, so in LeaderSlot a first leader needs more than 0.
double PointsOf(const RosterRows& rows, int slot) { return slot == 0 ? 0 : rows[slot].PlayerPoints; }

}  // namespace

int WinnerSlot(const RosterRows& rows) {
  int winner = 0;
  // The scan doesn't stop at the first match: with slots 3 and 7 both past the mark, 7 wins even
  // if 3 has more points.
  for (int n = 1; n <= kRosterSlots; ++n)
    if (rows[n].PlayerPoints >= kWinningPoints) winner = n;
  return winner;
}

int LeaderSlot(const RosterRows& rows) {
  int leader = 0;
  for (int n = 1; n <= kRosterSlots; ++n)
    if (rows[n].PlayerPoints > PointsOf(rows, leader)) leader = n;
  return leader;
}

std::optional<GameMaster> MasterOf(const RosterRows& rows) {
  const int winner = WinnerSlot(rows);
  const int slot = winner > 0 ? winner : LeaderSlot(rows);
  if (slot == 0) return std::nullopt;
  return GameMaster{rows[slot].PlayerName, rows[slot].PlayerPoints, winner > 0};
}

std::string LeaderName(const RosterRows& rows, int slot) {
  std::string name = slot == 0 ? std::string() : rows[slot].PlayerName;
  if (name.size() < 21) name.resize(21, ' ');
  return name;
}

std::string LeaderScore(const RosterRows& rows, int slot) {
  const double points = PointsOf(rows, slot);
  return NumberText(points) + (points < 100 ? " " : "");
}

// The pointer leads into `players`, so it must not outlive these standings or a change to that
// vector.
const PlayerStanding* GameStandings::Of(int slot) const {
  for (const PlayerStanding& p : players)
    if (p.slot == slot) return &p;
  return nullptr;
}

GameStandings StandingsOf(const RosterRows& rows, int today) {
  GameStandings standings;
  for (int n = 1; n <= kRosterSlots; ++n) {
    const PlayerRow& row = rows[n];
    if (row.PlayerName.empty()) continue;
    standings.players.push_back(
        {n, 0, row.PlayerName, {}, row.PlayerPoints, PiesOnCalling(row, today), row.LastPlayDay == today});
  }
  // Rows were added in slot order, and the stable sort keeps that order among equal points.
  std::stable_sort(standings.players.begin(), standings.players.end(),
                   [](const PlayerStanding& a, const PlayerStanding& b) { return a.points > b.points; });
  for (size_t i = 0; i < standings.players.size(); ++i) {
    PlayerStanding& p = standings.players[i];
    // Points of 50, 50 and 30 give places 1, 1 and 3: a shared place uses up the next one.
    p.place = i > 0 && standings.players[i - 1].points == p.points ? standings.players[i - 1].place
                                                                    : static_cast<int>(i) + 1;
  }
  standings.leader_slot = LeaderSlot(rows);
  standings.winner_slot = WinnerSlot(rows);
  return standings;
}

}  // namespace flan
