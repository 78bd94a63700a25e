// Reads a terminal's bytes (UTF-8, as the door sends them to the browser)
// on standard input and prints the 80 x 25 screen a real terminal emulator
// (libvterm) makes of them: one JSON array per row, each cell
// [character, foreground, background, bold], colours as ANSI indexes
// (-1: the terminal's default). The browser test holds xterm.js's screen
// against it.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "codecs/cp437.h"
#include "support/vt_screen.h"

namespace {
std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned char>(c));
      out += hex;
    } else {
      out += c;
    }
  }
  return out + "\"";
}
}  // namespace

int main() {
  const std::string bytes((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  flan::testing::VtScreen screen(25, 80, true);
  screen.Feed(bytes);
  for (int row = 1; row <= 25; ++row) {
    std::string line = "[";
    for (int column = 1; column <= 80; ++column) {
      std::string ch;
      flan::AppendUtf8(ch, flan::Cp437Glyph(static_cast<unsigned char>(screen.Text(row, column, 1)[0])));
      line += (column > 1 ? "," : "") + std::string("[") + JsonString(ch) + "," + std::to_string(screen.Fore(row, column)) +
              "," + std::to_string(screen.Back(row, column)) + "," + (screen.Bold(row, column) ? "1" : "0") + "]";
    }
    std::cout << line << "]\n";
  }
  return 0;
}
