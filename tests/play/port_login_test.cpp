// Callers of the door's own port, whom the drop file names nobody: each
// types a name and proves it with a password, chosen (twice) at the first
// call and given at every later one. Nothing typed as a password is ever
// shown or stored; a BBS caller's name cannot be had from the port.
#include <gtest/gtest.h>

#include "gamefiles/passwords.h"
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
    ASSERT_TRUE(AddPassword(env.disk(), name, HashPassword(password)));
  }
  int Count(const std::string& bytes) { return CountSent(bytes); }
  // The caller types `burst` at once and nothing more: the call times out
  // at the password's prompt, nothing chosen or played.
  void ExpectBurstWaitsAtThePrompt(const std::string& burst) {
    const std::string passwords = env.disk().Get("passwords.txt");
    Keys(burst);
    EXPECT_EQ(Call(), ExitReason::kInputTimeout);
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
  EXPECT_NE(std::find(env.disk().events.begin(), env.disk().events.end(), "group-only passwords.txt"),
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
  Roster({{1, "Al Pha"}, {2, "Jane Doe"}});
  StorePassword("Jane Doe", "custard1");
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

}  // namespace
}  // namespace flan::testing
