// Traps: the offer's box and its artwork, who may leave the offer with
// which key, and a trap set in one call that a later caller falls into.
#include <gtest/gtest.h>

#include "play/traps.h"
#include "play_fixture.h"

namespace flan::testing {
namespace {

const std::string kDark = "\xB2";
const std::string kLight = "\xB0";

// The interior of a box line as screen columns 5 to 44 show it.
std::string Interior(int r) { return TrapBoxLine(r).substr(3, 40); }
std::string Columns(int r, int from, int to) { return TrapBoxLine(r).substr(from - 2, to - from + 1); }
bool OnlyArt(const std::string& s) { return s.find_first_not_of(" " + kDark + kLight) == std::string::npos; }

TEST(TrapBox, FramesTheTextsAndDrawsTwoWordsInShadeWhereTheyBelong) {
  for (int r = 1; r <= kTrapBoxLines; ++r) {
    SCOPED_TRACE(r);
    const std::string line = TrapBoxLine(r);
    ASSERT_EQ(line.size(), 46u);
    EXPECT_EQ(line.substr(0, 2) + line.substr(44), "    ");
    if (r == 1 || r == kTrapBoxLines) {
      EXPECT_EQ(line.substr(2), std::string(r == 1 ? "\xC9" : "\xC8") + std::string(40, '\xCD') +
                                    (r == 1 ? "\xBB" : "\xBC") + "  ");
      continue;
    }
    EXPECT_EQ(line[2], '\xBA');
    EXPECT_EQ(line[43], '\xBA');
    // Beside the texts, only shade and blanks; nothing left of column 6 and
    // nothing of the art beyond column 41.
    EXPECT_EQ(Columns(r, 5, 5), " ");
    EXPECT_TRUE(OnlyArt(Columns(r, 6, r >= 14 && r <= 16 ? 20 : 21)));
    if (r >= 17) {
      EXPECT_EQ(Columns(r, 42, 44), "   ");
    }
  }
  struct {
    int line, column;
    std::string text;
  } texts[] = {
      {3, 22, "Get the last laugh!"},     {5, 22, "Pick the user you"},
      {6, 22, "think deserves a"},        {7, 22, "pie with a brick"},
      {8, 22, "in it!"},                  {10, 22, "It will be -20 points"},
      {11, 22, "each time they throw"},   {12, 22, "and you duck!"},
      {14, 21, std::string(22, '*')},     {15, 21, "*AHH! Sweet Revenge! *"},
      {16, 21, std::string(22, '*')},
  };
  // Each text with blanks up to the right border.
  for (auto t : texts) {
    t.text.resize(static_cast<size_t>(44 - t.column + 1), ' ');
    EXPECT_EQ(Columns(t.line, t.column, 44), t.text) << t.line;
  }
  for (int r : {2, 4, 9, 13}) EXPECT_EQ(Columns(r, 20, 44), std::string(25, ' ')) << r;
  // The top word fills lines 2 to 13 in columns 6 to 19 and the bottom word
  // lines 15 to 22, across the interior from line 17 on.
  for (int r = 2; r <= 13; ++r) EXPECT_NE(Columns(r, 6, 19).find(kDark), std::string::npos) << r;
  for (int r = 15; r <= 22; ++r) EXPECT_NE(Columns(r, 6, 19).find(kDark), std::string::npos) << r;
  for (int r = 17; r <= 22; ++r) EXPECT_NE(Columns(r, 37, 41).find(kDark), std::string::npos) << r;
  EXPECT_EQ(Interior(13), Interior(9));
  EXPECT_EQ(Interior(20), Interior(18));
  EXPECT_EQ(TrapBoxLine(23).find(kDark), std::string::npos);
}

// Jane (slot 2) leaves play; Al, Cy and slot 5 are named, slot 4 is free.
TEST_F(PlayCall, APlayerLeavesTheOfferOnlyWithTheLetterOfAPlayer) {
  Roster({{1, "Al Pha"}, {2, "JANE DOE", 100, 3, 15, 0, 1}, {3, "Cy Gamma"}, {5, "Ed Epsilon"}});
  const std::string not_a_player = std::string("0") + "7" + "d" + "z" + "\r" + "\x1b";
  Keys(kTitleNo + kAnyKey + "0" + kNoRemarks + not_a_player + "E");
  env.caller().HangUp(100);  // would end a caller stuck at the offer
  EXPECT_EQ(Call(), ExitReason::kReturned);
  // Pair 9 of the scheme (yellow on red), then the box from row 1.
  EXPECT_TRUE(Sent("\x1b[1;33;41m\x1b[1H\x1b[1C" + TrapBoxLine(1)));
  EXPECT_EQ(Stored()[2].TrapTarget, 5);

  VtScreen& s = ScreenBeforeGoodbye();
  for (int r = 1; r <= 22; ++r) EXPECT_EQ(s.Text(r, 2, 46), TrapBoxLine(r)) << r;
  EXPECT_EQ(s.Text(23, 2, 14), TrapBoxLine(23).substr(0, 14));
  EXPECT_EQ(s.Text(23, 16, 29), "Setting trap... One Moment...");
  EXPECT_EQ(s.Text(23, 45, 3), "\xBC  ");
  EXPECT_EQ(s.Text(3, 22, 19), "Get the last laugh!");
  EXPECT_EQ(s.Fore(3, 22), 3);  // yellow, bright
  EXPECT_TRUE(s.Bold(3, 22));
  EXPECT_EQ(s.Back(3, 22), 1);   // red
}

// A trap is set by Jane for Bo in one call; in Bo's next call his duck at
// Jane costs him 20, and Jane hears of it at once and again at the end of
// his turn.
TEST_F(PlayCall, ATrapSetInOneCallCatchesTheThrowerInALaterCall) {
  Roster({{1, "Al Pha"}, {2, "JANE DOE", 100, 0, 15}, {3, "BO BETA", 100, 4, 15}});
  Keys(kTitleNo + kAnyKey + "0" + kNoRemarks + "c");
  ASSERT_EQ(Call(), ExitReason::kReturned);
  ASSERT_EQ(Stored()[2].TrapTarget, 3);
  ASSERT_EQ(History(2), "<missing>");

  WriteDropFile("COM1", "2400 BAUD,N,8,1", "BO", "BETA");
  const size_t bo_from = Caller().size();
  // A hit and a miss at Jane are scored as usual; the duck springs the trap.
  Draws({0.9, 0.3, 0.1});
  Keys(kTitleNo + kAnyKey + "bbb" + "0" + kNoRemarks + "a");
  ASSERT_EQ(Call(), ExitReason::kReturned);
  const std::string bo = Caller().substr(bo_from);
  EXPECT_NE(bo.find("\x1b[20H\x1b[5C There are   1      "), std::string::npos);
  EXPECT_NE(bo.find("\x1b[20H\x1b[5CDoomsday!   You fell!   \r\n\x1b[21H\x1b[5C\x01 In the Trap! -20 pts \x01"),
            std::string::npos);
  EXPECT_NE(bo.find("\x1b[11H\x1b[30C-20"), std::string::npos);
  EXPECT_EQ(bo.find("THE RASCLE DUCKED"), std::string::npos);

  RosterRows rows = Stored();
  EXPECT_EQ(rows[3].PlayerPoints, 100 + 10 + 0 - 20);
  EXPECT_EQ(rows[2].PlayerPoints, 100 - 5 + 0 + 5);
  EXPECT_EQ(rows[2].TrapTarget, 3);  // a trap is not used up
  EXPECT_EQ(rows[3].TrapTarget, 1);
  EXPECT_EQ(History(2), "\r\n----------------------------------------\r\n"
                        " You remember that trap you set for BO BETA\r\n"
                        " Well the dummy took the bait!  Got 'em for -20 points\r\n"
                        " Maybe they will think better next time. Very good! \r\n"
                        "BO  hit you right on the face. Hahahahaha....\r\n"
                        "BO  completely missed you !!!   Phew...\r\n"
                        "BO  threw a pie at you and you just had enough time to duck\r\n");
}

}  // namespace
}  // namespace flan::testing
