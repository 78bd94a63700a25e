// The bounded line reader: the one rule by which the door splits a text
// into lines, for a file as Files::ReadLines reads it piece by piece and for
// a text already in memory alike. Pure; the file layer feeds it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace flan {

// How much of a file of lines a bounded read keeps: the first `lines`
// lines, each cut to its first `line_bytes` bytes. The rest of a longer line
// is skipped as it is read, never held, so a file of one endless line costs
// no more memory than one of short ones.
struct LineBounds {
  size_t lines;
  size_t line_bytes;
};

// Splits bytes fed to it in any pieces into lines under `bounds`, by the rule
// of every text file the door reads: a line ends at LF, a CR right before
// the LF is no part of it, a last line without an end counts and an empty
// text has no lines. A file's reader and a text's reader both use it, so
// that the two give the same lines.
class BoundedLines {
 public:
  explicit BoundedLines(LineBounds bounds) : bounds_(bounds) {}
  // Takes the next bytes; false once every line wanted is complete, when
  // nothing more need be read.
  bool Add(std::string_view bytes) {
    while (!bytes.empty()) {
      if (!open_) {
        if (lines_.size() >= bounds_.lines) return false;
        lines_.emplace_back();
        open_ = true;
        seen_ = 0;
      }
      const size_t end = bytes.find('\n');
      const std::string_view part = bytes.substr(0, end);
      // One byte past the bound is kept until the line ends, so that a CR
      // ending a line of exactly the bound is known for the line end it is.
      std::string& line = lines_.back();
      if (line.size() <= bounds_.line_bytes) line.append(part.substr(0, bounds_.line_bytes + 1 - line.size()));
      seen_ += part.size();
      if (end == std::string_view::npos) return true;
      EndLine();
      bytes.remove_prefix(end + 1);
    }
    return open_ || lines_.size() < bounds_.lines;
  }
  // The lines; the last may have had no end.
  std::vector<std::string> Take() {
    if (open_) EndLine();
    return std::move(lines_);
  }

 private:
  void EndLine() {
    std::string& line = lines_.back();
    if (seen_ == line.size() && !line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > bounds_.line_bytes) line.resize(bounds_.line_bytes);
    open_ = false;
  }
  LineBounds bounds_;
  std::vector<std::string> lines_;
  bool open_ = false;  // the last line has begun and not yet ended
  size_t seen_ = 0;    // bytes of the open line so far, kept or not
};

// The lines of `text` under `bounds`, as BoundedLines gives them.
inline std::vector<std::string> BoundedLinesOf(std::string_view text, LineBounds bounds) {
  BoundedLines lines(bounds);
  lines.Add(text);
  return lines.Take();
}

}  // namespace flan
