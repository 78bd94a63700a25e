// The arrival cartoon between the board and the first throw: where its last
// frame and the trap warning stand, its three pauses on the session clock,
// and calls that end while it runs or while the theft or trap offer waits.
#include <gtest/gtest.h>

#include <functional>

#include "play/arrival.h"
#include "play_fixture.h"

namespace flan::testing {
namespace {

const std::string kShade = "\xB0";

std::string Shade(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += kShade;
  return s;
}

TEST_F(PlayCall, ArrivalCartoonLeavesItsLastFrameAndWarnsOfEveryTrap) {
  // Three traps wait for Jane (slot 2), her own included; Bo's is Cy's.
  Roster({{1, "Al Pha", 100, 0, 15, 0, 2},
          {2, "JANE DOE", 100, 5, 15, 0, 2},
          {3, "Bo Beta", 100, 0, 15, 0, 4},
          {4, "Cy Gamma", 100, 0, 15, 0, 2}});
  Keys(kTitleNo + kAnyKey + "0" + kNoRemarks + "a");
  EXPECT_EQ(Call(), ExitReason::kReturned);
  // Three pauses of three seconds and the sixteen frames' stays, each one
  // wait on the clock.
  EXPECT_NEAR(env.now, kCartoonSeconds, 1e-9);
  EXPECT_EQ(env.waits, 3 + 16);

  const std::string& out = Caller();
  const size_t start = out.find("\x1b[18H\x1b[31C //\\\\ ");
  ASSERT_NE(start, std::string::npos);
  const std::string cartoon = out.substr(start, out.find(kRemarkOffer) - start);
  // The face told to wake up, the shade around the words, and after the
  // first pause the open eye.
  EXPECT_NE(cartoon.find("\x1b[20H\x1b[5CWake!               \x1b[21H\x1b[5CUP!                 \x1b[19H\x1b[5C" +
                         Shade(23) + "\x1b[22H\x1b[5C" + Shade(23) + "\x1b[19H\x1b[33C \x94  "),
            std::string::npos);
  // Sixteen frames one column apart, the face startled right after the
  // third; nothing before the first or after the last.
  // Each frame goes out whole and stays for its time, so that the flight
  // takes well over a second even where the line carries it at once.
  size_t at = 0;
  const double first_frame = env.caller().SentAt(start + cartoon.find("\x1b[18H\x1b[10C"));
  EXPECT_DOUBLE_EQ(first_frame - env.caller().SentAt(start), kArrivalPause);
  for (int c = 10; c <= 25; ++c) {
    SCOPED_TRACE(c);
    const std::string frame = "\x1b[18H\x1b[" + std::to_string(c) + "C" + Shade(8) + "\xD5\xB8O";
    at = cartoon.find(frame, at);
    ASSERT_NE(at, std::string::npos);
    const double shown = first_frame + (c - 10) * kPieFrameSeconds;
    EXPECT_NEAR(env.caller().SentAt(start + at), shown, 1e-9);
    EXPECT_NEAR(env.caller().SentAt(start + cartoon.find("\x1b[23H", at)), shown, 1e-9) << "a frame split";
    if (c == 13) {
      EXPECT_LT(cartoon.find("\x1b[21H\x1b[31C  o   \x1b[21H\x1b[28COH!\x1b[22H\x1b[28CNO!"), at);
    }
  }
  const double flight = env.caller().SentAt(start + cartoon.find(" HO, HO")) - first_frame;
  EXPECT_GT(flight, 1.0);
  EXPECT_LT(flight, 2.0);
  EXPECT_EQ(cartoon.find("\x1b[18H\x1b[9C"), std::string::npos);
  EXPECT_EQ(cartoon.find("\x1b[18H\x1b[26C"), std::string::npos);
  EXPECT_GT(cartoon.find("NO!"), cartoon.find("\x1b[23H\x1b[12C"));
  EXPECT_NE(cartoon.find("\x1b[20H\x1b[5C There are   3      \x1b[21H\x1b[5C traps set for you  "), std::string::npos);

  VtScreen& s = ScreenBeforeLeaving();
  // Rows 20 and 21 shaded again from screen column 6; the pie's last frame
  // from column 26 over the face, of which only blanks in column 37 stay.
  EXPECT_EQ(s.Text(18, 6, 32), Shade(28) + "\xD5\xB8O ");
  EXPECT_EQ(s.Text(19, 6, 32), Shade(21) + " \xAF \xAF \xAF\xD5\xBE\xB3*O");
  EXPECT_EQ(s.Text(20, 6, 32), Shade(26) + "\xD5\xBE \xB3O*");
  EXPECT_EQ(s.Text(21, 6, 32), Shade(26) + "\xD4\xB8 \xB3O*");
  EXPECT_EQ(s.Text(22, 6, 32), Shade(21) + " \xAF \xAF \xAF\xD4\xB8\xB3*O");
  EXPECT_EQ(s.Text(23, 6, 32), Shade(28) + "\xD4\xBEO ");
  EXPECT_EQ(s.Text(20, 38, 2), " \xDD");  // the board's frame beyond the face
}

// What the caller types while the cartoon runs is no throw: a letter, "0"
// or several keys, in any of its pauses or during the pie's flight, are
// dropped when it ends, and the throwing prompt waits for a key. What was
// typed before it began is kept (typing ahead is kept everywhere else).
struct TypedInTheCartoon {
  const char* name;
  std::string keys;
  double at;
};

class KeysTypedDuringTheCartoon : public PlayCall, public ::testing::WithParamInterface<TypedInTheCartoon> {};

TEST_P(KeysTypedDuringTheCartoon, ThrowNothing) {
  Roster({{1, "Al Pha", 100}, {2, "JANE DOE", 100, 5}});
  Keys(kTitleNo + kEmptyHistoryKey);
  Keys(GetParam().keys, GetParam().at);
  // The caller's own "0", well after the cartoon, ends the turn.
  const double leaves = kCartoonSeconds + 20;
  Keys("0" + kNoRemarks + kTrapForAl, leaves);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_EQ(Stored()[2].PiesLeft, 5) << "a pie was thrown";
  EXPECT_EQ(History(1), "<missing>");
  EXPECT_NEAR(env.caller().SentAt(Caller().find(kRemarkOffer)), leaves, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Every, KeysTypedDuringTheCartoon,
    ::testing::Values(TypedInTheCartoon{"a_letter_at_wake_up", "a", 1},
                      TypedInTheCartoon{"zero_in_the_flight", "0", 3.5},
                      TypedInTheCartoon{"several_keys_in_the_last_pause", "ab0c\r", kCartoonSeconds - 0.5},
                      TypedInTheCartoon{"a_letter_as_the_last_shade_is_drawn", "a", kCartoonSeconds}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayCall, KeysTypedBeforeTheCartoonAreKeptForTheThrows) {
  Roster({{1, "Al Pha", 100}, {2, "JANE DOE", 100, 5}});
  Draws({0.5});  // a hit
  Keys(kTitleNo + kEmptyHistoryKey + "a0" + kNoRemarks + kTrapForAl);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_EQ(Stored()[2].PiesLeft, 4);
  EXPECT_NEAR(env.caller().SentAt(Caller().find(kRemarkOffer)), kCartoonSeconds, 1e-9);
}

struct Ending {
  const char* name;
  std::string keys;  // after the title and the history review
  std::function<void(FakeEnv&)> end;
  double at;  // when the call must be over
  ExitReason reason;
};

class EndsBeforeThePlay : public PlayCall, public ::testing::WithParamInterface<Ending> {};

TEST_P(EndsBeforeThePlay, EndAtOnceAndKeepTheFiles) {
  // Jane's first call of the day, a trap of Al's waiting for her.
  Roster({{1, "Al Pha", 100, 0, 15, 0, 2}, {2, "JANE DOE", 100, 0, 14}});
  const std::string before = env.disk().Get("players.txt");
  Keys(kTitleNo + kAnyKey + GetParam().keys);
  GetParam().end(env);
  EXPECT_EQ(Call(), GetParam().reason);
  EXPECT_NEAR(env.now, GetParam().at, 1e-9);
  EXPECT_EQ(env.disk().Get("players.txt"), before);
  EXPECT_EQ(History(1), "<missing>");
  EXPECT_EQ(History(2), "<missing>");
  EXPECT_EQ(env.disk().Get("C:/BULL/HERO.ANS"), "<missing>");
}

INSTANTIATE_TEST_SUITE_P(
    Every, EndsBeforeThePlay,
    ::testing::Values(
        Ending{"hang_up_at_the_theft_offer", "", [](FakeEnv& env) { env.caller().HangUp(40); }, 40,
               ExitReason::kCarrierLost},
        Ending{"hang_up_choosing_a_victim", "Y", [](FakeEnv& env) { env.caller().HangUp(40); }, 40,
               ExitReason::kCarrierLost},
        Ending{"hang_up_in_the_first_pause", "N", [](FakeEnv& env) { env.caller().HangUp(1.5); }, 1.5,
               ExitReason::kCarrierLost},
        Ending{"hang_up_in_the_flight", "N", [](FakeEnv& env) { env.caller().HangUp(3.5); }, 3.5,
               ExitReason::kCarrierLost},
        Ending{"hang_up_in_the_last_pause", "N", [](FakeEnv& env) { env.caller().HangUp(7.25); }, 7.25,
               ExitReason::kCarrierLost},
        Ending{"signal_in_a_pause", "N", [](FakeEnv& env) { env.signal_at = 4; }, 4, ExitReason::kCarrierLost},
        Ending{"sysop_f10_in_a_pause", "N", [](FakeEnv& env) { env.keyboard().Press(kF10, 5); }, 5,
               ExitReason::kSysopReturn},
        Ending{"hang_up_at_the_trap_offer", "N0" + kNoRemarks, [](FakeEnv& env) { env.caller().HangUp(40); }, 40,
               ExitReason::kCarrierLost},
        // The trap offer's five minutes start when the cartoon is over.
        Ending{"no_key_at_the_trap_offer", "N0" + kNoRemarks, [](FakeEnv&) {}, kCartoonSeconds + 300,
               ExitReason::kInputTimeout}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace flan::testing
