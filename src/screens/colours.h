// The colours a call shows its screens in: the sysop's scheme (kolor.txt,
// gamefiles/colour_scheme.h) and the caller's choice whether colour codes
// are sent at all. The call's state (play/call_state.h) is a CallColours,
// so every screen takes the call's colours without knowing the rest of it.
#pragma once

#include "door/session/door.h"
#include "gamefiles/colour_scheme.h"

namespace flan {

struct CallColours {
  bool UseColour = false;  // colour codes are sent
  ColourScheme Colours;   // the sysop's twelve colour pairs
};

// Sends pair k's colour code through the door when `use_colour` is set; does
// nothing at all otherwise. k outside 1..12 sends nothing.
void SelectColourPair(Door& door, const ColourScheme& scheme, bool use_colour, int k);
// The same with the call's scheme and UseColour.
void SelectColourPair(Door& door, const CallColours& colours, int k);

}  // namespace flan
