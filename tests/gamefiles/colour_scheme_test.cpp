// The colour file's forms and its failures (the pairs' codes are in
// tests/screens/colours_test.cpp).
#include <gtest/gtest.h>

#include "door/base/door_error.h"
#include "gamefiles/colour_scheme.h"
#include "support/fake_env.h"
#include "support/expect_error.h"

namespace flan::testing {
namespace {

// Reads the colour file's 24 numbers as twelve pairs of fore and back, and checks the error and
// step that each faulty file gives. Numbers builds the input: it counts from 1 and keeps the
// remainder by 16, so the 16th number is 0 and the 24th is 8.
std::string Numbers(const std::string& separator, int count = 24) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += std::to_string(i % 16) + (i < count ? separator : "");
  return text;
}

TEST(ColourScheme, OneLineCommasBlanksOrOneNumberPerLineReadTheSame) {
  ColourScheme want = ParseColourScheme(Numbers("\r\n"));
  EXPECT_EQ(want.pairs[1].fore, 1);
  EXPECT_EQ(want.pairs[1].back, 2);
  // Pair k takes numbers 2k-1 and 2k, so pair 12 takes the 23rd and 24th: 7 and 8.
  EXPECT_EQ(want.pairs[12].fore, 7);
  EXPECT_EQ(want.pairs[12].back, 8);
  // The last text also has blanks in front and a line after the 24th number, which is not read.
  for (const std::string& text : {Numbers(","), Numbers(" "), Numbers(", "), "  " + Numbers("  \n") + "\r\n99 junk"}) {
    SCOPED_TRACE(text);
    ColourScheme got = ParseColourScheme(text);
    for (int k = 1; k <= 12; ++k) {
      EXPECT_EQ(got.pairs[k].fore, want.pairs[k].fore);
      EXPECT_EQ(got.pairs[k].back, want.pairs[k].back);
    }
  }
}

TEST(ColourScheme, MissingShortOrNonNumbersFail) {
  struct {
    const char* name;
    std::optional<std::string> text;
    int number, step;
  } cases[] = {
      {"missing", std::nullopt, kFileNotFound, 240},
      {"23 numbers", Numbers(",", 23), kReadPastEnd, 241},
      {"a word", "red," + Numbers(",", 23), kBadData, 241},
      {"too large", "99999999," + Numbers(",", 23), kBadData, 241},
      {"binary", std::string("\x01\x02\xff", 3), kBadData, 241},
  };
  // A word in front of 23 numbers still makes 24 items, so the word is at fault and not the count.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEnv env;
    if (c.text) env.disk().Put("kolor.txt", *c.text);
    EXPECT_TRUE(FailsWith(c.number, c.step, [&] { LoadColourScheme(env.disk()); }));
  }
}

}  // namespace
}  // namespace flan::testing
