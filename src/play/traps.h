// Traps: on leaving, a player names someone who deserves a pie with a brick
// in it. Whenever that player later throws at the setter and the setter
// ducks, the thrower loses 20 points instead of 5 (the throwing loop does
// that part). Each player has at most one trap; the offer replaces it.
#pragma once

#include <string>

#include "play/game.h"

namespace flan {

inline constexpr int kTrapBoxLines = 23;
inline constexpr int kTrapBoxWidth = 46;

// Line r (1..23) of the offer's box, 46 code page 437 characters written at
// column value 1 (screen columns 2 to 47).
std::string TrapBoxLine(int r);

// The offer: the box, then a key. A player on the roster leaves only with
// the letter of a named slot, which becomes their TrapTarget; anybody else
// leaves with the first key and sets nothing.
void TrapOffer(Game& game);

}  // namespace flan
