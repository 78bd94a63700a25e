// The title screen at the start of every call and its instructions question.
#pragma once

#include "door/door.h"
#include "gamefiles/call_state.h"

namespace flan {

// Clears the screen and asks whether instructions are needed; returns
// the answer, "Y" or "N".
std::string ShowTitle(Door& door, const CallState& call);

}  // namespace flan
