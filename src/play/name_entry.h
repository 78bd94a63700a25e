// The caller name entry: a caller whose name did not come from the drop
// file (a LOCAL session, or a drop file that names nobody) types a first and
// a last name and confirms them, then says whether colour is wanted. The
// entrance (entrance.h) says whether the name must be proved, and how.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "door/session/door.h"

namespace flan {

// Lower-cases A to Z, then upper-cases a first letter a to z; every other
// character stays ("jOHN" gives "John", "3rd" stays "3rd").
std::string Capitalise(std::string_view name);

// Whether the caller may play as the confirmed name; when not, it has told
// the caller why, and the names are asked for again.
using ProveName = std::function<bool(Door& door, const std::string& name)>;

// Asks for the names until the caller confirms them; gives "First Last". A
// typed name the roster could not store (a double quote) is asked for
// again. Without `prove` (the console's player, the sysop's own) the names
// are taken as typed. With it the name is one the line's other callers
// will meet: each name is tidied (gamefiles/names.h), the whole is at most
// kLongestTypedName characters, and `prove` has the last word.
std::string EnterName(Door& door, const ProveName& prove = {});

// "Do you want color : " until the caller answers Y or N.
bool AskColour(Door& door);

}  // namespace flan
