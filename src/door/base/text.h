// Texts as the game writes and reads them: numbers in the game's own form,
// the one rule that makes a name safe to show and store, and the small text
// rules every floor shares (capitals, trimming, quotes, path separators),
// each written once here.
#pragma once

#include <string>
#include <string_view>

namespace flan {

// Text of a number: a leading blank when not negative, else the minus sign.
std::string NumberText(double value);
// Number value of a text: the number it begins with, blanks skipped; 0 if none.
double NumberValue(std::string_view text);

// Letters a to z as capitals; every other byte as it is.
std::string Upper(std::string_view text);

// `text` without the characters of `chars` (blanks unless told) at both
// ends, at its start, or at its end.
std::string Trimmed(std::string_view text, std::string_view chars = " ");
std::string TrimmedLeft(std::string_view text, std::string_view chars = " ");
std::string TrimmedRight(std::string_view text, std::string_view chars = " ");

// Every double quote as an apostrophe: a quoted item of the game's files
// cannot hold one.
std::string QuotesAsApostrophes(std::string_view text);

// A path as the sysop writes it, with "\" separating like "/", in the
// form the file system takes ("C:\BBS\DOOR" is "C:/BBS/DOOR").
std::string ForwardSlashes(std::string_view path);

// A name made safe to show and store: control bytes (below 32, and 127)
// would reach other callers' terminals and become blanks; a double quote
// cannot be stored in the roster and becomes an apostrophe. The drop file's
// names pass through it.
std::string SanitiseDropFileName(std::string_view name);
// Whether a typed name may be accepted as it is: true when the cleaner
// above would change nothing.
bool NameIsStorable(std::string_view name);

// The code of colour pair (fore, back): a foreground above 8 is the bright
// form of fore - 8; a number out of range leaves that half out. The
// screens and the score bulletins colour by the same codes.
std::string ColourCode(int fore, int back);

}  // namespace flan
