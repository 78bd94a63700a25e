// The caller name entry: a caller whose name did not come from the drop
// file (a LOCAL session, or a drop file that names nobody) types a first and
// a last name, confirms them and says whether colour is wanted. A caller on
// the line also gives the name's password (port_login.h).
#pragma once

#include <string>
#include <string_view>

#include "play/game.h"

namespace flan {

// Lower-cases A to Z, then upper-cases a first letter a to z; every other
// character stays ("jOHN" gives "John", "3rd" stays "3rd").
std::string Capitalise(std::string_view name);

// Asks for the names until the caller confirms them, then the colour
// question; sets CallerName and UseColour. A typed name the roster could
// not store (a double quote), or, on the line, one the caller cannot have,
// is asked for again.
void EnterCallerName(Game& game);

}  // namespace flan
