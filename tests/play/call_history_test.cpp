// What one call may write into another player's history file: a caller with
// a big stash of pies who falls into the same trap again and again fills the
// setter's file only up to the call's bound, with whole entries; the points
// of every throw still count.
#include <gtest/gtest.h>

#include "gamefiles/history.h"
#include "play/call_history.h"
#include "play_fixture.h"

namespace flan::testing {
namespace {

TEST_F(PlayCall, OneCallWritesNoMoreThanItsBoundIntoAPlayersHistory) {
  Settings(1, 2);  // every throw ducks: with Al's trap on Jane, a catch
  Roster({{1, "Al Pha", 100, 0, 15, 0, 2}, {2, "JANE DOE", 100, 100, 15}});
  std::string throws(100, 'a');
  for (int k = 0; k < 100; ++k) Draws({0.5});
  Keys(std::string("N ") + throws + "0" + kNoRemarks + "a");
  EXPECT_EQ(Call(), ExitReason::kReturned);

  const std::string catch_bytes = EntryBytes(TrapBlock("JANE DOE"));
  const std::string line_bytes = EntryBytes(ThrowLine("JANE", kDucked));
  // The catches as they come, then the throw lines at the end of the call,
  // each whole, as many as the bound leaves room for.
  std::string whole;
  while (whole.size() + catch_bytes.size() <= kCallHistoryBound) whole += catch_bytes;
  while (whole.size() + line_bytes.size() <= kCallHistoryBound) whole += line_bytes;
  EXPECT_TRUE(History(1) == whole) << History(1).size() << " bytes, not " << whole.size();
  EXPECT_EQ(Stored()[1].PlayerPoints, 100 + 100 * 5);
  EXPECT_EQ(Stored()[2].PlayerPoints, 100 - 100 * 20);
}

}  // namespace
}  // namespace flan::testing
