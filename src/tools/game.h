// The current game as flaninst --show prints it. The game's changes
// themselves (a new game, a removal) are the game files'
// (gamefiles/sysop_changes.h).
#pragma once

#include <functional>
#include <string>

#include "gamefiles/call_hold.h"
#include "gamefiles/roster.h"

namespace flan::tools {

// The roster as a table (slot, name, points, pies left, last day,
// adjustment, trap), then the leader, whether the game is won, and who is
// in a call now and since when. `board_of` gives, for a player's name, the
// board that vouched for it ("[CRUMB] Crumb Castle"), shown after the row;
// empty for a name of the BBS or the port.
std::string RosterReport(const RosterRows& rows, const CallsOnNow& calls,
                         const std::function<std::string(const std::string&)>& board_of = nullptr);

}  // namespace flan::tools
