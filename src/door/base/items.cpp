/*
 * Cuts a text into items or lines, and writes whole numbers that read back as items. Each read
 * skips blanks and line ends, takes one item and swallows the delimiter behind it, so the next
 * read starts at the following item. Between reads the reader carries its position and whether a
 * comma came last, which tells a text read that an empty item may follow.
 */
#include "door/base/items.h"

#include <algorithm>
#include <cmath>

#include "door/base/door_error.h"

namespace flan {

namespace {
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
}  // namespace

void ItemReader::SkipLeading() {
  while (pos_ < text_.size() && (text_[pos_] == ' ' || IsLineEnd(text_[pos_]))) ++pos_;
}

// After an item: blanks, then one comma or one line end.
void ItemReader::SkipDelimiter() {
  while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  after_comma_ = false;
  if (pos_ >= text_.size()) return;
  if (text_[pos_] == ',') {
    ++pos_;
    after_comma_ = true;
  } else if (text_[pos_] == '\r') {
    // CR LF is one line end here, and so is a CR alone.
    ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  } else if (text_[pos_] == '\n') {
    ++pos_;
  }
}

std::string WholeNumberText(double value) {
  // std::clamp lets a NaN through, and casting it to an integer is undefined. Otherwise 2.9 gives
  // "2" and 3e9 gives "2147483647".
  if (std::isnan(value)) value = 0;
  return std::to_string(
      static_cast<long long>(std::clamp(std::trunc(value), -kLargestWholeNumber, kLargestWholeNumber)));
}

double ItemReader::ReadWhole() {
  const double value = ReadNumber();
  if (value != std::floor(value) || std::fabs(value) > kLargestWholeNumber) Fail(kBadData, step_);
  return value;
}

bool ItemReader::AtEnd() {
  SkipLeading();
  return pos_ >= text_.size();
}

std::string ItemReader::ReadText() {
  if (after_comma_) {
    size_t p = pos_;
    while (p < text_.size() && text_[p] == ' ') ++p;
    // After "Name," and a line end, this read returns "" and takes that line end. Without it,
    // AtEnd would skip to the next line and its first item would be returned instead.
    if (p >= text_.size() || IsLineEnd(text_[p])) {
      pos_ = p;
      SkipDelimiter();
      return "";
    }
  }
  if (AtEnd()) Fail(kReadPastEnd, step_);
  std::string item;
  if (text_[pos_] == '"') {
    size_t close = text_.find('"', pos_ + 1);
    // An unclosed quote takes the rest of the text, line ends included.
    if (close == std::string_view::npos) close = text_.size();
    item = std::string(text_.substr(pos_ + 1, close - pos_ - 1));
    pos_ = std::min(close + 1, text_.size());
    // Anything between the closing quote and the delimiter is dropped.
    while (pos_ < text_.size() && text_[pos_] != ',' && !IsLineEnd(text_[pos_])) ++pos_;
  } else {
    size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != ',' && !IsLineEnd(text_[pos_])) ++pos_;
    item = std::string(text_.substr(start, pos_ - start));
  }
  SkipDelimiter();
  return item;
}

double ItemReader::ReadNumber() {
  after_comma_ = false;
  if (AtEnd()) Fail(kReadPastEnd, step_);
  size_t start = pos_;
  while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != ' ' && !IsLineEnd(text_[pos_]))
    ++pos_;
  std::string_view item = text_.substr(start, pos_ - start);
  size_t i = 0;
  bool negative = false;
  if (i < item.size() && (item[i] == '-' || item[i] == '+')) negative = item[i++] == '-';
  double value = 0;
  int digits = 0;
  while (i < item.size() && item[i] >= '0' && item[i] <= '9') {
    value = value * 10 + (item[i++] - '0');
    ++digits;
  }
  if (i < item.size() && item[i] == '.') {
    double scale = 0.1;
    for (++i; i < item.size() && item[i] >= '0' && item[i] <= '9'; ++i, scale /= 10) {
      value += (item[i] - '0') * scale;
      ++digits;
    }
  }
  // A reader that goes on after the failure (flaninst keeping the other
  // settings of a flan.cfg) reads the next item after this one.
  SkipDelimiter();
  // Digits on either side of the point count, so ".5" and "5." pass while "-" fails. The limit is
  // tested before the sign is applied and so holds both ways.
  if (digits == 0 || i != item.size() || !std::isfinite(value) || value > 1e15) Fail(kBadData, step_);
  return negative ? -value : value;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    size_t stop = end;
    // Just one CR is cut, and a blank line gives an empty string.
    if (stop > start && text[stop - 1] == '\r') --stop;
    lines.emplace_back(text.substr(start, stop - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace flan
