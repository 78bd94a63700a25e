// The text rules every floor shares: numbers in the game's form, capitals,
// trimming, quotes, path separators and the name cleaner.
#include <gtest/gtest.h>

#include "door/base/text.h"

namespace flan::testing {
namespace {

// Runs tables of input and expected text through the shared string helpers, one row per rule.
// Numbers are checked in both directions, as printed and as read back from loose text. The name
// cleaner is checked together with the test for storable names, since the two must agree on which
// bytes are allowed.
TEST(NumberText, SignPositionAndWholeNumbers) {
  struct { double value; std::string want; } cases[] = {
      {15, " 15"}, {-5, "-5"}, {0, " 0"}, {100000, " 100000"}, {2.5, " 2.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.want) << c.value;
}

TEST(NumberValue, LeadingNumberWithBlanksSkipped) {
  struct { std::string text; double want; } cases[] = {
      {"00 B", 0}, {"200 ", 200}, {" 1 2x", 12}, {"-5", -5}, {"abc", 0}, {"", 0}, {"3.5.1", 3.5},
      {"1020 trailing", 1020},
  };
  // Blanks inside the number are skipped too, so " 1 2x" gives 12. Reading stops at the first
  // character that cannot belong, so "3.5.1" gives 3.5, and text without a leading number gives 0.
  for (const auto& c : cases) EXPECT_EQ(NumberValue(c.text), c.want) << c.text;
}

TEST(TextRules, CapitalsTrimmingQuotesAndSeparators) {
  struct {
    const char* name;
    std::string got, want;
  } cases[] = {
      {"capitals: ASCII letters only", Upper("local Caller\x84z"), "LOCAL CALLER\x84Z"},
      {"trimmed: blanks at both ends", Trimmed("  a b  "), "a b"},
      {"trimmed: only blanks", Trimmed("   "), ""},
      {"trimmed: tabs kept unless asked", Trimmed("\t x \t"), "\t x \t"},
      {"trimmed: blanks and tabs", Trimmed("\t x \t", " \t"), "x"},
      {"left", TrimmedLeft("  LOCAL "), "LOCAL "},
      {"right", TrimmedRight("  DOE  "), "  DOE"},
      {"right of nothing", TrimmedRight(""), ""},
      {"quotes", QuotesAsApostrophes("Jo \"JJ\" Doe\""), "Jo 'JJ' Doe'"},
      {"separators", ForwardSlashes("C:\\BBS\\node1/dorinfo1.def"), "C:/BBS/node1/dorinfo1.def"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(DropFileNames, QuotesAndControlBytesAreReplaced) {
  struct {
    std::string in, want;
    bool storable_as_typed;
  } cases[] = {
      {"Jane Doe", "Jane Doe", true},
      {"Jo \"JJ\" Doe", "Jo 'JJ' Doe", false},
      {std::string("A\x1b[2JB\x7f\x01", 8), "A [2JB  ", false},
      {"O'Brien \x8e", "O'Brien \x8e", true},  // code page 437 letters stay
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    // Each control byte becomes one blank, so the eight bytes of the escape sequence row stay
    // eight.
    EXPECT_EQ(SanitiseDropFileName(c.in), c.want);
    EXPECT_EQ(NameIsStorable(c.in), c.storable_as_typed);
    // Whatever the cleaner returns must be storable, or a cleaned name would still be refused.
    EXPECT_TRUE(NameIsStorable(SanitiseDropFileName(c.in)));
  }
}

}  // namespace
}  // namespace flan::testing
