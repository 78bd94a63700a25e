// A board's calls in-process: an admitted call holds one of its board's
// places for the whole call and notes the board's last call; a board with
// all its calls at once on is refused as every refusal is, with nothing of
// the game written.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gamefiles/board_calls.h"
#include "gamefiles/boards.h"
#include "play_fixture.h"

namespace flan::testing {
namespace {

const std::string kSecret = "S3cretOfTheCrumbCastle24";

// A newcomer's short call: the title, joining, the first screen, no theft,
// no throw, no remark, a trap for slot A.
const std::string kShortCall = kTitleNo + "Y" + kAnyKey + kNoTheft + "0" + kNoRemarks + "a";

class BoardCall : public PlayCall {
 protected:
  void SetUp() override {
    PlayCall::SetUp();
    Roster({{1, "Al Pha"}});
    WriteBoards(env.disk(), {{"CRUMB", "Crumb Castle", {"127.0.0.1"}, 30, 2}, {"DUX", "Dux", {"127.0.0.1"}, 30, 2}});
    StoreBoardSecret(env.disk(), "CRUMB", kSecret);
    env.caller_address = "127.0.0.1 port 5000";
    env.caller().raw = std::string(1, '\0') + kSecret + '\0' + "[CRUMB]Jane Doe" + '\0' + "ansi-bbs/38400" + '\0';
  }
  // Another line's call holds place `k` of the board's.
  void HeldElsewhere(const std::string& tag, int k) {
    env.disk().place_holds.insert({kBoardCallsHoldFile, BoardPlaces(tag) + k});
  }
  size_t EventAt(const std::string& event) {
    const auto& e = env.disk().events;
    return static_cast<size_t>(std::find(e.begin(), e.end(), event) - e.begin());
  }
  size_t LastEventAt(const std::string& event) {
    const auto& e = env.disk().events;
    const auto it = std::find(e.rbegin(), e.rend(), event);
    return it == e.rend() ? e.size() : static_cast<size_t>(e.rend() - it - 1);
  }
};

TEST_F(BoardCall, AnAdmittedCallHoldsAPlaceToItsEndAndIsTheBoardsLastCall) {
  HeldElsewhere("CRUMB", 0);
  Keys(kShortCall);
  EXPECT_EQ(Run({"--rlogin"}, RunGameSession), ExitReason::kReturned);
  EXPECT_TRUE(Sent("Returning to Crumb Castle")) << Caller();
  EXPECT_EQ(Stored()[2].PlayerName, "Jane Doe");
  // The free place, held from before the first save to after the last.
  const std::string place = std::to_string(BoardPlaces("CRUMB") + 1);
  const size_t held = EventAt("hold board_calls.lck " + place);
  const size_t freed = EventAt("unhold board_calls.lck " + place);
  ASSERT_LT(freed, env.disk().events.size());
  EXPECT_LT(held, EventAt("lock players.lck"));
  EXPECT_GT(freed, LastEventAt("unlock players.lck"));
  EXPECT_EQ(ReadBoardLastCalls(env.disk()), (std::map<std::string, std::string>{{"CRUMB", "06-15-2026 12:00:17"}}));
}

TEST_F(BoardCall, ABoardWithAllItsCallsOnIsRefusedAndNothingOfTheGameIsWritten) {
  HeldElsewhere("CRUMB", 0);
  HeldElsewhere("CRUMB", 1);
  const std::string roster = env.disk().Get("players.txt");
  Keys(kShortCall);
  EXPECT_EQ(Run({"--rlogin"}, RunGameSession), ExitReason::kReturned);
  const std::string reason = "the board CRUMB has 2 calls on now, the most it may have at once";
  EXPECT_TRUE(Caller().ends_with("\r\nFlanbash refused the call: " + reason + ".\r\n")) << Caller();
  EXPECT_FALSE(Sent("Instructions")) << Caller();
  ASSERT_FALSE(env.system_log.empty());
  EXPECT_EQ(env.system_log.back(), "rlogin call from 127.0.0.1 port 5000 refused: " + reason);
  EXPECT_NE(env.disk().Get("flan.err").find("ERROR 70 at line 126 on 06-15-2026 at 12:00:17 -- rlogin call from 127.0.0.1 port 5000 refused: " + reason),
            std::string::npos)
      << env.disk().Get("flan.err");
  EXPECT_EQ(env.disk().Get("players.txt"), roster);
  for (const char* untouched : {"board_last.txt", "vouchers.txt", "CALL2.LCK"})
    EXPECT_EQ(env.disk().Get(untouched), "<missing>") << untouched;
  EXPECT_EQ(env.disk().place_holds.size(), 2u);
}

}  // namespace
}  // namespace flan::testing
