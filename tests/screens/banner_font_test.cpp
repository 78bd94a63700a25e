// The banner font's layout and its two ways of drawing cells.
#include <gtest/gtest.h>

#include "screens/banner_font.h"

namespace flan::testing {
namespace {

TEST(BannerFont, LaysOutGlyphsWithTheirGapsAndDrawsEachCellWithTheInk) {
  struct {
    const char* name;
    const char* text;
    BannerSpacing spacing;
    std::array<std::string, kGlyphRows> want;
  } cases[] = {
      {"one letter", "L", {}, {"*   ", "*   ", "*   ", "*   ", "****"}},
      {"letter gap", "LO", {}, {"*     ** ", "*    *  *", "*    *  *", "*    *  *", "****  ** "}},
      {"word gap adds to the letter gap", "L L", {1, 2}, {"*      *   ", "*      *   ", "*      *   ",
                                                           "*      *   ", "****   ****"}},
      {"no glyph: four empty cells", "L?", {0, 2}, {"*       ", "*       ", "*       ", "*       ",
                                                     "****    "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RenderBanner(c.text, '*', c.spacing), c.want);
  }
}

TEST(BannerFont, HalfBlocksPairTwoCellRowsAndTheLastWithAnEmptyOne) {
  // "A" is " ## ", "#  #", "####", "#  #", "#  #".
  const std::array<std::string, kHalfBlockRows> want = {
      "\xDC\xDF\xDF\xDC",  // lower only, upper only
      "\xDB\xDF\xDF\xDB",  // both, upper only
      "\xDF  \xDF",         // the fifth row over nothing; neither is a blank
  };
  EXPECT_EQ(RenderBannerHalfBlocks("A"), want);
}

}  // namespace
}  // namespace flan::testing
