// The play board: the slot letters, the frame, the points texts and the
// fields as a terminal shows them.
#include <gtest/gtest.h>

#include "play/board.h"
#include "support/fake_env.h"
#include "support/vt_screen.h"

namespace flan::testing {
namespace {

std::string N(char c, int n) { return std::string(static_cast<size_t>(n), c); }
const char S = '\xB0';

TEST(Frame, EveryLineIsSeventyNineCharactersWithTheSlotLettersInColumnForty) {
  for (int r = 1; r <= 23; ++r) {
    SCOPED_TRACE(r);
    const std::string line = FrameLine(r);
    ASSERT_EQ(line.size(), 79u);
    // Written at column value 1: character i stands in screen column i + 2.
    if (r >= 2 && r <= 21) {
      EXPECT_EQ(line[38], static_cast<char>('A' + r - 2));
    }
  }
}

TEST(Frame, LinesOfEachForm) {
  struct {
    int row;
    std::string line;
  } cases[] = {
      {1, S + N('\xDC', 33) + N(S, 3) + N('\xDC', 11) + "  Throwers & points " + N('\xDC', 9) + N(S, 2)},
      {2, S + std::string("\xDE  You Have    Pies             \xDD") + S + S + " \xDD" + "A " + N(S, 36) + "\xDD " + S},
      {4, S + std::string("\xDE  From the List of Throwers    \xDD") + N(S, 3) + "\xDD" + "C " + N(S, 36) + "\xDD" + N(S, 2)},
      {9, S + std::string("\xDE 1") + N(' ', 29) + "\xDD" + S + S + " \xDD" + "H " + N(S, 36) + "\xDD " + S},
      {13, S + std::string("\xDE 5") + N(' ', 29) + "\xDD" + N(S, 3) + "\xDD" + "L " + N(S, 36) + "\xDD" + N(S, 2)},
      {14, S + std::string("\xDE   ") + N('\xC4', 26) + "  \xDD" + S + S + " \xDD" + "M " + N(S, 36) + "\xDD " + S},
      {17, N(S, 3) + N('\xDF', 29) + N(S, 5) + "\xDD" + "P " + N(S, 36) + "\xDD" + N(S, 2)},
      {18, N(S, 36) + " \xDD" + "Q " + N(S, 36) + "\xDD " + S},
      {19, N(S, 37) + "\xDD" + "R " + N(S, 36) + "\xDD" + N(S, 2)},
      {22, N(S, 36) + " \xDD" + N('\xDF', 38) + "\xDD " + S},
      {23, N(S, 79)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(Readable(FrameLine(c.row)), Readable(c.line));
  }
}

TEST(PointsTexts, EveryExampleInBothForms) {
  struct {
    double points;
    std::string drawn, rewritten;
  } cases[] = {
      {150, " 150", " 150"}, {100, " 100", " 100"}, {50, "  50", "  50"}, {5, "  5", "   5"},
      {0, "   0", "   0"},   {-5, " -5", "  -5"},   {-50, " -50", " -50"}, {-100, " -100", "-100"},
      {-150, "-150", "-150"}, {999, " 999", " 999"}, {-999, "-999", "-999"}, {1000, " 1000", " 1000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.points);
    EXPECT_EQ(PointsText(c.points), c.drawn);
    EXPECT_EQ(AlignedPoints(c.points), c.rewritten);
  }
  struct {
    double pies;
    std::string text;
  } pies[] = {{15, " 15"}, {5, "  5"}, {0, "  0"}, {120, " 120"}, {-5, " -5"}};
  for (const auto& p : pies) EXPECT_EQ(PiesText(p.pies), p.text) << p.pies;
}

class Board : public ::testing::Test {
 protected:
  Board() {
    door.OpenSerialLine({"", "", "", "COM1", "2400 BAUD,N,8,1"});
    for (auto [slot, name, points, trap] : {std::tuple{1, "Al Pha", 5.0, 2.0}, {2, "Bo Beta", -100.0, 2.0},
                                            {5, "Ed Epsilon Has A Very Long Name Indeed", 150.0, 1.0}})
      game.roster[slot] = {name, points, 0, 0, 0, 0, trap};
  }
  VtScreen& Screen() {
    vt.Feed(env.caller().output);
    env.caller().output.clear();
    return vt;
  }
  FakeEnv env;
  Door door{env};
  Game game{door};
  VtScreen vt;
};

TEST_F(Board, ListShowsNamedSlotsOnTheirRowsAndCountsTrapsForTheCaller) {
  game.call.CallerSlot = 2;
  game.call.PiesInHand = 15;
  DrawPlayBoard(game);
  ListThrowers(game);
  VtScreen& s = Screen();
  EXPECT_EQ(s.Text(2, 40, 1), "A");
  EXPECT_EQ(s.Text(2, 43, 28), "Al Pha                      ");
  EXPECT_EQ(s.Text(2, 74, 3), "  5");
  EXPECT_EQ(s.Text(3, 74, 5), " -100");
  // Empty slots keep their letter and the shade.
  EXPECT_EQ(s.Text(4, 40, 1), "C");
  EXPECT_EQ(s.Text(5, 40, 1), "D");
  EXPECT_NE(s.Text(4, 43, 1), " ");
  // A name longer than the column is cut before the points.
  EXPECT_EQ(s.Text(6, 43, 28), "Ed Epsilon Has A Very Long N");
  EXPECT_EQ(s.Text(6, 74, 4), " 150");
  EXPECT_EQ(s.Text(2, 14, 3), " 15");
  // The cursor waits one row below row 7, column 21.
  EXPECT_EQ(s.CursorRow(), 8);
  EXPECT_EQ(game.call.TrapsSetForCaller, 2);  // slot 1, and the caller's own

  game.call.CallerSlot = 0;
  ListThrowers(game);
  EXPECT_EQ(game.call.TrapsSetForCaller, 0);
}

TEST_F(Board, RewrittenCellsAndTheFiveResultRowsThatCycle) {
  game.call.CallerSlot = 1;
  DrawPlayBoard(game);
  ShowSlotPoints(game, 1);
  ShowSlotPoints(game, 2);
  for (int n = 1; n <= 7; ++n) ShowResultRow(game, n, n % 2 ? 5 : 1, " 10");
  ShowResultLabel(game, "Straight Hit");
  ShowResultLabel(game, "Ducked      ");
  game.call.VisitTotal = -20;
  ShowVisitTotal(game);
  VtScreen& s = Screen();
  EXPECT_EQ(s.Text(2, 74, 4), "   5");
  EXPECT_EQ(s.Text(3, 74, 4), "-100");
  // Throw 6 overwrites row 1 (screen row 9), throw 7 row 2. A long name
  // is overwritten by the points under "Pts" and stops at the panel's
  // edge: the frame beyond it and the other player's row stay whole, and
  // nothing of the long name is left when a short one replaces it.
  EXPECT_EQ(s.Text(9, 4, 31), "  6   Al Pha                10 ");
  EXPECT_EQ(s.Text(10, 4, 31), "  7   Ed Epsilon Has A Very 10n");
  EXPECT_EQ(s.Text(11, 4, 31), "  3   Ed Epsilon Has A Very 10n");
  EXPECT_EQ(s.Text(10, 40, 1), "I");
  EXPECT_EQ(s.Text(11, 40, 1), "J");
  EXPECT_EQ(s.Text(7, 20, 12), "Ducked      ");
  EXPECT_EQ(s.Text(15, 25, 4), " -20");
}

TEST(SlotFromKey, LettersOfNamedSlotsInEitherCase) {
  PlayerRoster roster;
  roster[1].PlayerName = "Al";
  roster[3].PlayerName = "Cy";
  roster[20].PlayerName = "Ty";
  struct {
    Key key;
    int slot;
  } cases[] = {
      {'A', 1}, {'a', 1}, {'C', 3}, {'c', 3}, {'T', 20}, {'t', 20},
      {'B', 0},                        // a free slot
      {'U', 0}, {'u', 0}, {'@', 0}, {'`', 0}, {'0', 0}, {'1', 0},
      {kUpArrow, 0},                   // a named key
      {Key('\0'), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Readable(c.key));
    EXPECT_EQ(SlotFromKey(c.key, roster), c.slot);
  }
}

}  // namespace
}  // namespace flan::testing
