// Texts of the game (code page 437 bytes) as the score bulletins carry
// them: cleaned of control bytes as every screen shows a name, as UTF-8 for
// the web page and the scripts' file, as plain ASCII for readers without
// the PC's characters, and escaped for HTML and JSON.
#pragma once

#include <string>
#include <string_view>

namespace flan {

// A name as the bulletins show it: the one name cleaner of the game
// (control bytes become blanks, double quotes apostrophes).
std::string ShownName(std::string_view name);

// Code page 437 text as UTF-8: each byte the character a PC shows for it.
std::string Utf8Text(std::string_view cp437);

// Code page 437 text in ASCII: bytes below 128 as they are, the accented
// letters as their letters ("é" e, "Æ" AE), the Greek and the signs by
// their look ("ß" ss, "½" 1/2, "≤" <=), every other picture byte "?".
std::string AsciiText(std::string_view cp437);

// UTF-8 text for HTML, safe in an element's text and in a quoted
// attribute: & < > " ' as character references.
std::string HtmlEscaped(std::string_view utf8);

// UTF-8 text as a JSON string, quotes included: " and \ escaped, control
// characters as \u00XX.
std::string JsonString(std::string_view utf8);

}  // namespace flan
