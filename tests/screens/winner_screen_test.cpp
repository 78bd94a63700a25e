// The winner's screen: the cup on a terminal, its bytes and its pieces.
#include <gtest/gtest.h>

#include <fstream>

#include "gamefiles/colour_scheme.h"
#include "screens/winner_screen.h"
#include "support/door_fixture.h"
#include "support/door_settings.h"
#include "support/fake_env.h"
#include "support/roster_text.h"
#include "support/vt_screen.h"

namespace flan::testing {
namespace {

class WinnerScreenTest : public ::testing::Test {
 protected:
  WinnerScreenTest() {
    door.OpenSerialLine({"", "", "", "COM1", "2400 BAUD,N,8,1"});
    call.UseColour = true;
    call.Colours = ParseColourScheme("1 0 14 1 3 0 7 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 12 4");
  }
  // The caller's screen before the leaving message cleared it.
  void RenderBeforeLeaving() {
    const std::string& out = env.caller().output;
    vt.Feed(out.substr(0, out.rfind("\x1b[2J", out.rfind("\xAE Leaving"))));
  }
  FakeEnv env;
  Door door{env, ConfigNamed("Dux BBS")};
  CallColours call;
  VtScreen vt;
};

TEST_F(WinnerScreenTest, WinnersCupWithTheNameOnRowEightAndTheTextsInTheirPlaces) {
  PlayerRoster roster = RosterOf({{3, 500}, {5, 520}});
  roster[5].PlayerName = "Twenty Characters Xy";  // 20 characters: over the right wall
  const int winner = 5;
  env.caller().Type("x");
  EXPECT_EQ(EndOf([&] { WinnerScreen(door, call, winner, roster); }), ExitReason::kReturned);
  RenderBeforeLeaving();
  EXPECT_EQ(vt.Text(8, 34, 20), "Twenty Characters Xy");
  EXPECT_EQ(vt.Fore(8, 34), 3);  // pair 2: bright yellow on blue
  EXPECT_TRUE(vt.Bold(8, 34));
  EXPECT_EQ(vt.Back(8, 34), 4);
  EXPECT_EQ(vt.Text(2, 32, 13), "To the Winner");
  EXPECT_EQ(vt.Text(4, 37, 3), "The");
  EXPECT_EQ(vt.Text(6, 35, 7), "Spoils!");
  EXPECT_EQ(vt.Text(11, 15, 8), "Victory!");
  EXPECT_EQ(vt.Text(11, 54, 8), "Victory!");
  EXPECT_EQ(vt.Fore(11, 15), 7);
  EXPECT_TRUE(vt.Bold(11, 15));
  EXPECT_EQ(vt.Back(11, 54), 1);
  EXPECT_EQ(vt.Text(18, 37, 4), "Hero");
  EXPECT_EQ(vt.Text(22, 25, 28), " Press any key to continue  ");
  // Row 1 holds the two walls' outer bands in bright cyan; rows 22 to 25
  // hold nothing of the cup.
  EXPECT_EQ(vt.Fore(1, 19), 6);
  EXPECT_EQ(vt.Fore(1, 58), 6);
  EXPECT_TRUE(vt.Bold(1, 19));
  EXPECT_EQ(vt.Text(1, 25, 28), std::string(28, ' '));
  EXPECT_EQ(vt.Text(23, 1, 80), std::string(80, ' '));
}

// On a terminal whose own background is white (xterm's), every cell the
// cup draws still stands on the background the drawing means: black, or
// red under "Victory!" and "Hero". A half block's other half is a cell's
// background too.
TEST_F(WinnerScreenTest, CupShowsOnItsOwnBackgroundsOnAWhiteTerminal) {
  PlayerRoster roster = RosterOf({{3, 500}});
  env.caller().Type("x");
  EXPECT_EQ(EndOf([&] { WinnerScreen(door, call, 3, roster); }), ExitReason::kReturned);
  vt.LightTheme();
  RenderBeforeLeaving();
  int drawn = 0;
  for (int row = 1; row <= 21; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (vt.Text(row, column, 1) == " ") continue;
      ++drawn;
      auto within = [&](int r, int from, size_t length) {
        return row == r && column >= from && column < from + static_cast<int>(length);
      };
      const bool on_red = within(11, 15, 8) || within(11, 54, 8) || within(18, 37, 4);
      const bool the_name = within(8, 34, roster[3].PlayerName.size());
      EXPECT_EQ(vt.Back(row, column), the_name ? 4 : on_red ? 1 : 0)
          << "row " << row << ", column " << column << ": " << Readable(vt.Text(row, column, 1));
    }
  }
  EXPECT_GT(drawn, 300);
  for (auto [row, column] : {std::pair{2, 32}, {4, 37}, {6, 35}}) EXPECT_EQ(vt.Fore(row, column), 3);
  EXPECT_EQ(vt.Back(22, 25), 4);  // " Press any key" in pair 2
}

// The cup's bytes as the golden file holds them: one piece a line, in the
// readable form (\e for ESC, <B2> for a byte above 126).
TEST_F(WinnerScreenTest, CupBytesAreTheGoldenOnes) {
  std::ifstream file(GOLDEN_DIR "/winner_cup.txt");
  ASSERT_TRUE(file) << GOLDEN_DIR "/winner_cup.txt";
  std::vector<std::string> golden;
  for (std::string line; std::getline(file, line);) golden.push_back(line);
  std::vector<std::string> pieces;
  for (const std::string& piece : CupDrawing()) pieces.push_back(Readable(piece));
  EXPECT_EQ(pieces, golden);
}

TEST_F(WinnerScreenTest, CupIsTwelvePiecesEachGoingOnWhereThePreviousStopped) {
  std::vector<std::string> pieces = CupDrawing();
  ASSERT_EQ(pieces.size(), 12u);
  for (size_t p = 0; p < pieces.size(); ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(pieces[p].rfind("\x1b[u", 0) == 0, p > 0);
    const std::string end = p + 1 < pieces.size() ? "\x1b[s" : "\x1b[0m";
    EXPECT_EQ(pieces[p].substr(pieces[p].size() - end.size()), end);
  }
}

}  // namespace
}  // namespace flan::testing
