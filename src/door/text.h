// Texts as the game writes and reads them: numbers in the game's own form,
// and the one rule that makes a name safe to show and store. Game code that
// only needs these includes this header, not the whole door.
#pragma once

#include <string>
#include <string_view>

namespace flan {

// Text of a number: a leading blank when not negative, else the minus sign.
std::string NumberText(double value);
// Number value of a text: the number it begins with, blanks skipped; 0 if none.
double NumberValue(std::string_view text);

// A name made safe to show and store: control bytes (below 32, and 127)
// would reach other callers' terminals and become blanks; a double quote
// cannot be stored in the roster and becomes an apostrophe. The drop file's
// names pass through it.
std::string SanitiseDropFileName(std::string_view name);
// Whether a typed name may be accepted as it is: true when the cleaner
// above would change nothing.
bool NameIsStorable(std::string_view name);

}  // namespace flan
