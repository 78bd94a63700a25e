// The standing of a game: its winner and its leader, as the door's screens
// and flaninst both read them from the roster rows, and the standings the
// score bulletins show.
#include <gtest/gtest.h>

#include "gamefiles/standing.h"
#include "support/roster_text.h"

namespace flan::testing {
namespace {

// Reaching 500 is what counts, not who has more: slot 7 with 505 wins over slot 2 with 900. Slot 0
// stands for no winner.
TEST(Winner, HighestSlotAtFiveHundredOrMore) {
  struct {
    const char* name;
    RosterRows rows;
    int slot;
  } cases[] = {
      {"nobody at 500", RowsOf({{1, 499}, {2, 120}}), 0},
      {"exactly 500 wins", RowsOf({{4, 500}, {6, 20}}), 4},
      {"two winners: the higher slot", RowsOf({{2, 900}, {7, 505}}), 7},
      {"slot 20 counts", RowsOf({{20, 510}}), 20},
  };
  for (const auto& c : cases) EXPECT_EQ(WinnerSlot(c.rows), c.slot) << c.name;
}

TEST(Leader, MostPointsLowestSlotOnATieAndNobodyAtZeroOrBelow) {
  struct {
    const char* name;
    RosterRows rows;
    int slot;
    std::string score;
  } cases[] = {
      {"tie keeps the lower slot", RowsOf({{3, 240}, {7, 240}, {9, 10}}), 3, " 240"},
      {"two digits get a blank", RowsOf({{2, 95}, {4, -50}}), 2, " 95 "},
      {"three digits get none", RowsOf({{5, 105}}), 5, " 105"},
      {"nobody above zero", RowsOf({{1, 0}, {2, -5}}), 0, " 0 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LeaderSlot(c.rows), c.slot);
    // The score has a blank in front, and one more behind it when below 100. That is one blank,
    // not filling to a width: 95 gives four characters, 0 only three.
    EXPECT_EQ(LeaderScore(c.rows, c.slot), c.score);
  }
  // Names are filled with blanks to 21 characters, and slot 0 gives blanks alone; a longer name is
  // not cut, as the 30 characters below show.
  EXPECT_EQ(LeaderName(RowsOf({}), 0), std::string(21, ' '));
  RosterRows long_name{};
  long_name[1].PlayerName = std::string(30, 'x');
  EXPECT_EQ(LeaderName(long_name, 1), std::string(30, 'x'));
  EXPECT_EQ(LeaderName(RowsOf({{2, 1}}), 2), "Player 2             ");
}

TEST(Standings, PlacesByPointsSharedOnATieWithEachPlayersPiesForToday) {
  RosterRows rows{};
  rows[2] = {"Two", 240, 4, 14, 0, -5, 0};   // played today: what the day left
  rows[5] = {"Five", 300, 9, 13, 0, -5, 0};  // a new day: 15 - 5
  rows[7] = {"Seven", 240, 0, 0, 0, 10, 0};  // never completed a call: 15 + 10
  rows[9] = {"Nine", -20, 2, 14, 0, 0, 0};
  // Day 14 is today. A row last played on that day keeps its remaining pies, and its adjustment of
  // -5 is not taken off again; other rows start from 15 plus the adjustment.
  const GameStandings s = StandingsOf(rows, 14);
  struct {
    int slot, place;
    double pies;
    // Slots 2 and 7 share place 2 at 240 points, the lower slot first, so place 3 is skipped and
    // slot 9 comes fourth.
    bool today;
  } want[] = {{5, 1, 10, false}, {2, 2, 4, true}, {7, 2, 25, false}, {9, 4, 2, true}};
  // Must stop the test on a mismatch, since the loop indexes the players by the length of the
  // expected list.
  ASSERT_EQ(s.players.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s.players[i].slot, want[i].slot);
    EXPECT_EQ(s.players[i].name, rows[want[i].slot].PlayerName);
    EXPECT_EQ(s.players[i].place, want[i].place);
    EXPECT_EQ(s.players[i].pies, want[i].pies);
    EXPECT_EQ(s.players[i].played_today, want[i].today);
    EXPECT_EQ(s.players[i].board, "");
  }
  EXPECT_EQ(s.leader_slot, 5);
  EXPECT_EQ(s.winner_slot, 0);
  EXPECT_FALSE(s.has_boards);
  // A player below zero is still listed, though such a score can't lead; a free slot has no entry
  // and gives a null pointer.
  EXPECT_EQ(s.Of(9)->points, -20);
  EXPECT_EQ(s.Of(1), nullptr);
  EXPECT_TRUE(StandingsOf(RosterRows{}, 14).players.empty());
}

}  // namespace
}  // namespace flan::testing
