// The pure rules of a throw: the draw, its outcome and the points text the
// board shows for it.
#include <gtest/gtest.h>

#include "play/throwing.h"

namespace flan::testing {
namespace {

TEST(ThrowDraw, RangeScalesTheDrawAndRangesBelowOneCountAsOne) {
  struct {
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
    EXPECT_EQ(OutcomeOfDraw(c.draw), c.outcome);
  }
  EXPECT_EQ(ThrowPointsText(kStraightHit), " 10");
  EXPECT_EQ(ThrowPointsText(kMissed), "  0");
  EXPECT_EQ(ThrowPointsText(kDucked), " -5");
  EXPECT_EQ(ThrowPointsText(kTrapped), "-20");
}

}  // namespace
}  // namespace flan::testing
