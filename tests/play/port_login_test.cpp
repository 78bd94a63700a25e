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
  // Neither screen nor any file holds `secret`.
  void ExpectNowhere(const std::string& secret) {
    EXPECT_EQ(Caller().find(secret), std::string::npos);
    EXPECT_EQ(Local().find(secret), std::string::npos);
    for (const auto& [path, bytes] : env.disk().files) EXPECT_EQ(bytes.find(secret), std::string::npos) << path;
  }
};

TEST_F(PortCall, FirstCallChoosesThePasswordTwiceAndStoresOnlyItsHash) {
  Keys("jane\rdoe\ry\r");
  Keys("pie\r");                           // too short
  Keys("custard1\rcustard2\r");            // not the same twice
  Keys("custard1\rcustard1\r" + kColourAndShortCall);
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
  Keys("JANE\rdoe\ry\rcustard\rCUSTARD1\rcustard1\r" + kColourAndShortCall);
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
  Keys("jane\rdoe\ry\rone-pie\rtwo-pies\rthree-pies\r" + kColourAndShortCall);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_EQ(Count(kPrompt), 3);
  EXPECT_TRUE(Sent("Three wrong passwords. Goodbye."));
  EXPECT_FALSE(Sent("Do you want color"));
  EXPECT_EQ(env.disk().Get("players.txt"), roster);
  ExpectNowhere("pies");
}

TEST_F(PortCall, ThreeFailedChoicesEndTheCallWithNothingStored) {
  Keys("jane\rdoe\ry\rshort\rlonger1\rlonger2\r\r" + kColourAndShortCall);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_TRUE(Sent("No password was chosen. Goodbye."));
  EXPECT_EQ(env.disk().Get("passwords.txt"), "<missing>");
}

TEST_F(PortCall, BbsCallersNameCannotBeHadAndTheCallerChoosesAnother) {
  Roster({{1, "Al Pha"}, {2, "JANE DOE"}});
  Keys("jane\rdoe\ry\r");  // the board's JANE DOE has no password: refused
  Keys("john\rroe\ry\rcustard1\rcustard1\r" + kColourAndShortCall);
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
  Keys("jane\rdoe\ry\rcrumble1\rcrumble1\r" + std::string("y\r") + kTitleNo + kAnyKey + kNoTheft + "0" + kNoRemarks + "a");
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
