// When two names are one player's, and when they only look alike. A player
// is the exact name, byte for byte, everywhere: the roster's rows, the port's
// passwords and who vouched for a name. Beside it every name has a
// look-alike key, so that "Alice  Smith", "Alice Smith " and "Alîce Smith"
// are known for what they look like to the other players: "Alice Smith". The
// port refuses a new name whose key a held name has, and flaninst finds the
// held name a sysop means by it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace flan {

// The longest name a caller may type at the port: the width of a name on
// the board.
inline constexpr size_t kLongestTypedName = 28;

// Whether `a` and `b` name the same player: the exact bytes.
bool SameName(std::string_view a, std::string_view b);

// Blanks at both ends dropped and every run of blanks inside made one: what
// a typed name is stored as.
std::string TidyName(std::string_view name);

// The look-alike key: the tidy name with every code page 437 letter in
// lower case and without its accent ("Alîce  SMITH " gives "alice smith").
// Letters with no plain form stay themselves.
std::string LookAlikeKey(std::string_view name);

// The names of `held` that `name` means: the exact one when it is held,
// else every held name with the same look-alike key (none, one or, from
// before keys were kept, several).
std::vector<std::string> HeldNamesMeant(const std::vector<std::string>& held, std::string_view name);

// The names of `held` that look alike, from before keys were kept: each
// group two or more different names of one look-alike key, the groups in
// the order of their first name in `held`, each group's names in the order
// held.
std::vector<std::vector<std::string>> LookAlikeGroups(const std::vector<std::string>& held);

}  // namespace flan
