// The game session flow: everything a call does between start-up and the
// return to the BBS, in its order: set-up, the caller's name, the title,
// the roster with joining (or the winner's screen), the history review,
// the board, the daily theft offer, the arrival cartoon, the throwing loop,
// the snide remarks, the trap offer and the end of the turn.
#pragma once

#include "door/session/door.h"

namespace flan {

// Runs the call; ends through one of the door's exits.
void RunGameSession(Door& door);

}  // namespace flan
