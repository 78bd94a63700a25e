/*
 * Converts numbers to and from text, cleans and trims strings, and builds terminal colour codes.
 * The functions share no changing state and return new values, leaving their input as it was.
 * NameIsStorable compares a name with what SanitiseDropFileName makes of it, so a new cleaning
 * rule changes which names are accepted too.
 */
#include "door/base/text.h"

#include <charconv>
#include <cmath>
#include <string>

namespace flan {

std::string NumberText(double value) {
  std::string out = value < 0 ? "-" : " ";
  double magnitude = std::fabs(value);
  // Whole numbers below 1e15 fit a long long and print every digit: 5 gives " 5". The rest go
  // through float for its shortest text, so 0.1 gives " 0.1" but finer digits are lost.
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
    // Blanks between digits are skipped too: "1 2.5x" gives 12.5. Exponents are not read, so "1e5"
    // gives 1.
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

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string TrimmedLeft(std::string_view text, std::string_view chars) {
  const size_t first = text.find_first_not_of(chars);
  // With nothing left to keep, substr(npos) would throw.
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string TrimmedRight(std::string_view text, std::string_view chars) {
  const size_t last = text.find_last_not_of(chars);
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

std::string Trimmed(std::string_view text, std::string_view chars) { return TrimmedRight(TrimmedLeft(text, chars), chars); }

std::string QuotesAsApostrophes(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '"') c = '\'';
  return out;
}

std::string ForwardSlashes(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

std::string SanitiseDropFileName(std::string_view name) {
  std::string out = QuotesAsApostrophes(name);
  for (char& c : out) {
    // Where char is signed, bytes above 127 are negative and would count as below 32.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) c = ' ';
  }
  return out;
}

bool NameIsStorable(std::string_view name) { return SanitiseDropFileName(name) == name; }

std::string ColourCode(int fore, int back) {
  static const char* const kFore[9] = {";30;", ";34;", ";32;", ";36;", ";31;",
                                       ";35;", ";33;", ";37;", ";37;"};
  static const char* const kBack[9] = {"40m", "44m", "42m", "46m", "41m",
                                       "45m", "43m", "47m", "47m"};
  // Intensity is settled before fore is reduced: 12 on 0 becomes bright 4, giving ESC and
  // "[1;31;40m". Entry 8 repeats 7, so 8 is not bright.
  const std::string intensity = fore > 8 ? "1" : "0";
  if (fore > 8) fore -= 8;
  std::string code;
  if (fore >= 0 && fore <= 8) code = "\x1b[" + intensity + kFore[fore];
  if (back >= 0 && back <= 8) code += kBack[back];
  return code;
}

}  // namespace flan
