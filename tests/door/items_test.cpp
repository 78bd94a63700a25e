// The comma-separated item form the game's text files are read in, and
// the split into lines.
#include <gtest/gtest.h>

#include "door/base/door_error.h"
#include "door/base/items.h"
#include "env/env.h"

namespace flan {
namespace {

// Each case reads `kinds` ('t' text, 'n' number) and expects the items
// joined by '|', or the error number when the reading fails.
TEST(ItemReader, ReadsTheCommaSeparatedItemForm) {
  struct { const char* name; std::string text; std::string kinds; std::string want; } cases[] = {
      {"quoted text keeps its commas", "\"Smith, Jo\",12\r\n", "tn", "Smith, Jo|12"},
      {"blanks and line ends before items", "  a ,\r\n\r\n  -5 ,b", "tnt", "a |-5|b"},
      {"number ends at a blank", "10 20\n", "nn", "10|20"},
      {"empty item between commas", "a,,b", "ttt", "a||b"},
      {"comma before a line end announces an empty item", "Name,\r\nNext,x\r\n", "ttt", "Name||Next"},
      {"so does a comma that ends the text", "Name,", "tt", "Name|"},
      {"text after a closing quote is dropped", "\"a\"junk,b", "tt", "a|b"},
      {"unclosed quote runs to the end", "\"abc", "t", "abc"},
      {"past the end", "1,2", "nnn", "error 62"},
      {"not a number", "12x,3", "n", "error 13"},
      {"empty number", ",3", "n", "error 13"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ItemReader reader(c.text, 250);
    std::string got;
    try {
      for (size_t i = 0; i < c.kinds.size(); ++i) {
        if (i > 0) got += "|";
        if (c.kinds[i] == 't') {
          got += reader.ReadText();
        } else {
          double v = reader.ReadNumber();
          got += std::to_string(static_cast<long long>(v));
        }
      }
    } catch (const DoorError& e) {
      EXPECT_EQ(e.step, 250);
      got = "error " + std::to_string(e.number);
    }
    EXPECT_EQ(got, c.want);
  }
}

TEST(SplitLines, CrLfOrLfAndALastLineWithoutEnd) {
  struct { std::string text; std::vector<std::string> want; } cases[] = {
      {"a\r\nb\nc", {"a", "b", "c"}},
      {"", {}},
      {"\r\n\r\n", {"", ""}},
      {std::string(100000, 'x') + "\n", {std::string(100000, 'x')}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitLines(c.text), c.want);
}

// Lines under bounds, fed whole or a byte at a time: with bounds that keep
// everything they are SplitLines' lines; a line past the byte bound is cut
// there (a CR just past it counts as the line end it is), and lines past the
// count are left.
TEST(BoundedLines, SplitLikeAFileAndCutAtTheBounds) {
  struct {
    const char* name;
    std::string text;
    LineBounds bounds;
    std::vector<std::string> want;
  } cases[] = {
      {"CR LF, LF, a last line without end", "a\r\nb\nc", {20, 4}, {"a", "b", "c"}},
      {"empty", "", {20, 4}, {}},
      {"empty lines", "\r\n\r\n", {20, 4}, {"", ""}},
      {"a lone CR at the end", "ab\r", {20, 4}, {"ab"}},
      {"two CRs: one is the end", "ab\r\r\n", {20, 4}, {"ab\r"}},
      {"exactly the bound, then CR LF", "abcd\r\nz", {20, 4}, {"abcd", "z"}},
      {"one past the bound", "abcde\r\nz", {20, 4}, {"abcd", "z"}},
      {"a CR inside, past the bound", "abcd\rX\n", {20, 4}, {"abcd"}},
      {"a long line", std::string(100000, 'x') + "\r\nshort\r\n", {20, 4}, {"xxxx", "shor"}},
      {"lines past the count", "1\n2\n3\n4\n", {2, 4}, {"1", "2"}},
      {"a long last line wanted", "1\n" + std::string(5000, 'y'), {2, 4}, {"1", "yyyy"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BoundedLinesOf(c.text, c.bounds), c.want);
    BoundedLines bytewise(c.bounds);
    for (char ch : c.text) bytewise.Add(std::string_view(&ch, 1));
    EXPECT_EQ(bytewise.Take(), c.want);
    if (c.bounds.lines == 20) {
      EXPECT_EQ(BoundedLinesOf(c.text, {20, 1 << 20}), SplitLines(c.text));
    }
  }
  // Once the last line wanted has ended, nothing more is asked for.
  BoundedLines two({2, 4});
  EXPECT_TRUE(two.Add("1\n2"));
  EXPECT_FALSE(two.Add("22222\nmore"));
}

}  // namespace
}  // namespace flan
