// The daily theft: on the first call of a day, a player holding at least
// five pies may try once to steal five pies from another player. The
// dialog lives in the shaded corner under the board's left panel; the
// right panel's letters name the victims.
#pragma once

#include "play/game.h"

namespace flan {

// How many pies one theft moves, and the account below which a player's
// pies can no longer be taken before their next call.
inline constexpr double kStolenPies = 5;
inline constexpr double kTheftLimit = -10;

// floor(r x 3) + 1 for a random r in [0, 1): 1 is a caught thief, 2 and 3
// a theft that worked.
int StealDraw(double r);

// Whether the flow offers the theft: first call of the day, five pies.
bool StealIsOffered(const CallState& call);

// The offer, the choice of a victim and the attempt. After "Y" the caller
// cannot back out; only a letter of a player still to be robbed ends the
// choosing. The thief's pies change at once, the victim's account through
// the roster's merging save; the victim's history entry is appended here.
void StealOffer(Game& game);

}  // namespace flan
