// Joining the game: right after the roster load, a player on the roster
// passes through, a newcomer is offered a free slot with 100 points, and a
// caller who declines or finds all slots taken goes on as an onlooker
// without pies. Also the screen that ends every call while the game has
// too few players.
#pragma once

#include "play/game.h"

namespace flan {

// Settles the caller's standing (CallerSlot, PiesInHand, PlayedToday,
// ActivePlayers and the new row in memory); always returns.
void JoinStep(Game& game);

// The not-enough-players screen: marks the caller's row as a new day for
// the next call, saves the roster and returns to the BBS.
[[noreturn]] void TooFewPlayers(Game& game);

}  // namespace flan
