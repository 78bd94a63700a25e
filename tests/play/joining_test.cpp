// Whole calls about the caller's standing: throwing at one's own letter,
// the daily ration, the onlooker of a full roster, the decline, the game
// with too few players and the won game.
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>

#include "gamefiles/history.h"
#include "gamefiles/sysop_changes.h"
#include "play_fixture.h"

namespace flan::testing {
namespace {


TEST_F(PlayCall, ThrowingAtOwnLetterAppliesBothChangesToTheCaller) {
  Roster({{1, "Al Pha"}, {2, "JANE DOE", 100, 5}});
  Draws({0.5, 0.0});  // a hit, then a duck
  Keys(kTitleNo + kAnyKey + "Bb0" + kNoRemarks + kTrapForAl);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  // Each throw rewrites the caller's cell twice: thrower's change, victim's.
  EXPECT_TRUE(Sent("\x1b[3H\x1b[73C 110\x1b[3H\x1b[73C 105"));
  EXPECT_TRUE(Sent("\x1b[3H\x1b[73C 100\x1b[3H\x1b[73C 105"));
  EXPECT_EQ(Stored()[2].PlayerPoints, 105);
  EXPECT_EQ(Stored()[2].PiesLeft, 3);
  EXPECT_EQ(History(2), "JANE  hit you right on the face. Hahahahaha....\r\n"
                        "JANE  threw a pie at you and you just had enough time to duck\r\n");
  EXPECT_EQ(History(1), "<missing>");
}

struct RationCase {
  const char* name;
  double last_day, pies_left, adjustment;
  double in_hand;
  std::string shown;
  bool steal_offered;  // the first call of a day with five pies or more
};

class Ration : public PlayCall, public ::testing::WithParamInterface<RationCase> {};

TEST_P(Ration, PiesInHandAndWhatTheRowKeeps) {
  const RationCase& c = GetParam();
  Roster({{1, "Al Pha"}, {2, "JANE DOE", 120, c.pies_left, c.last_day, c.adjustment}});
  Keys(kTitleNo + kAnyKey + (c.steal_offered ? kNoTheft : "") + "0" + kNoRemarks + kTrapForAl);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_EQ(Sent("Steal any Pies"), c.steal_offered);
  EXPECT_EQ(ScreenBeforeLeaving().Text(2, 14, 3), c.shown);
  // The pies go back unthrown; the adjustment is used up or lapses; the
  // call counts as today's.
  EXPECT_EQ(Stored()[2], (PlayerRow{"JANE DOE", 120, c.in_hand, 15, 0, 0, 1}));
}

INSTANTIATE_TEST_SUITE_P(
    EveryDay, Ration,
    ::testing::Values(RationCase{"second_call_of_the_day", 15, 7, -5, 7, "  7", false},
                      RationCase{"new_day_with_theft_suffered", 14, 7, -5, 10, " 10", true},
                      RationCase{"new_day_with_failed_thefts", 14, 0, 10, 25, " 25", true},
                      RationCase{"same_day_next_month", 15, 3, 10, 3, "  3", false},
                      RationCase{"after_the_waiting_screen", 0, 0, 0, 15, " 15", true},
                      RationCase{"new_day_with_four_pies", 14, 0, -11, 4, "  4", false},
                      RationCase{"in_debt", 14, 0, -20, -5, " -5", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayCall, OnlookerOfAFullRosterCanOnlyLookAndLeave) {
  std::vector<Player> players;
  for (int s = 1; s <= 20; ++s) players.push_back({s, "Player " + std::to_string(s), 100.0 + s});
  Roster(players);
  const std::string before = env.disk().Get("players.txt");
  // A letter with no pies only redraws the count; no draw is made. Any
  // key leaves the trap offer.
  Keys(kTitleNo + kAnyKey + "Ab0" + kNoRemarks + "0");
  EXPECT_EQ(Call(), ExitReason::kReturned);
  // The lines follow the clear screen's last empty line in the terminal's
  // colour of the moment: the scheme gives them none.
  EXPECT_TRUE(Sent("\r\n\r\n * Sorry, There are the 20 maximum players playing already.\r\n"
                   " * It is possible a new game will start soon or someone will get knocked out.\r\n"
                   " * Check back often to get in should openings come up.\r\n"
                   " * Check with sysop to see if he can kick some one off..hehe\r\n"));
  EXPECT_TRUE(Sent("\x1b[13H\x1b[15CPress ANY key to continue"));
  EXPECT_FALSE(Sent("register to Play"));
  EXPECT_FALSE(Sent("Looks like your lucky day"));
  VtScreen& s = ScreenBeforeLeaving();
  EXPECT_EQ(s.Text(2, 14, 3), "  0");
  EXPECT_EQ(s.Text(21, 43, 9), "Player 20");
  EXPECT_EQ(env.disk().Get("players.txt"), before);
  EXPECT_EQ(History(1), "<missing>");
  EXPECT_EQ(env.disk().Get("C:/BULL/HERO.ANS").size(), 1680u);
}

TEST_F(PlayCall, DeclineWaitsThreeSecondsAndLeavesTheCallerOffTheRoster) {
  WriteDropFile("COM1", "2400 BAUD,N,8,1", "JANE", "DOE", "0");  // no colour
  Roster({{1, "Al Pha"}, {2, "Bo Beta"}});
  const std::string before = env.disk().Get("players.txt");
  Keys(kTitleNo + "n" + "A0" + kNoRemarks + "x");
  EXPECT_EQ(Call(), ExitReason::kReturned);
  // Blue on white all the same; nothing of the scheme.
  EXPECT_TRUE(Sent("\x1b[0;34;47m\x1b[13H\x1b[10C        Do you want to register to Play : "));
  EXPECT_TRUE(Sent("\x1b[5H\x1b[1C... welp, this game's not for everyone... bye JANE DOE"));
  EXPECT_FALSE(Sent("\x1b[1;37;44m"));
  EXPECT_GE(env.now, 3);
  EXPECT_EQ(env.disk().Get("players.txt"), before);
}

TEST_F(PlayCall, NewcomerToAGameWithTooFewPlayersIsStoredForANewDay) {
  Settings(4, 5);
  Roster({{1, "Al Pha"}, {2, "Bo Beta"}, {4, "Di Delta"}});
  Keys(kTitleNo + "Y" + kAnyKey);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  VtScreen& s = ScreenBeforeLeaving();
  EXPECT_EQ(s.Row(6), std::string(5, ' ') + "        Well it seems there are only  4 players.");
  EXPECT_EQ(s.Row(7), std::string(5, ' ') + "        We need  5 to begin so if you are");
  EXPECT_EQ(s.Row(11), std::string(21, ' ') + "Hit any key to continue");
  EXPECT_EQ(Stored()[3], (PlayerRow{"JANE DOE", 100, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Stored()[4].PlayerName, "Di Delta");
  // The call never reached the board or game over.
  EXPECT_FALSE(Sent("Throwers & points"));
  EXPECT_EQ(env.disk().Get("C:/BULL/HERO.ANS"), "<missing>");
}

TEST_F(PlayCall, PlayerOfAGameWithTooFewPlayersGetsANewDayNextTime) {
  Settings(4, 5);
  Roster({{1, "Al Pha"}, {2, "JANE DOE", 130, 4, 15, -5}});
  Keys(kTitleNo + kAnyKey);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_TRUE(Sent("only  2 players."));
  // The ration of the call is stored with the day cleared.
  EXPECT_EQ(Stored()[2], (PlayerRow{"JANE DOE", 130, 4, 0, 0, 0, 0}));
}

TEST_F(PlayCall, FifthPlayerOfAFivePlayerGameJoinsWithFifteenPies) {
  Settings(4, 5);
  Roster({{1, "Al Pha"}, {2, "Bo Beta"}, {3, "Cy Gamma"}, {5, "Ed Epsilon"}});
  Keys(kTitleNo + "Y" + kAnyKey + kNoTheft + "0" + kNoRemarks + kTrapForAl);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_TRUE(Sent("Looks like your lucky day"));
  EXPECT_EQ(ScreenBeforeLeaving().Text(2, 14, 3), " 15");
  EXPECT_EQ(Stored()[4], (PlayerRow{"JANE DOE", 100, 15, 15, 0, 0, 1}));
}

TEST_F(PlayCall, WonGameShowsEveryCallerTheWinnersCupAndStoresNothing) {
  Roster({{1, "Al Pha"}, {3, "Cy Gamma", 500}, {5, "Ed Epsilon", 520}, {6, "JANE DOE"}});
  const std::string before = env.disk().Get("players.txt");
  Keys(kTitleNo + "x");
  EXPECT_EQ(Call(), ExitReason::kReturned);
  VtScreen& s = ScreenBeforeLeaving();
  EXPECT_EQ(s.Text(8, 34, 10), "Ed Epsilon");
  EXPECT_EQ(s.Text(2, 32, 13), "To the Winner");
  EXPECT_FALSE(Sent("register to Play"));
  EXPECT_FALSE(Sent("Throwers & points"));
  EXPECT_EQ(env.disk().Get("players.txt"), before);
  EXPECT_EQ(env.disk().Get("C:/BULL/HERO.ANS"), "<missing>");
}

// Jane is in a call on another line (its hold of her slot is taken): this
// call tells her so and goes back to the BBS, changing nothing. Only a
// player of a running game is held.
TEST_F(PlayCall, APlayerAlreadyInACallIsTurnedAwayAndNothingChanges) {
  Roster({{1, "Al Pha"}, {2, "JANE DOE", 120, 7, 14, -5}});
  env.disk().Put("FLAN2.HST", "Al  hit you right on the face. Hahahahaha....\r\n");
  env.disk().busy_holds["CALL2.LCK"] = "06-15-2026 11:58:00";
  const auto before = env.disk().files;
  Keys(kTitleNo + kAnyKey);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  VtScreen& s = ScreenBeforeLeaving();
  EXPECT_EQ(s.Text(10, 11, 51), "You are playing Flanbash on another line right now.");
  EXPECT_EQ(s.Text(12, 11, 53), "One call at a time: finish that call, then come back.");
  EXPECT_EQ(s.Text(13, 11, 30), "Nothing of this call is saved.");
  EXPECT_TRUE(Sent(kLeavingScreen));
  EXPECT_FALSE(Sent("target for some"));
  // The board's word for her name is noted (vouchers.txt); nothing else.
  env.disk().files.erase("vouchers.txt");
  EXPECT_TRUE(env.disk().files == before) << "the roster or a history file changed";

  struct {
    const char* name;
    std::vector<Player> roster;
    std::string keys;
    const char* shown;
  } not_held[] = {
      {"a newcomer", {{1, "Al Pha"}, {2, "Bo Beta"}}, kTitleNo + "n" + "A0" + kNoRemarks + "x",
       "register to Play"},
      {"the caller of a won game", {{1, "Al Pha", 500}, {2, "JANE DOE"}}, kTitleNo + "x", kLeavingScreen.c_str()},
  };
  for (const auto& c : not_held) {
    SCOPED_TRACE(c.name);
    env.caller().output.clear();
    Roster(c.roster);
    env.disk().busy_holds = {{"CALL1.LCK", "x"}, {"CALL2.LCK", "x"}};
    Keys(c.keys);
    EXPECT_EQ(Call(), ExitReason::kReturned);
    EXPECT_TRUE(Sent(c.shown));
    EXPECT_FALSE(Sent("on another line"));
  }
}

TEST_F(PlayCall, APlayersCallHoldsItsSlotUntilItEndsNotingWhenItBegan) {
  Roster({{1, "Al Pha"}, {2, "JANE DOE"}});
  Keys(kTitleNo + kAnyKey + "0" + kNoRemarks + kTrapForAl);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  const std::vector<std::string>& e = env.disk().events;
  const auto hold = std::find(e.begin(), e.end(), "hold CALL2.LCK 06-15-2026 12:00:17");
  const auto save = std::find(e.begin(), e.end(), "unflushed players.txt");
  const auto end = std::find(e.begin(), e.end(), "unhold CALL2.LCK");
  ASSERT_NE(hold, e.end());
  EXPECT_LT(hold, save);
  EXPECT_LT(save, end) << "the hold ended before the call's save";
  EXPECT_TRUE(env.disk().holds.empty());
}

// The player's call on another line saves and ends between this call's
// load and its hold: this call starts from what that one saved, so the pies
// spent there stay spent.
TEST_F(PlayCall, ACallThatEndsJustBeforeTheHoldLeavesItsPiesSpent) {
  Roster({{1, "Al Pha"}, {2, "JANE DOE", 120, 7}});
  env.disk().before_lock["CALL2.LCK"] = [this] { Roster({{1, "Al Pha"}, {2, "JANE DOE", 125, 2}}); };
  Keys(kTitleNo + kAnyKey + "0" + kNoRemarks + kTrapForAl);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_EQ(Stored()[2].PiesLeft, 2);
  EXPECT_EQ(Stored()[2].PlayerPoints, 125);
}

// The slot a newcomer takes may still hold its last player's history: a
// new game started without --clear-history, a roster deleted by hand, a
// removal. The newcomer reads none of it, and the first save removes it.
TEST_F(PlayCall, ANewcomerReadsNothingWrittenToTheSlotsLastPlayer) {
  Settings(4, 1);
  const std::string old_entry = EntryBytes(RemarkBlock("Al Pha", {"for Bo's eyes only"}));
  struct {
    const char* name;
    std::function<void(FakeFiles&)> end_old_player;
    int slot;  // the newcomer's
  } ways[] = {
      {"flaninst --new-game", [](FakeFiles& disk) { ASSERT_TRUE(StartNewGame(disk, {"06-14-26"}).started); }, 1},
      {"players.txt deleted", [](FakeFiles& disk) { disk.files.erase("players.txt"); }, 1},
      {"flaninst --remove-player", [](FakeFiles& disk) { RemovePlayers(disk, {{2, "Bo Beta"}}); }, 2},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    env.caller().output.clear();
    Roster({{1, "Al Pha"}, {2, "Bo Beta"}});
    env.disk().Put("FLAN1.HST", old_entry);
    env.disk().Put("FLAN2.HST", old_entry);
    way.end_old_player(env.disk());
    Keys(kTitleNo + "Y" + kEmptyHistoryKey + kNoTheft + "0" + kNoRemarks + kTrapForAl);
    EXPECT_EQ(Call(), ExitReason::kReturned);
    EXPECT_TRUE(Sent("Looks like your lucky day"));
    EXPECT_FALSE(Sent("eyes only"));
    ASSERT_EQ(Stored()[way.slot].PlayerName, "JANE DOE");
    EXPECT_EQ(History(way.slot), "<missing>");
  }
}

// While Jane plays, the sysop starts a new game or takes her off the
// roster. Her save is refused: she is told in plain words, flan.err keeps
// the line, and the call goes back to the BBS with nothing saved.
TEST_F(PlayCall, ACallTheSysopEndedIsToldSoAndSavesNothing) {
  struct {
    const char* name;
    std::function<void(FakeFiles&)> sysop;
    const char* first, *second;
    const char* logged;
  } cases[] = {
      {"a new game", [](FakeFiles& disk) { StartNewGame(disk, {"06-15-26"}); },
       "The sysop started a new game while you played.",
       "This call belongs to the game that ended: it is not saved.", "ERROR 53 at line 205 "},
      {"a removal", [](FakeFiles& disk) { RemovePlayers(disk, {{2, "JANE DOE"}}); },
       "The sysop took you off the roster while you played.", "This call is not saved.", "ERROR 53 at line 209 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.caller().output.clear();
    env.disk().files.erase("flan.err");
    Roster({{1, "Al Pha"}, {2, "JANE DOE", 120, 5}});
    env.disk().before_lock["players.lck"] = [&] { c.sysop(env.disk()); };
    const std::string sysops_roster = [&] {
      FakeFiles copy = env.disk();
      copy.before_lock.clear();
      c.sysop(copy);
      return copy.Get("players.txt");
    }();
    Draws({0.9});  // a hit on Al
    Keys(kTitleNo + kAnyKey + kNoTheft + "a0" + kNoRemarks + kTrapForAl + kAnyKey);
    EXPECT_EQ(Call(), ExitReason::kReturned);
    VtScreen& s = ScreenBeforeGoodbye();
    EXPECT_EQ(s.Text(10, 11, std::string(c.first).size()), c.first);
    EXPECT_EQ(s.Text(12, 11, std::string(c.second).size()), c.second);
    EXPECT_FALSE(Sent("Pgm failure"));
    EXPECT_NE(env.disk().Get("flan.err").find(c.logged), std::string::npos) << env.disk().Get("flan.err");
    EXPECT_EQ(env.disk().Get("players.txt"), sysops_roster);
    EXPECT_EQ(History(1), "<missing>") << "the throw at Al was written";
  }
}

}  // namespace
}  // namespace flan::testing
