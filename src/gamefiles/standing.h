// The standing of a game read from its roster rows: who has won it and who
// leads it. The door and flaninst both judge a game by these rules.
#pragma once

#include <optional>
#include <string>

#include "gamefiles/roster.h"

namespace flan {

// The winner: the highest-numbered slot at kWinningPoints or more; 0 while
// the game is not won.
int WinnerSlot(const RosterRows& rows);

// The slot with the most points, the lowest on a tie; 0 when nobody has
// more than 0.
int LeaderSlot(const RosterRows& rows);
// Who a finished game is remembered by: the winner (the door's winner, the
// highest slot with 500 points or more), else the leader; nobody when no
// player has any points.
struct GameMaster {
  std::string name;
  double points = 0;
  bool won = false;
};
std::optional<GameMaster> MasterOf(const RosterRows& rows);

// The leader's name padded with blanks to 21 characters (never cut).
std::string LeaderName(const RosterRows& rows, int slot);
// The leader's points with their leading blank, one blank more below 100.
std::string LeaderScore(const RosterRows& rows, int slot);

}  // namespace flan
