// The title screen at the start of every call and its instructions question.
#pragma once

#include "door/door.h"
#include <string>

namespace flan {

// Clears the screen and asks whether instructions are needed; returns
// the answer, "Y" or "N".
std::string ShowTitle(Door& door);

}  // namespace flan
