// How calls end: early ends that must leave the game files as they were
// (apart from trap blocks already appended), a long call past the throw
// log's old size and the win message, and a LOCAL call's name entry.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "play_fixture.h"
#include "screens/game_over.h"

namespace flan::testing {
namespace {


struct EarlyEnd {
  const char* name;
  ExitReason reason;
  std::function<void(FakeEnv&)> arrange;
  const char* log = nullptr;  // what flan.err holds; nullptr: no flan.err
};

class EarlyEnds : public PlayCall, public ::testing::WithParamInterface<EarlyEnd> {};

TEST_P(EarlyEnds, LeaveTheRosterByteIdenticalAndWriteNoThrowLines) {
  // Al's trap is set for Jane: the second throw falls into it.
  Roster({{1, "Al Pha", 100, 0, 15, 0, 2}, {2, "JANE DOE", 100, 0, 14}, {3, "Cy Gamma", 100, 0, 15, 0, 2}});
  const std::string before = env.disk().Get("players.txt");
  // With the score bulletins on, the writer readied in the call is never
  // handed the write.
  env.disk().Put("flanbash.conf", "standings-dir = bulletins\n");
  env.aside_runner = RunAsideWork;
  Draws({0.5, 0.0});
  env.caller().Type(kTitleNo + kAnyKey + kNoTheft + "ca");
  GetParam().arrange(env);
  EXPECT_EQ(Call(), GetParam().reason);
  EXPECT_EQ(env.disk().Get("players.txt"), before);
  EXPECT_EQ(History(3), "<missing>");
  // Only the trap block, appended at the moment of the throw, stays.
  EXPECT_EQ(History(1), "\r\n----------------------------------------\r\n"
                        " You remember that trap you set for JANE DOE\r\n"
                        " Well the dummy took the bait!  Got 'em for -20 points\r\n"
                        " Maybe they will think better next time. Very good! \r\n");
  EXPECT_EQ(env.disk().Get("C:/BULL/HERO.ANS"), "<missing>");
  EXPECT_EQ(env.aside_prepared.size(), 1u);
  EXPECT_TRUE(env.aside_started.empty());
  EXPECT_EQ(env.disk().Get("bulletins/standings.json"), "<missing>");
  const std::string log = env.disk().Get("flan.err");
  if (GetParam().log == nullptr) {
    EXPECT_EQ(log, "<missing>");
  } else {
    EXPECT_NE(log.find(GetParam().log), std::string::npos) << log;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Every, EarlyEnds,
    ::testing::Values(
        EarlyEnd{"carrier_lost", ExitReason::kCarrierLost,
                 [](FakeEnv& env) { env.caller().HangUp(kCartoonSeconds + 1); }},
        EarlyEnd{"input_timeout", ExitReason::kInputTimeout, [](FakeEnv&) {}},
        EarlyEnd{"sysop_f10", ExitReason::kSysopReturn,
                 [](FakeEnv& env) { env.keyboard().Press(kF10, 20); }},
        // Two minutes: the limit falls one minute in, while the board waits
        // for the next key.
        EarlyEnd{"time_limit", ExitReason::kTimeLimit,
                 [](FakeEnv& env) {
                   std::string drop = env.disk().Get("C:/DOOR/dorinfo1.def");
                   env.disk().Put("C:/DOOR/dorinfo1.def", drop.replace(drop.find("\r\n30\r\n"), 6, "\r\n2\r\n"));
                 }},
        // The save fails: the trap's error, and no throw line follows.
        EarlyEnd{"save_fails", ExitReason::kErrorTrap,
                 [](FakeEnv& env) {
                   env.caller().Type("0" + kNoRemarks + "c");
                   env.disk().fail_write["players.txt"] = ENOSPC;
                 },
                 " ERROR 61 at line 207 "},
        // A termination signal while the save waits for the roster's lock
        // ends the call as a hang-up does.
        EarlyEnd{"signal_in_lock_wait", ExitReason::kCarrierLost,
                 [](FakeEnv& env) {
                   env.caller().Type("0" + kNoRemarks + "c");
                   env.disk().fail_lock[kRosterLockFile] = EINTR;
                 }},
        // Another line held the lock past the wait's bound.
        EarlyEnd{"lock_held_too_long", ExitReason::kErrorTrap,
                 [](FakeEnv& env) {
                   env.caller().Type("0" + kNoRemarks + "c");
                   env.disk().fail_lock[kRosterLockFile] = ETIMEDOUT;
                 },
                 " ERROR 55 at line 250 "},
        // The lock asked for while this call holds it already: a fault of
        // the program, at the lock's own step, not a stopped line's wait.
        EarlyEnd{"lock_held_by_the_call_itself", ExitReason::kErrorTrap,
                 [](FakeEnv& env) {
                   env.caller().Type("0" + kNoRemarks + "c");
                   env.disk().fail_lock[kRosterLockFile] = EDEADLK;
                 },
                 " ERROR 17 at line 204 "}),
    [](const auto& info) { return std::string(info.param.name); });

// A caller with two minutes who types nothing once the board is up: the
// time limit ends the call at the deadline, a minute in, with its message
// (read for three seconds) and a cleared screen, not five minutes later at
// the input time-out.
TEST_F(PlayCall, TwoMinutesAndNothingTypedOnTheBoardEndAtTheDeadline) {
  Roster({{1, "Al Pha"}, {2, "JANE DOE", 100, 5}});
  WriteDropFile("COM1", "2400 BAUD,N,8,1", "JANE", "DOE", "2", "2");
  Keys(kTitleNo + kEmptyHistoryKey);
  EXPECT_EQ(Call(), ExitReason::kTimeLimit);
  EXPECT_GE(env.now, 61 + 3);
  EXPECT_LT(env.now, 62 + 3);
  EXPECT_TRUE(Sent("\r\n\x1b[1;31;40mTIME LIMIT EXCEEDED!\r\n\x1b[40m\x1b[2J"));
  EXPECT_FALSE(Sent("No input"));
  // The board was up, waiting for the throw.
  EXPECT_TRUE(Sent("Throwers & points"));
}

// A completed call readies the bulletins' writer once and hands it the
// write at its end; the writer writes what the call saved.
TEST_F(PlayCall, ACompletedCallHandsTheBulletinsOverOnceAtItsEnd) {
  Roster({{1, "Al Pha", 100, 0, 15}, {2, "JANE DOE", 100, 0, 14}});
  env.disk().Put("flanbash.conf", "standings-dir = bulletins\n");
  env.aside_runner = RunAsideWork;
  Keys(kTitleNo + kAnyKey + kNoTheft + "0" + kNoRemarks + "a");
  EXPECT_EQ(Call(), ExitReason::kReturned);
  const std::vector<std::string> words = {"standings", "bulletins", "Flanbash "};
  EXPECT_EQ(env.aside_prepared, std::vector<std::vector<std::string>>{words});
  EXPECT_EQ(env.aside_started, std::vector<std::vector<std::string>>{words});
  EXPECT_NE(env.disk().Get("bulletins/standings.txt").find("JANE DOE"), std::string::npos);
}

TEST_F(PlayCall, LongCallLogsEveryThrowAndWarnsOfTheWinFromFiveHundredOn) {
  // A new day with 40 pies of failed thefts: 55 pies.
  Roster({{1, "Al Pha", 100, 0, 15}, {2, "JANE DOE", 100, 0, 14, 40}});
  Keys(kTitleNo + kAnyKey + kNoTheft + std::string(56, 'a') + "0" + kNoRemarks + "a");
  for (int i = 0; i < 55; ++i) Draws({0.9});
  EXPECT_EQ(Call(), ExitReason::kReturned);
  // Totals 500 to 550: throws 50 to 55.
  EXPECT_EQ(CountSent("You have won better quit!!!!!!"), 6);
  EXPECT_TRUE(Sent("\x1b[15H\x1b[24C 500You have won better quit!!!!!!"));
  std::string lines;
  for (int i = 0; i < 55; ++i) lines += "JANE  hit you right on the face. Hahahahaha....\r\n";
  EXPECT_EQ(History(1), lines);
  EXPECT_EQ(Stored()[2], (PlayerRow{"JANE DOE", 650, 0, 15, 0, 0, 1}));
  EXPECT_EQ(Stored()[1].PlayerPoints, 100 - 55 * 5);
  VtScreen& s = ScreenBeforeLeaving();
  EXPECT_EQ(s.Text(13, 5, 10), " 55  Al Ph");
  EXPECT_EQ(s.Text(2, 14, 3), "  0");
}

TEST_F(PlayCall, LocalCallAsksTheNamesUntilConfirmedAndTheColour) {
  Roster({{1, "Al Pha"}});
  FakeConsole& keys = env.keyboard();
  keys.Type("\r");         // no name at all: asked again
  keys.Type("jOHN\r");
  keys.Type("   \r");      // blanks only: asked again
  keys.Type("sM\"ITH\r");  // a double quote could not be stored: asked again
  keys.Type("sMITH\r");
  keys.Type("x\r");        // neither yes nor no: the same names again
  keys.Type("n\r");        // no: both names again
  keys.Type("jOHN\r");
  keys.Type("o'brien\r");
  keys.Type("y\r");
  keys.Type("yes\r");      // not an answer
  keys.Type("y\r");
  keys.Type(kTitleNo + "Y" + kAnyKey + kNoTheft + "0" + kNoRemarks + "a");
  EXPECT_EQ(Run({"LOCAL"}, RunGameSession), ExitReason::kReturned);
  const std::string& out = Local();
  auto count = [&](const std::string& text) {
    int n = 0;
    for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("\x1b[6H\x1b[10CPlease type your First name : "), 3);
  EXPECT_EQ(count("\x1b[6H\x1b[10C Now type your last name please : "), 4);
  EXPECT_EQ(count("\x1b[6H\x1b[10CJohn Smith  < Do I have it right (y/n) "), 2);
  EXPECT_EQ(count("\x1b[6H\x1b[10CJohn O'brien  < Do I have it right (y/n) "), 1);
  EXPECT_EQ(count("\x1b[6H\x1b[10CDo you want color : "), 2);
  EXPECT_EQ(Stored()[2], (PlayerRow{"John O'brien", 100, 15, 15, 0, 0, 1}));
  // Colour was chosen: the board comes in pair 4.
  EXPECT_NE(out.find("\x1b[1;37;44m"), std::string::npos);
}

}  // namespace
}  // namespace flan::testing
