#include "screens/bulletin_text.h"

#include <cstdio>

#include "codecs/cp437.h"
#include "door/base/text.h"

namespace flan {

namespace {

// ASCII of bytes 128 to 255, in order; "?" for the line and block pictures.
constexpr const char* kAscii[128] = {
    "C", "u", "e", "a", "a", "a", "a", "c", "e", "e", "e", "i", "i", "i", "A", "A",       // 128
    "E", "ae", "AE", "o", "o", "o", "u", "u", "y", "O", "U", "c", "L", "Y", "Pt", "f",    // 144
    "a", "i", "o", "u", "n", "N", "a", "o", "?", "-", "-", "1/2", "1/4", "!", "<<", ">>",  // 160
    "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",       // 176
    "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",       // 192
    "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",       // 208
    "a", "ss", "G", "pi", "S", "s", "u", "t", "F", "Th", "O", "d", "oo", "f", "e", "n",   // 224
    "=", "+-", ">=", "<=", "(", ")", "/", "~", "o", ".", ".", "v", "n", "2", "#", " ",    // 240
};

}  // namespace

std::string ShownName(std::string_view name) { return SanitiseDropFileName(name); }

std::string Utf8Text(std::string_view cp437) {
  std::string out;
  for (char c : cp437) AppendUtf8(out, Cp437Glyph(static_cast<unsigned char>(c)));
  return out;
}

std::string AsciiText(std::string_view cp437) {
  std::string out;
  for (char c : cp437) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 128)
      out += c;
    else
      out += kAscii[u - 128];
  }
  return out;
}

std::string HtmlEscaped(std::string_view utf8) {
  std::string out;
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 32 || u == 127) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", u);
      out += code;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace flan
