// The pure rules of throwing and name entry: which slot a key names, the
// draw, the points text of an outcome and the capitalisation of names.
#include <gtest/gtest.h>

#include "play/board.h"
#include "play/name_entry.h"
#include "play/throwing.h"

namespace flan::testing {
namespace {

TEST(SlotFromKey, LettersOfNamedSlotsInEitherCase) {
  // Slots 1, 3 and 20 get names, so A, C and T resolve while B, whose slot 2 stays unnamed, gives
  // 0. "@" and "`" sit just before "A" and "a" in ASCII and "U" just after "T", so they probe both
  // ends of the range.
  PlayerRoster roster;
  roster[1].PlayerName = "Al";
  roster[3].PlayerName = "Cy";
  roster[20].PlayerName = "Ty";
  struct {
    // A string, since a key may be empty or two bytes; the explicit length 2 keeps the leading
    // NUL.
    std::string key;
    int slot;
  } cases[] = {
      {"A", 1}, {"a", 1}, {"C", 3}, {"c", 3}, {"T", 20}, {"t", 20},
      {"B", 0},                        // a free slot
      {"U", 0}, {"u", 0}, {"@", 0}, {"`", 0}, {"0", 0}, {"1", 0},
      {std::string("\0H", 2), 0},      // an extended key
      {"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(SlotFromKey(c.key, roster), c.slot);
  }
}

TEST(ThrowDraw, RangeScalesTheDrawAndRangesBelowOneCountAsOne) {
  struct {
    // With r 0.75 and range 10 the product 7.5 drops to 7, plus 1 gives draw 8; draws of 3 and up
    // hit.
    double r, range, draw;
    int outcome;
  } cases[] = {
      {0.5, 4, 3, kStraightHit}, {0.0, 4, 1, kDucked},    {0.25, 4, 2, kMissed},
      {0.999, 4, 4, kStraightHit}, {0.49, 2, 1, kDucked}, {0.5, 2, 2, kMissed},
      {0.999, 1, 1, kDucked},    {0.9, 0.5, 1, kDucked},  {0.9, 0, 1, kDucked},
      {0.9, -3, 1, kDucked},     {0.75, 10, 8, kStraightHit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.r << " x " << c.range);
    EXPECT_EQ(ThrowDraw(c.r, c.range), c.draw);
    // Takes the table's draw, not the computed one, so each function fails on its own.
    EXPECT_EQ(OutcomeOfDraw(c.draw), c.outcome);
  }
  EXPECT_EQ(ThrowPointsText(kStraightHit), " 10");
  EXPECT_EQ(ThrowPointsText(kMissed), "  0");
  EXPECT_EQ(ThrowPointsText(kDucked), " -5");
  EXPECT_EQ(ThrowPointsText(kTrapped), "-20");
}

TEST(Capitalise, FirstLetterUpAndTheRestDown) {
  struct {
    // Only the very first character is raised, so a leading blank leaves "ann" lowercase.
    std::string typed, name;
  } cases[] = {
      {"jOHN", "John"}, {"sMITH", "Smith"}, {"o'brien", "O'brien"}, {"mary-ann", "Mary-ann"},
      {"3rd", "3rd"},   {"", ""},           {" ann", " ann"},         {"\x84rik", "\x84rik"},
  };
  for (const auto& c : cases) EXPECT_EQ(Capitalise(c.typed), c.name) << c.typed;
}

}  // namespace
}  // namespace flan::testing
