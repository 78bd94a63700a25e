// The daily theft: the offer on the first call of a day, the choice of a
// victim with the -10 limit, both endings of the attempt, and what the
// roster and the victim's history file hold afterwards.
#include <gtest/gtest.h>

#include "play_fixture.h"

namespace flan::testing {
namespace {

const std::string kDashes(40, '-');

std::string Lines(std::initializer_list<std::string> lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

const std::string kTheftBlock =
    Lines({"", kDashes, ">JANE DOE<  stole 5  pies  from you and is", "laughing and rolling on the floor.",
           "Good idea to watch your pies better!", "How does that make you feel?   Real dumb, right? ", kDashes});
const std::string kFailedTheftBlock =
    Lines({"", kDashes, "*** JANE DOE tried to take your pies! ", " You fooled 'em. You got 5 extra pies from him! ",
           " Just let 'em try it again", kDashes});

struct TheftCase {
  const char* name;
  double draw;
  std::string victim_key;  // after keys that name nobody
  int victim;
  std::string row20, row21, pies_shown;
  double pies_left, victim_adjustment;
  std::string history;
};

class Thefts : public PlayCall, public ::testing::WithParamInterface<TheftCase> {};

TEST_P(Thefts, MovePiesAtOnceAndTellTheVictim) {
  const TheftCase& c = GetParam();
  // Jane's first call of the 15th: 15 pies. Al's account is untouched.
  Roster({{1, "Al Pha"}, {2, "JANE DOE", 100, 0, 14}, {3, "Cy Gamma", 100, 0, 15, -5}});
  Draws({c.draw});
  // "0", a digit and the letter of a free slot choose nobody.
  Keys(kTitleNo + kAnyKey + "y" + "05e" + c.victim_key + kAnyKey + "0" + kNoRemarks + kTrapForAl);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_TRUE(Sent("\x1b[20H\x1b[5C    Pick a Victim's   \x1b[21H\x1b[5C         Letter:      "));
  EXPECT_TRUE(Sent("\x1b[20H\x1b[5C" + c.row20 + "\x1b[21H\x1b[5C" + c.row21));
  // The pie field, and the cursor goes straight on to the dialog's last row.
  EXPECT_TRUE(Sent("\x1b[2H\x1b[13C" + c.pies_shown + "\x1b[22H\x1b[5C   <<<Hit any Key>>>  "))
      << Readable(Caller());
  EXPECT_FALSE(Sent("Somebody beat you"));
  EXPECT_EQ(ScreenBeforeLeaving().Text(2, 14, 3), c.pies_shown);

  RosterRows rows = Stored();
  EXPECT_EQ(rows[2].PiesLeft, c.pies_left);
  EXPECT_EQ(rows[2].StealAttempted, 1);
  EXPECT_EQ(rows[c.victim].PieAdjustment, c.victim_adjustment);
  EXPECT_EQ(History(c.victim), c.history);
}

INSTANTIATE_TEST_SUITE_P(
    Both, Thefts,
    ::testing::Values(
        TheftCase{"stolen", 0.34, "a", 1, "  Run for cover you   ", "  You stole 5 pies!   ", " 20", 20, -5,
                  kTheftBlock},
        TheftCase{"caught", 0.33, "C", 3, "  Crime doesn't pay   ", "  This time -5 pies!  ", " 10", 10, 0,
                  kFailedTheftBlock},
        // Jane robs herself: her own account, which her next call clears.
        TheftCase{"own_letter", 0.99, "b", 2, "  Run for cover you   ", "  You stole 5 pies!   ", " 20", 20, -5,
                  kTheftBlock}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayCall, AVictimAtTheLimitCannotBeChosenAndTheThiefMustChooseAnother) {
  Roster({{1, "Al Pha", 100, 0, 15, -10}, {2, "JANE DOE", 100, 5, 14, -10}, {3, "Cy Gamma", 100, 0, 15, -5}});
  Draws({0.9});
  // Jane's ration: 15 - 10 = 5 pies, just enough for the offer.
  Keys(kTitleNo + kAnyKey + "Y" + "a" + "a" + "c" + kAnyKey + "0" + kNoRemarks + kTrapForAl);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_EQ(CountSent("\x1b[20H\x1b[5C   Somebody beat you  \x1b[21H\x1b[5C to it, choose another"), 2);
  RosterRows rows = Stored();
  EXPECT_EQ(rows[1].PieAdjustment, -10);
  EXPECT_EQ(rows[3].PieAdjustment, -10);
  EXPECT_EQ(rows[2].PiesLeft, 10);
  EXPECT_EQ(History(1), "<missing>");
  EXPECT_EQ(History(3), kTheftBlock);
}

TEST_F(PlayCall, DecliningTheTheftLeavesTheOfferOnTheBoardAndChangesNothing) {
  Roster({{1, "Al Pha"}, {2, "JANE DOE", 100, 0, 14}});
  // Keys other than yes and no are not an answer.
  Keys(kTitleNo + kAnyKey + "xn" + "0" + kNoRemarks + kTrapForAl);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_TRUE(Sent("\x1b[19H\x1b[5C" + std::string(22, ' ') + "\x1b[20H\x1b[5C    Do you want to    \x1b[21H\x1b[5C"
                   "    Steal any Pies:   \x1b[22H\x1b[5C" + std::string(22, ' ')));
  EXPECT_FALSE(Sent("Pick a Victim"));
  EXPECT_EQ(Stored()[2], (PlayerRow{"JANE DOE", 100, 15, 15, 0, 0, 1}));
  EXPECT_EQ(History(1), "<missing>");
}

}  // namespace
}  // namespace flan::testing
