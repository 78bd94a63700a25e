// The game session flow: everything a call does between start-up and the
// return to the BBS.
#pragma once

#include "door/door.h"

namespace flan {

// Runs the call; ends through one of the door's exits.
void RunGameSession(Door& door);

}  // namespace flan
