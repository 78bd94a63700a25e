// Callers of the door's own port, whom the drop file names nobody: each
// types a name and proves it with a password, chosen (twice) at the first
// call and given at every later one. Nothing typed as a password is ever
// shown or stored; a BBS caller's name cannot be had from the port.
#include <gtest/gtest.h>

#include <cmath>

#include "gamefiles/passwords.h"
#include "gamefiles/vouchers.h"
#include "play/entrance.h"
#include "play/port_login.h"
#include "play_fixture.h"

namespace flan::testing {
namespace {

// What a newcomer types after the name entry to play a short call: the
// colour, the title, the join, the empty history, the theft, no throw, no
// remark and a trap for slot A.
const std::string kColourAndShortCall = "y\r" + kTitleNo + "Y" + kAnyKey + kNoTheft + "0" + kNoRemarks + "a";
const std::string kPrompt = "\x1b[6H\x1b[10CPassword for Jane Doe : ";
const std::string kChoose = "Password (6 characters or more) : ";
const std::string kAgain = "The same password again : ";

class PortCall : public PlayCall {
 protected:
  void SetUp() override {
    PlayCall::SetUp();
    WriteDropFile("COM1", "2400 BAUD,N,8,1", "", "");  // nobody named
    Roster({{1, "Al Pha"}});
  }
  void StorePassword(const std::string& name, const std::string& password) {
    ASSERT_EQ(AddPassword(env.disk(), name, HashPassword(password)), Choice::kStored);
  }
  int Count(const std::string& bytes) { return CountSent(bytes); }
  // The caller types `burst` at once and nothing more: the call waits at
  // the password's prompt until the login's two minutes are up, nothing
  // chosen or played.
  void ExpectBurstWaitsAtThePrompt(const std::string& burst) {
    const std::string passwords = env.disk().Get("passwords.txt");
    Keys(burst);
    EXPECT_EQ(Call(), ExitReason::kReturned);
    EXPECT_TRUE(Sent(kLoginTimeText));
    EXPECT_FALSE(Sent("Do you want color"));
    EXPECT_FALSE(Sent("That is not the password"));
    EXPECT_FALSE(Sent(kAgain));
    EXPECT_EQ(env.disk().Get("passwords.txt"), passwords);
    EXPECT_TRUE(Stored()[2].PlayerName.empty());
  }
  // A password prompt takes only what is typed once it shows: `keys` come
  // a moment after the next showing of `prompt`.
  void Answer(const std::string& prompt, const std::string& keys) { env.caller().TypeOnceShown(prompt, keys); }
  // Neither screen nor any file holds `secret`.
  void ExpectNowhere(const std::string& secret) {
    EXPECT_EQ(Caller().find(secret), std::string::npos);
    EXPECT_EQ(Local().find(secret), std::string::npos);
    for (const auto& [path, bytes] : env.disk().files) EXPECT_EQ(bytes.find(secret), std::string::npos) << path;
  }
};

TEST_F(PortCall, FirstCallChoosesThePasswordTwiceAndStoresOnlyItsHash) {
  Keys("jane\rdoe\ry\r");
  Answer(kChoose, "pie\r");  // too short
  Answer(kChoose, "custard1\r");
  Answer(kAgain, "custard2\r");  // not the same twice
  Answer(kChoose, "custard1\r");
  Answer(kAgain, "custard1\r" + kColourAndShortCall);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_EQ(Count("That password is too short."), 1);
  EXPECT_EQ(Count("The two passwords were not the same."), 1);
  EXPECT_EQ(Count("\x1b[7H\x1b[10CPassword (6 characters or more) : "), 3);
  EXPECT_TRUE(Sent("\x1b[7H\x1b[10CPassword (6 characters or more) : ********\r\n"));
  EXPECT_EQ(Stored()[2].PlayerName, "Jane Doe");
  ExpectNowhere("custard");

  const std::vector<PasswordRow> rows = ParsePasswords(env.disk().Get("passwords.txt"), 0);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].PlayerName, "Jane Doe");
  EXPECT_TRUE(PasswordMatches(rows[0].Hash, "custard1"));
  EXPECT_NE(std::find(env.disk().events.begin(), env.disk().events.end(), "private passwords.txt"),
            env.disk().events.end());
}

TEST_F(PortCall, LaterCallGivesThePasswordAndTwoWrongOnesAreForgiven) {
  StorePassword("Jane Doe", "custard1");
  Keys("JANE\rdoe\ry\r");
  Answer(kPrompt, "custard\r");
  Answer(kPrompt, "CUSTARD1\r");
  Answer(kPrompt, "custard1\r" + kColourAndShortCall);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_EQ(Count(kPrompt), 3);
  EXPECT_EQ(Count("That is not the password of Jane Doe."), 2);
  EXPECT_EQ(Stored()[2].PlayerName, "Jane Doe");
  EXPECT_EQ(ParsePasswords(env.disk().Get("passwords.txt"), 0).size(), 1u);
  ExpectNowhere("custard");
  // The port's drop file names nobody: the call's note names who logged in.
  ASSERT_EQ(env.call_notes.size(), 1u);
  EXPECT_TRUE(env.call_notes[0].starts_with("flanbash: call of \"Jane Doe\" on ")) << env.call_notes[0];
}

TEST_F(PortCall, ThreeWrongPasswordsEndTheCallBeforeTheGame) {
  StorePassword("Jane Doe", "custard1");
  const std::string roster = env.disk().Get("players.txt");
  Keys("jane\rdoe\ry\r");
  Answer(kPrompt, "one-pie\r");
  Answer(kPrompt, "two-pies\r");
  Answer(kPrompt, "three-pies\r" + kColourAndShortCall);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_EQ(Count(kPrompt), 3);
  EXPECT_TRUE(Sent("Three wrong passwords. Goodbye."));
  EXPECT_FALSE(Sent("Do you want color"));
  EXPECT_EQ(env.disk().Get("players.txt"), roster);
  ExpectNowhere("pies");
  // Each wrong password is a refusal for the journal; the call's note says
  // how the call ended.
  ASSERT_EQ(env.system_log_priorities.size(), 3u);
  for (LogPriority p : env.system_log_priorities) EXPECT_EQ(p, LogPriority::kRefusal);
  ASSERT_EQ(env.call_notes.size(), 1u);
  EXPECT_TRUE(env.call_notes[0].ends_with(" s, refused (three wrong passwords for \"Jane Doe\")"))
      << env.call_notes[0];
}

TEST_F(PortCall, ThreeFailedChoicesEndTheCallWithNothingStored) {
  Keys("jane\rdoe\ry\r");
  Answer(kChoose, "short\r");
  Answer(kChoose, "longer1\r");
  Answer(kAgain, "longer2\r");
  Answer(kChoose, "\r" + kColourAndShortCall);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_TRUE(Sent("No password was chosen. Goodbye."));
  EXPECT_EQ(env.disk().Get("passwords.txt"), "<missing>");
}

TEST_F(PortCall, BbsCallersNameCannotBeHadAndTheCallerChoosesAnother) {
  Roster({{1, "Al Pha"}, {2, "JANE DOE"}});
  Keys("jane\rdoe\ry\r");  // the board's JANE DOE has no password: refused
  Keys("john\rroe\ry\r");
  Answer(kChoose, "custard1\r");
  Answer(kAgain, "custard1\r" + kColourAndShortCall);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_TRUE(Sent("Jane Doe plays through the board: choose another name."));
  EXPECT_FALSE(Sent(kPrompt));
  EXPECT_EQ(Stored()[2].PlayerName, "JANE DOE");
  EXPECT_EQ(Stored()[3].PlayerName, "John Roe");
  const std::vector<PasswordRow> rows = ParsePasswords(env.disk().Get("passwords.txt"), 0);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].PlayerName, "John Roe");
}

TEST_F(PortCall, NameWhosePasswordTheSysopForgotChoosesANewOneAndKeepsItsSlot) {
  // A port player who has played is on the roster; once flaninst
  // --forget-password has run, the next call chooses a new password.
  StorePassword("Jane Doe", "custard1");
  Roster({{1, "Al Pha"}, {2, "Jane Doe"}});
  ASSERT_TRUE(RemovePassword(env.disk(), "Jane Doe"));
  EXPECT_FALSE(RemovePassword(env.disk(), "Jane Doe"));
  Keys("jane\rdoe\ry\r");
  Answer(kChoose, "crumble1\r");
  Answer(kAgain, "crumble1\r" + std::string("y\r") + kTitleNo + kAnyKey + kNoTheft + "0" + kNoRemarks + "a");
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_FALSE(Sent("plays through the board"));
  EXPECT_TRUE(Sent("Jane Doe is a new name here: choose a password for it."));
  EXPECT_EQ(Stored()[2].PlayerName, "Jane Doe");
  EXPECT_TRUE(Stored()[3].PlayerName.empty());
  const std::optional<std::string> hash = FindPassword(env.disk(), "Jane Doe");
  ASSERT_TRUE(hash);
  EXPECT_TRUE(PasswordMatches(*hash, "crumble1"));
  EXPECT_EQ(ParsePasswords(env.disk().Get("passwords.txt"), 0).size(), 1u);
  ExpectNowhere("crumble");
}

TEST_F(PortCall, AnswersTypedAheadIntoANamePromptAreNoPassword) {
  // Stacked with ";", the password was shown as typed: it is dropped, and
  // the prompt waits for one typed into it.
  StorePassword("Jane Doe", "custard1");
  Keys("jane;doe;y;custard1\r");
  Keys("custard1\r" + kColourAndShortCall, 1);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_EQ(Count(kPrompt), 1);
  EXPECT_FALSE(Sent("That is not the password"));
  EXPECT_EQ(Stored()[2].PlayerName, "Jane Doe");
}

// The confirmation of the name answered with the password in the same
// burst, as a script or a paste types it: the password was typed before its
// prompt showed and is dropped; the prompt waits for the caller, and a
// caller who never types into it plays nothing and chooses nothing.
TEST_F(PortCall, PasswordGivenInTheBurstThatConfirmedTheNameIsDroppedAndThePromptWaits) {
  StorePassword("Jane Doe", "custard1");
  ExpectBurstWaitsAtThePrompt("jane\rdoe\ry\rcustard1\r" + kColourAndShortCall);
}

TEST_F(PortCall, PasswordChosenInTheBurstThatConfirmedTheNameIsDroppedAndThePromptWaits) {
  ExpectBurstWaitsAtThePrompt("jane\rdoe\ry\rcustard1\rcustard1\r" + kColourAndShortCall);
}

// A wrong password in the burst is no try either: the one typed into the
// prompt is the first.
TEST_F(PortCall, WrongPasswordTypedAheadCostsNoTry) {
  StorePassword("Jane Doe", "custard1");
  Keys("jane\rdoe\ry\rwrong-pie\r");
  Answer(kPrompt, "custard1\r" + kColourAndShortCall);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_EQ(Count(kPrompt), 1);
  EXPECT_FALSE(Sent("That is not the password"));
  EXPECT_EQ(Stored()[2].PlayerName, "Jane Doe");
}

// A password is kept as its code page 437 bytes: chosen from a UTF-8
// terminal with a character that has none (the euro sign), it is refused
// in words, not kept without that character.
TEST_F(PortCall, PasswordWithACharacterCodePage437LacksIsRefusedWhenChosen) {
  const Key euro(KeyName::kNoCp437);
  Keys("jane\rdoe\ry\r");
  env.caller().TypeOnceShown(kChoose, {'a', 'b', 'c', 'd', 'e', 'f', euro, euro, euro, '\r'});
  Answer(kChoose, "abcdef\r");
  Answer(kAgain, "abcdef\r" + kColourAndShortCall);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_TRUE(Sent(kChoose + "*********\r\n"));
  EXPECT_EQ(Count("That password has a character this door cannot keep: choose another."), 1);
  const std::optional<std::string> hash = FindPassword(env.disk(), "Jane Doe");
  ASSERT_TRUE(hash);
  EXPECT_TRUE(PasswordMatches(*hash, "abcdef"));
  EXPECT_EQ(Stored()[2].PlayerName, "Jane Doe");
}

TEST_F(PortCall, LocalPlayerIsNeverAskedForAPassword) {
  WriteDropFile("COM0", "2400 BAUD,N,8,1", "", "");
  StorePassword("Jane Doe", "custard1");
  env.keyboard().Type("jane\rdoe\ry\r" + kColourAndShortCall);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_EQ(Local().find("Password"), std::string::npos);
  EXPECT_EQ(Stored()[2].PlayerName, "Jane Doe");
}


// A guesser who hangs up as soon as a guess is wrong and calls again, from
// one line after another: each connection is a new door on the same game.
// After the third wrong password of the name each try waits twice as long
// before its prompt, from a second on; once the wait outlasts the two
// minutes a login may take, the call ends at once, saying when to call
// again. Every wrong password is in the system's log with the caller's
// address; the right one, once its turn comes, ends the run.
class Guesser : public PortCall {
 protected:
  struct Connection {
    ExitReason how;
    std::string screen;
    std::optional<double> prompt_at;  // seconds after the connection began
  };
  // A connection that gives the name, types `keys` `after` seconds in and,
  // when `hang_up` is given, hangs up that long in.
  Connection Connect(const std::string& keys, double after, std::optional<double> hang_up) {
    FakeEnv line;
    line.disk().files = env.disk().files;
    const long at = 12 * 3600 + 17 + std::lround(wall_);
    line.fake_clock().Set(static_cast<int>(at / 3600), static_cast<int>(at / 60 % 60), static_cast<int>(at % 60), 15);
    line.caller().cursor_column = 3;
    line.caller_address = "198.51.100.7 port 4242";
    line.caller().Type("jane\rdoe\ry\r");
    line.caller().Type(keys, after);
    if (hang_up) line.caller().HangUp(*hang_up);
    Connection c{RunDoor(ParseCommandLine({}), line, RunGameSession), line.caller().output, std::nullopt};
    if (const size_t p = c.screen.find(kPrompt); p != std::string::npos) c.prompt_at = line.caller().SentAt(p);
    env.disk().files = line.disk().files;
    log_.insert(log_.end(), line.system_log.begin(), line.system_log.end());
    wall_ += line.now;
    return c;
  }
  double wall_ = 0;
  std::vector<std::string> log_;
};

TEST_F(Guesser, ManyConnectionsWaitLongerAtEachTryAndTheRightPasswordEndsTheRun) {
  StorePassword("Jane Doe", "custard1");
  int wrong = 0;
  for (; wrong < 10; ++wrong) {
    SCOPED_TRACE(wrong);
    const double wait = wrong < 3 ? 0 : std::pow(2.0, wrong - 3);
    const Connection c = Connect("guess-" + std::to_string(wrong) + "\r", wait + 1, wait + 1.5);
    EXPECT_EQ(c.how, ExitReason::kCarrierLost);
    ASSERT_TRUE(c.prompt_at) << c.screen;
    EXPECT_GE(*c.prompt_at, wait - 1.5);
    EXPECT_LE(*c.prompt_at, wait + 0.5);
    // The third's wait may be over, to the second, by the next call.
    if (wrong != 3) {
      EXPECT_EQ(c.screen.find("lately: wait") == std::string::npos, wrong < 3);
    }
  }
  ASSERT_EQ(log_.size(), 10u);
  EXPECT_EQ(log_[0], "wrong password for \"Jane Doe\" from 198.51.100.7 port 4242 (1 in a row)");
  EXPECT_EQ(log_[9], "wrong password for \"Jane Doe\" from 198.51.100.7 port 4242 (10 in a row)");

  // The next wait, 128 seconds, outlasts the time to log in.
  const Connection refused = Connect("custard1\r", 1, std::nullopt);
  EXPECT_EQ(refused.how, ExitReason::kReturned);
  EXPECT_FALSE(refused.prompt_at);
  EXPECT_NE(refused.screen.find("Too many wrong passwords for Jane Doe lately. Call again in 12"), std::string::npos)
      << refused.screen;
  EXPECT_EQ(log_.size(), 10u);

  // Jane, once it is over: her password, the game, and no run left.
  wall_ += 130;
  const Connection jane = Connect("custard1\r" + kColourAndShortCall, 1, std::nullopt);
  EXPECT_EQ(jane.how, ExitReason::kReturned);
  EXPECT_LE(*jane.prompt_at, 0.5);
  EXPECT_NE(jane.screen.find(kLeavingScreen), std::string::npos);
  EXPECT_EQ(env.disk().Get("logins.txt"), "");
  EXPECT_EQ(Stored()[2].PlayerName, "Jane Doe");
}

// Pressing Enter at a blank name, or typing nothing at all, holds no line:
// two minutes from the connection's start to the end of the password.
TEST_F(PortCall, TwoMinutesToLogInThenTheCallEnds) {
  StorePassword("Jane Doe", "custard1");
  for (const std::string& keys : {std::string("\r\r\r"), std::string("jane\rdoe\ry\r")}) {
    SCOPED_TRACE(keys);
    env.now = 0;
    env.caller().output.clear();
    env.caller().Type(keys);
    const double start = env.now;
    EXPECT_EQ(Call(), ExitReason::kReturned);
    EXPECT_TRUE(Sent(kLoginTimeText));
    EXPECT_GE(env.now - start, kLoginSeconds);
    EXPECT_LE(env.now - start, kLoginSeconds + 10);
    EXPECT_FALSE(Sent("Do you want color"));
  }
  // Once logged in, the call has the drop file's time as any other.
  Keys("jane\rdoe\ry\r");
  Keys("custard1\r" + std::string("y\r") + kTitleNo, 1);  // typed into its prompt
  Keys(kAnyKey + kNoTheft + "0" + kNoRemarks + "a", 200);
  env.caller().output.clear();
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_FALSE(Sent(kLoginTimeText));
  EXPECT_TRUE(Sent("Do you want color"));
}

// Names typed at the port are tidied and at most 28 characters; a new name
// that looks like a held one (another spelling, blanks, an accent) is
// refused, and the caller chooses another. Only the exact name is a held
// player: the port's Ann Able logs in as herself.
TEST_F(PortCall, LookAlikeAndOverlongNamesAreRefusedAndTypedNamesAreTidied) {
  StorePassword("Ann Able", "custard1");
  Keys("\x83nn\rable\ry\r");  // the port's Ann Able, with an accent
  Keys("  ann \r ABLE  \ry\r");
  Keys("custard1\r" + kColourAndShortCall, 5);  // after the refusal's pause, into its prompt
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_TRUE(Sent(LookAlikeText("\x83nn Able")));
  EXPECT_TRUE(Sent("\x1b[6H\x1b[10CPassword for Ann Able : "));
  EXPECT_EQ(Stored()[2].PlayerName, "Ann Able");
  EXPECT_EQ(FindPassword(env.disk(), "\x83nn Able"), std::nullopt);

  env.caller().output.clear();
  Keys("bartholomew\rcrumblethwaite-jones\ry\r");  // 33 characters
  Keys("bart\rjones\ry\r", 1);
  Answer(kChoose, "custard1\r");
  Answer(kAgain, "custard1\r" + kColourAndShortCall);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_TRUE(Sent("A name is at most 28 characters: type a shorter one."));
  EXPECT_TRUE(Sent("Bart Jones is a new name here"));
  EXPECT_EQ(VoucherOf(env.disk(), "Bart Jones"), "PORT");
}

// The BBS's word is the name's for good: its caller is refused at the port
// even in a new game, and a caller the BBS names as a port player goes
// back to the BBS, told why, with the clash noted for the sysop.
TEST_F(PortCall, NamesAreTheirVouchersForGood) {
  env.disk().Put("vouchers.txt", "\"Jane Doe\",\"BBS\"\r\n");
  Keys("jane\rdoe\ry\r");
  Keys("john\rroe\ry\r", 1);
  Answer(kChoose, "custard1\r");
  Answer(kAgain, "custard1\r" + kColourAndShortCall);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_TRUE(Sent("Jane Doe plays through the board: choose another name."));
  EXPECT_EQ(VoucherOf(env.disk(), "John Roe"), "PORT");

  // The board's caller "John Roe", whom the port holds.
  WriteDropFile("COM1", "2400 BAUD,N,8,1", "John", "Roe");
  const std::string roster = env.disk().Get("players.txt");
  env.caller().output.clear();
  Keys(kTitleNo + "Y");
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_TRUE(Sent(PortPlayerText("John Roe")));
  EXPECT_FALSE(Sent("Password"));
  EXPECT_FALSE(Sent("Instructions"));
  EXPECT_EQ(env.disk().Get("players.txt"), roster);
  EXPECT_EQ(ReadVouchers(env.disk())[1].Refused, "BBS");
  ASSERT_FALSE(env.system_log.empty());
  EXPECT_EQ(env.system_log.back(), "a caller of the board as \"John Roe\" was sent back: the name is PORT's");
  EXPECT_EQ(env.system_log_priorities.back(), LogPriority::kRefusal);
  ASSERT_FALSE(env.call_notes.empty());
  EXPECT_TRUE(env.call_notes.back().ends_with(", refused")) << env.call_notes.back();
}

}  // namespace
}  // namespace flan::testing
