/*
 * Converts numbers to and from the game's text form and cleans names byte by byte, without any
 * state kept between calls.
 */
#include "door/text.h"

#include <charconv>
#include <cmath>
#include <string>

namespace flan {

std::string NumberText(double value) {
  std::string out = value < 0 ? "-" : " ";
  double magnitude = std::fabs(value);
  // The bound keeps the cast within long long. Other values are shortened through float: 0.1 + 0.2
  // gives " 0.3", not seventeen digits.
  if (magnitude == std::floor(magnitude) && magnitude < 1e15) {
    out += std::to_string(static_cast<long long>(magnitude));
  } else {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, static_cast<float>(magnitude));
    out.append(buf, res.ptr);
  }
  return out;
}

double NumberValue(std::string_view text) {
  size_t i = 0;
  auto skip_blanks = [&] {
    while (i < text.size() && text[i] == ' ') ++i;
  };
  skip_blanks();
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  double value = 0;
  bool point = false;
  double scale = 0.1;
  for (;; ++i) {
    // Blanks between digits are skipped as well, and no exponent is read: "1 2.5x" gives 12.5,
    // "1E3" gives 1.
    skip_blanks();
    if (i >= text.size()) break;
    char c = text[i];
    if (c >= '0' && c <= '9') {
      if (point) {
        value += (c - '0') * scale;
        scale /= 10;
      } else {
        value = value * 10 + (c - '0');
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  return negative ? -value : value;
}

std::string SanitiseDropFileName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    // Where char is signed, bytes from 128 up would compare below 32 and be blanked.
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) c = ' ';
    if (c == '"') c = '\'';
  }
  return out;
}

bool NameIsStorable(std::string_view name) { return SanitiseDropFileName(name) == name; }

}  // namespace flan
