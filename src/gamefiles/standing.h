// The standing of a game read from its roster rows: who has won it and who
// leads it. The door and flaninst both judge a game by these rules.
#pragma once

#include <optional>
#include <string>
#include <vector>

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

// A player's line in the standings of the current game.
struct PlayerStanding {
  int slot = 0;
  int place = 0;  // 1 the most points; players with equal points share one
  std::string name;
  std::string board;  // the board the player calls from; empty in a game of one board
  double points = 0;
  double pies = 0;  // what a call today starts with (PiesOnCalling)
  bool played_today = false;
};

// The standings the score bulletins show: every named slot, by place and
// then by slot, with the game's leader and winner (0: none).
struct GameStandings {
  std::vector<PlayerStanding> players;
  int leader_slot = 0;
  int winner_slot = 0;
  // Whether the players come from several boards. A game of one board has
  // none, and its bulletins leave the board's column empty.
  bool has_boards = false;

  // The line of `slot`; nullptr when it is nobody's.
  const PlayerStanding* Of(int slot) const;
};

// The standings of `rows` on day `today` (of the month): a player played
// today when the row's last completed call was on that day.
GameStandings StandingsOf(const RosterRows& rows, int today);

}  // namespace flan
