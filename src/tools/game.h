// The current game as the sysop looks after it: the roster shown as a
// table, and the end of a game, which records its master in the hall of
// fame before the roster goes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "gamefiles/roster.h"

namespace flan::tools {

// The roster as a table (slot, name, points, pies left, last day,
// adjustment, trap), then the leader and whether the game is won.
std::string RosterReport(const RosterRows& rows);

// Who a finished game is remembered by: the winner (the door's winner, the
// highest slot with 500 points or more), else the leader; nobody when no
// player has any points.
struct GameMaster {
  std::string name;
  double points = 0;
  bool won = false;
};
std::optional<GameMaster> MasterOf(const RosterRows& rows);

// hiscores.txt with `name` and `date` as the newest game: the new entry on
// top, the file's first nine entries below it (the oldest of ten drops
// out), entries the file lacks left empty. `old_text` is the file as it
// stands (empty when there is none).
std::string HallOfFameWith(std::string_view old_text, std::string_view name, std::string_view date);

}  // namespace flan::tools
