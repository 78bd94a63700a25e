// The roster file: its exact form, damaged files and the names the file
// cannot hold (the load and the merging save of a call are in
// tests/play/call_roster_test.cpp, the lock in roster_lock_test.cpp).
#include <gtest/gtest.h>

#include "door/session/door.h"
#include "door/base/door_error.h"
#include "gamefiles/roster.h"
#include "support/fake_env.h"
#include "support/roster_text.h"
#include "support/expect_error.h"

namespace flan::testing {
namespace {

// Each case sits in slot 7 behind six free rows and is checked in both directions: the text
// against a hand-written row, then the parse of that text against the rows it came from.
TEST(RosterFormat, RowsComeBackExactlyAsWritten) {
  struct {
    const char* name;
    PlayerRow row;
    std::string line;
  } cases[] = {
      {"free slot", PlayerRow{}, kFree},
      {"player", PlayerRow{"Jane Doe", 135, 7, 21, 1, -5, 4}, Row("Jane Doe", "135,7,21,1,-5,4")},
      {"comma in name", PlayerRow{"Doe, Jane", 100, 15, 3, 0, 0, 0}, Row("Doe, Jane", "100,15,3,0,0,0")},
      {"negatives", PlayerRow{"Low Score", -40, 0, 31, 0, -25, 20}, Row("Low Score", "-40,0,31,0,-25,20")},
      {"blanks kept", PlayerRow{" Odd  Name ", 500, 1, 1, 1, 10, 0}, Row(" Odd  Name ", "500,1,1,1,10,0")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RosterRows rows{};
    rows[7] = c.row;
    std::string text = FormatRoster(rows);
    EXPECT_EQ(text, Roster({kFree, kFree, kFree, kFree, kFree, kFree, c.line}));
    RosterRows back = ParseRoster(text, 202);
    EXPECT_EQ(back[7], c.row);
    // Comparing the whole array also shows that no value strayed into a neighbouring slot and that
    // element 0, which has no row in the file, stays blank.
    EXPECT_EQ(back, rows);
  }
}

// Items are counted, not lines: the first row's seven items run over two lines. Blanks before an
// item are dropped, but the one between an unquoted name and its comma stays, hence "Bob Smith "
// below.
TEST(RosterFormat, ReadsTheLooseItemFormAndIgnoresWhatFollowsTwentyRows) {
  // Unquoted names, blanks and line ends before items, LF-only lines.
  std::string text = "  Bob Smith , 120 ,3,\n 4,0,0,0\r\n";
  for (int n = 2; n <= kRosterSlots; ++n) text += "\"\",0,0,0,0,0,0\n";
  // The open quote is deliberate: a parser that went on past row twenty would run into the end of
  // the text, as in the "unclosed quote" case of the damaged files.
  text += "garbage after the rows, \"never read\n";
  RosterRows rows = ParseRoster(text, 202);
  EXPECT_EQ(rows[1], (PlayerRow{"Bob Smith ", 120, 3, 4, 0, 0, 0}));
  EXPECT_EQ(rows[20], PlayerRow{});
}

// The name stands between double quotes in the file, so its own become single ones; CR and LF each
// become a blank, which leaves two before "Break". The name read back is therefore the altered
// one.
TEST(RosterFormat, NamesTheFileCannotHoldAreMadeSafeWhenWritten) {
  RosterRows rows{};
  rows[1].PlayerName = "Jo \"JJ\" Line\r\nBreak";
  EXPECT_EQ(FormatRoster(rows).substr(0, 27), "\"Jo 'JJ' Line  Break\",0,0,0");
  EXPECT_EQ(ParseRoster(FormatRoster(rows), 202)[1].PlayerName, "Jo 'JJ' Line  Break");
}

TEST(RosterFormat, DamagedFilesFailWithTheRightNumber) {
  // Twenty free rows. Taking off one row's length leaves nineteen, and taking off 5 characters
  // leaves the last row short of items.
  std::string good = Roster({});
  struct {
    const char* name;
    std::string text;
    int number;
  } cases[] = {
      {"empty", "", kReadPastEnd},
      {"nineteen rows", good.substr(0, good.size() - kFree.size()), kReadPastEnd},
      {"row cut short", good.substr(0, good.size() - 5), kReadPastEnd},
      {"word for points", Roster({Row("A", "lots,0,0,0,0,0")}), kBadData},
      {"fraction", Roster({Row("A", "1.5,0,0,0,0,0")}), kBadData},
      {"huge number", Roster({Row("A", "99999999999,0,0,0,0,0")}), kBadData},
      {"trap target 21", Roster({Row("A", "1,0,0,0,0,21")}), kBadData},
      {"trap target -1", Roster({Row("A", "1,0,0,0,0,-1")}), kBadData},
      {"binary", std::string("\0\xff\x01,\x80\"", 6) + std::string(300, '\xfe'), kBadData},
      {"unclosed quote", "\"" + std::string(100000, 'x'), kReadPastEnd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Too little text and unusable text have different numbers; the 202 handed to the parser must
    // come back in the error with either.
    EXPECT_TRUE(FailsWith(c.number, 202, [&] { ParseRoster(c.text, 202); }));
  }
}

TEST(SlotLetters, EachSlotsLetterInEitherCaseAndNothingElse) {
  for (int slot = 1; slot <= kRosterSlots; ++slot) {
    SCOPED_TRACE(slot);
    const char letter = SlotLetter(slot);
    EXPECT_EQ(letter, "ABCDEFGHIJKLMNOPQRST"[slot - 1]);
    EXPECT_EQ(SlotOfLetter(letter), slot);
    // In ASCII a small letter is 32 above its capital: 'A' is 65, 'a' 97.
    EXPECT_EQ(SlotOfLetter(static_cast<char>(letter + 32)), slot);
  }
  // Slot 0 means no slot. The list holds the neighbours of both letter ranges, the first letter
  // past T, and 'A' and 'a' with the high bit set, which are negative where char is signed.
  for (char other : {'U', 'u', 'Z', '@', '[', '`', '{', '0', ' ', '\0', '\xC1', '\xE1'})
    EXPECT_EQ(SlotOfLetter(other), 0) << static_cast<int>(other);
}

}  // namespace
}  // namespace flan::testing
