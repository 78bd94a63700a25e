// Reading the comma-separated item form shared by flan.cfg, the roster,
// the hall of fame and the history review: blanks and line ends before an
// item are skipped; a text item is enclosed in double quotes (which may
// enclose commas) or ends at the next comma or line end; a number item is a
// decimal number. Reading past the end, or a number item that is not a
// number, is a failure for the general error trap with the reader's step.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace flan {

// The largest whole number a game file holds: the game never writes one
// beyond it, and past it sums would stop adding up exactly.
inline constexpr double kLargestWholeNumber = 2147483647.0;

// A whole number as the game's files write it: decimal digits without
// blanks, a minus sign when negative. A fraction is cut and a number beyond
// kLargestWholeNumber held at it, so that a write never gives a file the
// next ReadWhole refuses.
std::string WholeNumberText(double value);

class ItemReader {
 public:
  ItemReader(std::string_view text, int step) : text_(text), step_(step) {}

  // The next text item. Throws DoorError 62 past the end. A comma that
  // ends its line (or the text) announces an empty item: "Name," gives
  // "Name" and "".
  std::string ReadText();
  // The next number item. Throws DoorError 62 past the end, 13 when the
  // item is not a decimal number (the reader then stands after it).
  double ReadNumber();
  // The next number item as a whole number within kLargestWholeNumber
  // either way: 13 for a fraction or a larger number, as for a non-number.
  double ReadWhole();
  // True when only blanks and line ends are left.
  bool AtEnd();
  // Bytes consumed so far.
  size_t Position() const { return pos_; }

 private:
  void SkipLeading();
  void SkipDelimiter();
  std::string_view text_;
  size_t pos_ = 0;
  bool after_comma_ = false;
  int step_;
};

// The file's lines without their CR LF or LF ends; a final line without an
// end counts, an empty file has no lines.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace flan
