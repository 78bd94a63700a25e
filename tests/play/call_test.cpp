// Whole calls from the title question to the return to the BBS: joining,
// throwing, the end of the turn and what the files hold afterwards.
#include <gtest/gtest.h>

#include "play/game.h"
#include "play_fixture.h"

namespace flan::testing {
namespace {

const std::string kHit = "hit you right on the face. Hahahahaha....";
const std::string kMiss = "completely missed you !!!   Phew...";
const std::string kDuck = "threw a pie at you and you just had enough time to duck";

std::string Lines(std::initializer_list<std::string> lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

TEST_F(PlayCall, NewcomerJoinsAndThrowsAHitADuckAndAMiss) {
  Roster({{1, "Al Pha"}, {2, "Bo Beta"}});
  // ThrowRange 4: 0.5 gives 3 (a hit), 0.1 gives 1 (a duck), 0.3 gives 2 (a miss).
  Draws({0.5, 0.1, 0.3});
  // On the way out Jane sets her trap for Bo.
  Keys(kTitleNo + "Y" + kEmptyHistoryKey + kNoTheft + "AbA0" + kNoRemarks + "B");
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_EQ(env.draws().seeds.back(), 17);
  // One note for the journal: who, the way in, how long, how it ended.
  ASSERT_EQ(env.call_notes.size(), 1u);
  EXPECT_EQ(env.call_notes[0].find("flanbash: call of \"JANE DOE\" on COM1 (drop file C:/DOOR/"), 0u)
      << env.call_notes[0];
  EXPECT_TRUE(env.call_notes[0].ends_with(" s, saved")) << env.call_notes[0];

  RosterRows rows = Stored();
  EXPECT_EQ(rows[3], (PlayerRow{"JANE DOE", 105, 12, 15, 0, 0, 2}));
  EXPECT_EQ(rows[1].PlayerPoints, 95);   // hit -5, miss 0
  EXPECT_EQ(rows[2].PlayerPoints, 105);  // duck +5
  EXPECT_EQ(History(1), Lines({"JANE  " + kHit, "JANE  " + kMiss}));
  EXPECT_EQ(History(2), Lines({"JANE  " + kDuck}));
  EXPECT_EQ(History(3), "<missing>");

  // The join prompt is blue on white even before any colour of the scheme.
  EXPECT_TRUE(Sent("\x1b[0;34;47m\x1b[13H\x1b[10C        Do you want to register to Play : "));

  VtScreen& s = ScreenBeforeLeaving();
  EXPECT_EQ(s.Text(2, 6, 15), "You Have 12 Pie");
  EXPECT_EQ(s.Text(9, 5, 29), " 1   Al Pha                10");
  EXPECT_EQ(s.Text(10, 5, 29), " 2   Bo Beta               -5");
  EXPECT_EQ(s.Text(11, 5, 29), " 3   Al Pha                 0");
  EXPECT_EQ(s.Text(12, 4, 3), " 4 ");  // the frame's digit is still there
  EXPECT_EQ(s.Text(7, 20, 12), "Missed      ");
  EXPECT_EQ(s.Text(15, 25, 4), "   5");
  EXPECT_EQ(s.Text(20, 6, 24), " HOW COULD YOU MISS ??? ");
  EXPECT_EQ(s.Text(21, 6, 24), "  NO POINTS FOR YOU !   ");
  EXPECT_EQ(s.Text(2, 43, 28), "Al Pha                      ");
  EXPECT_EQ(s.Text(2, 74, 4), "  95");
  EXPECT_EQ(s.Text(3, 74, 4), " 105");
  EXPECT_EQ(s.Text(4, 40, 1), "C");
  EXPECT_EQ(s.Text(4, 43, 28), "JANE DOE                    ");
  EXPECT_EQ(s.Text(4, 74, 4), " 105");

  // Game over: Bo Beta and Jane tie at 105; the lower slot leads.
  std::string bulletin = env.disk().Get("C:/BULL/HERO.ANS");
  ASSERT_EQ(bulletin.size(), 1680u);
  EXPECT_EQ(bulletin.substr(12 * 80 + 64, 16), "Bo Beta         ");
  EXPECT_EQ(bulletin.substr(16 * 80 + 67, 5), " 105 ");
}

struct OutcomeCase {
  const char* name;
  double draw;
  double trap;  // Al's trap target; Jane is slot 2
  std::string first, second, points, label, total, jane_cell;
  double jane, al;
  std::string history;
};

class Outcomes : public PlayCall, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(Outcomes, CaptionsPointsTotalsAndTheVictimsLines) {
  const OutcomeCase& c = GetParam();
  Roster({{1, "Al Pha", 100, 0, 15, 0, c.trap}, {2, "JANE DOE", 100, 3}, {3, "Cy Gamma"}});
  Draws({c.draw});
  // The history review of Jane's own (missing) file wants a key.
  Keys(kTitleNo + kEmptyHistoryKey + "a0" + kNoRemarks + "c");
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_TRUE(Sent("\x1b[20H\x1b[5C" + c.first + "\r\n\x1b[21H\x1b[5C" + c.second)) << Readable(Caller());
  VtScreen& s = ScreenBeforeLeaving();
  EXPECT_EQ(s.Text(9, 31, 3), c.points);
  EXPECT_EQ(s.Text(7, 20, 12), c.label);
  // A miss leaves the total as it was, here the frame's blanks.
  EXPECT_EQ(s.Text(15, 25, 4), c.total);
  EXPECT_EQ(s.Text(3, 74, 4), c.jane_cell);
  EXPECT_EQ(Stored()[2].PlayerPoints, c.jane);
  EXPECT_EQ(Stored()[1].PlayerPoints, c.al);
  EXPECT_EQ(Stored()[2].PiesLeft, 2);
  EXPECT_EQ(History(1), c.history);
}

const std::string kTrapBlock = Lines({"", "----------------------------------------",
                                      " You remember that trap you set for JANE DOE",
                                      " Well the dummy took the bait!  Got 'em for -20 points",
                                      " Maybe they will think better next time. Very good! "});

INSTANTIATE_TEST_SUITE_P(
    EveryOutcome, Outcomes,
    ::testing::Values(
        OutcomeCase{"hit", 0.5, 0, " !! SPLAT +10 POINTS !! ", "\x01   WAY TO GO !!!!!    \x01", " 10", "Straight Hit",
                    "  10", " 110", 110, 95, Lines({"JANE  " + kHit})},
        OutcomeCase{"miss", 0.25, 0, " HOW COULD YOU MISS ??? ", "  NO POINTS FOR YOU !   ", "  0", "Missed      ",
                    "    ", " 100", 100, 100, Lines({"JANE  " + kMiss})},
        // A trap set for someone else is an ordinary duck.
        OutcomeCase{"duck", 0.0, 3, "   THE RASCLE DUCKED    ", "  THAT COST -5 POINTS   ", " -5", "Ducked      ",
                    "  -5", "  95", 95, 105, Lines({"JANE  " + kDuck})},
        // The trap block at once, the duck's line at the end of the turn.
        OutcomeCase{"trap", 0.2, 2, "Doomsday!   You fell!   ", "\x01 In the Trap! -20 pts \x01", "-20",
                    "Ducked      ", " -20", "  80", 80, 105, kTrapBlock + Lines({"JANE  " + kDuck})}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace flan::testing
