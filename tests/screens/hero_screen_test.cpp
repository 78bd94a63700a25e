// The hero screen's padding rules and columns.
#include <gtest/gtest.h>

#include "door/session/door.h"
#include "door/base/door_error.h"
#include "gamefiles/hall_of_fame.h"
#include "gamefiles/hero_bulletin.h"
#include "screens/game_over.h"
#include "screens/hero_screen.h"
#include "support/fake_env.h"
#include "support/fame_text.h"

namespace flan::testing {
namespace {

// Entry n of the hall of fame stands on screen line n + 11, the first on 12 and the tenth on 21;
// the tests pick the line an altered entry affects by this.
class HeroScreen : public ::testing::Test {
 protected:
  HeroScreenLines Compose(const std::string& first_line = "Jane Doe,12-24-93\r\n") {
    // The leader's text is 29 characters, so from column 65 it runs to 93 and its tail falls
    // outside the 80-column record.
    return ComposeHeroScreen(ParseHallOfFame(TenLines(first_line)), "Bob Roe" + std::string(14, ' ') + "and more",
                             " 135", "06-15-2026");
  }
  // The bulletin's bytes of screen line `line` (1-based), columns from..to.
  static std::string Cells(const std::string& bytes, int line, int from, int to) {
    return bytes.substr((line - 1) * 80 + (from - 1), to - from + 1);
  }
};

TEST_F(HeroScreen, BulletinIsTwentyOneRecordsWithTheTextsAtTheirColumns) {
  HeroScreenLines lines = Compose();
  std::string bytes = BulletinBytes(lines);
  ASSERT_EQ(bytes.size(), 1680u);
  EXPECT_EQ(bytes.find('\r'), std::string::npos);
  EXPECT_EQ(Cells(bytes, 1, 1, 80), std::string(80, ' '));
  EXPECT_EQ(Cells(bytes, 8, 15, 71), std::string(57, '\xC4'));
  EXPECT_EQ(Cells(bytes, 10, 1, 32), "   Game #  - Date  -  Pie Master");
  EXPECT_EQ(Cells(bytes, 11, 61, 74), "Current Leader");
  EXPECT_EQ(Cells(bytes, 11, 75, 80), "      ");
  EXPECT_EQ(Cells(bytes, 12, 1, 47), "     1 -    12-24-93   Jane Doe                ");
  EXPECT_EQ(Cells(bytes, 13, 65, 80), "Bob Roe         ");  // the leader's name cut by the record
  EXPECT_EQ(Cells(bytes, 15, 67, 72), "Points");
  EXPECT_EQ(Cells(bytes, 17, 68, 71), " 135");
  EXPECT_EQ(Cells(bytes, 19, 62, 78), "Date Last Updated");
  EXPECT_EQ(Cells(bytes, 21, 1, 12), "    10 -    ");
  EXPECT_EQ(Cells(bytes, 21, 67, 76), "06-15-2026");
  EXPECT_EQ(Cells(bytes, 21, 77, 80), "    ");
  for (int line = 3; line <= 7; ++line) {
    SCOPED_TRACE(line);
    EXPECT_EQ(lines[line - 1].size(), 77u);
    EXPECT_EQ(lines[line - 1].substr(0, 6), "      ");
    EXPECT_NE(lines[line - 1].find('\xB2'), std::string::npos);
    EXPECT_EQ(lines[line - 1].find_first_not_of(std::string(" \xB2")), std::string::npos);
  }
  // Composed lines may be longer than a record, here 82, 90 and 84 characters. BulletinBytes cuts
  // them to 80, which keeps the total at 21 * 80 = 1680.
  EXPECT_EQ(lines[10].size(), 82u);
  EXPECT_EQ(lines[11].size(), 90u);
  EXPECT_EQ(lines[13].size(), 84u);
}

TEST_F(HeroScreen, LongNamesAndDatesPushTheRightColumn) {
  // A ten-character date in entry 2 moves the leader's name 2 columns right.
  std::string text = TenLines("a,b\r\n");
  text.replace(text.find("02-01-93"), 8, "02-01-1993");
  std::string bytes = BulletinBytes(ComposeHeroScreen(ParseHallOfFame(text), "Leader", " 135", "06-15-2026"));
  EXPECT_EQ(Cells(bytes, 13, 65, 80), "  Leader        ");
  // Entry 6's name of 30 characters moves the score 6 columns right.
  text = TenLines("a,b\r\n");
  size_t at = text.find("Player 6");
  text.replace(at, 8, std::string(30, 'S'));
  bytes = BulletinBytes(ComposeHeroScreen(ParseHallOfFame(text), "L", " 135", "06-15-2026"));
  EXPECT_EQ(Cells(bytes, 17, 74, 77), " 135");
  // Line 13's name pushed past the record is cut.
  text = TenLines("a,b\r\n");
  at = text.find("Player 2");
  // The same overrun of 6 moves the leader's name from column 65 to 71. Ten columns are left up to
  // 80, so the eleven characters lose their last.
  text.replace(at, 8, std::string(30, 'W'));
  bytes = BulletinBytes(ComposeHeroScreen(ParseHallOfFame(text), "Leader Name", " 135", "06-15-2026"));
  EXPECT_EQ(Cells(bytes, 13, 71, 80), "Leader Nam");
}

}  // namespace
}  // namespace flan::testing
