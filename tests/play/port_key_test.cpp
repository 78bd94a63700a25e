// Callers of the game's sshd who came by a key: once the name's password is
// given they may tie the key to the name, and a later call by that key is
// not asked the password. A key tied to one name proves nothing of
// another; flaninst's forgetting of the password forgets the keys.
#include <gtest/gtest.h>

#include "gamefiles/caller_keys.h"
#include "gamefiles/passwords.h"
#include "play/port_login.h"
#include "play_fixture.h"

namespace flan::testing {
namespace {

// Two keys made with ssh-keygen, with the fingerprints it prints for them.
const std::string kKey = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIBI0lgXJ6hKOGNrBiQ5GTAGh1IXAU0HB6EwjVb7nmEPC";
const std::string kKeyPrint = "SHA256:F1H5n40RSxSwCg36v8lljkckdmEsAu9vLtzS21+P7Ss";
const std::string kOtherKey = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIAUN10T55O5pQAr33yJtmh9dbzBYVwGE1PxgMLGnyHt+";
const std::string kOtherPrint = "SHA256:hRyQj+lcEJOWTrNTUl526jhBhw/akYkkD7YwwSw2QI8";

const std::string kShortCall = "y\r" + kTitleNo + "Y" + kAnyKey + kNoTheft + "0" + kNoRemarks + "a";
const std::string kPrompt = "Password for Jane Doe : ";
const std::string kTie = std::string(kKeyTieQuestion) + " (y/n) ";

TEST(KeyFingerprint, IsSshKeygensAndNothingForADamagedKey) {
  EXPECT_EQ(KeyFingerprint(kKey), kKeyPrint);
  EXPECT_EQ(KeyFingerprint(kOtherKey), kOtherPrint);
  for (const std::string& bad : {std::string("ssh-ed25519"), "ssh-rsa " + kKey.substr(12), std::string("ssh-ed25519 AAAA!!"),
                                 kKey.substr(0, kKey.size() - 3), std::string()})
    EXPECT_EQ(KeyFingerprint(bad), "") << bad;
}

class KeyCall : public PlayCall {
 protected:
  void SetUp() override {
    PlayCall::SetUp();
    WriteDropFile("COM1", "2400 BAUD,N,8,1", "", "");  // nobody named: the port's login
    Roster({{1, "Al Pha"}});
    ASSERT_EQ(AddPassword(env.disk(), "Jane Doe", HashPassword("custard1")), Choice::kStored);
  }
  // A call by `key` that types `name` and then each answer a moment after
  // its prompt showed.
  ExitReason CallBy(const std::optional<std::string>& key, const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>& answers) {
    env.caller_key = key;
    Keys(name + "\ry\r");
    for (const auto& [prompt, keys] : answers) env.caller().TypeOnceShown(prompt, keys);
    return Call();
  }
};

TEST_F(KeyCall, KeyIsTiedAfterTheRightPasswordWhenTheCallerSaysYes) {
  EXPECT_EQ(CallBy(kKey, "jane\rdoe", {{kPrompt, "custard1\r"}, {kTie, "x\r"}, {kTie, "y\r" + kShortCall}}),
            ExitReason::kReturned);
  EXPECT_TRUE(Sent("Your key is " + kKeyPrint + "."));
  EXPECT_TRUE(Sent("This key stands for your password from now on."));
  EXPECT_EQ(CountSent(kTie), 2);
  EXPECT_EQ(Stored()[2].PlayerName, "Jane Doe");
  EXPECT_EQ(env.disk().Get("ssh_keys.txt"), "\"Jane Doe\",\"" + kKeyPrint + "\"\r\n");
  EXPECT_NE(std::find(env.disk().events.begin(), env.disk().events.end(), "private ssh_keys.txt"), env.disk().events.end());
}

TEST_F(KeyCall, NoTiesNothing) {
  EXPECT_EQ(CallBy(kKey, "jane\rdoe", {{kPrompt, "custard1\r"}, {kTie, "n\r" + kShortCall}}), ExitReason::kReturned);
  EXPECT_EQ(Stored()[2].PlayerName, "Jane Doe");
  EXPECT_FALSE(KeyTied(env.disk(), "Jane Doe", kKeyPrint));
}

TEST_F(KeyCall, TiedKeyComesInWithoutThePasswordAndTheJournalSaysSo) {
  TieKey(env.disk(), "Jane Doe", kKeyPrint);
  env.caller_address = "203.0.113.5 port 40512";
  EXPECT_EQ(CallBy(kKey, "  JANE \r doe", {{"Do you want color", kShortCall}}), ExitReason::kReturned);
  EXPECT_FALSE(Sent(kPrompt));
  EXPECT_FALSE(Sent(kTie));
  EXPECT_EQ(Stored()[2].PlayerName, "Jane Doe");
  EXPECT_TRUE(env.system_log.empty());
  ASSERT_FALSE(env.call_notes.empty());
  EXPECT_EQ(env.call_notes[0], "\"Jane Doe\" came in by the key " + kKeyPrint + " from 203.0.113.5 port 40512");
}

// A tie a member of the group may have written (the file's mode lets
// them) lets nobody in; the next tie writes the file private again.
TEST_F(KeyCall, TieInAFileTheGroupMayWriteIsNotBelieved) {
  TieKey(env.disk(), "Jane Doe", kKeyPrint);
  env.disk().shared.insert("ssh_keys.txt");
  EXPECT_EQ(CallBy(kKey, "jane\rdoe", {{kPrompt, "custard1\r"}, {kTie, "y\r" + kShortCall}}), ExitReason::kReturned);
  EXPECT_TRUE(Sent(kPrompt));
  EXPECT_EQ(Stored()[2].PlayerName, "Jane Doe");
  EXPECT_EQ(env.disk().shared.count("ssh_keys.txt"), 0u);
  EXPECT_TRUE(KeyTied(env.disk(), "Jane Doe", kKeyPrint));
}

TEST_F(KeyCall, NewcomerWithAKeyIsNotOfferedTheTie) {
  // The tie comes at a later call, once the chosen password is given.
  EXPECT_EQ(CallBy(kKey, "john\rroe",
                   {{"Password (6 characters or more) : ", "crumble1\r"},
                    {"The same password again : ", "crumble1\r" + kShortCall}}),
            ExitReason::kReturned);
  EXPECT_EQ(Stored()[2].PlayerName, "John Roe");
  EXPECT_FALSE(Sent(kTie));
  EXPECT_EQ(env.disk().Get("ssh_keys.txt"), "<missing>");
}

// Jane Doe's key is tied; each of these callers still needs the password,
// and three wrong ones end the call.
struct Untied {
  std::optional<std::string> key;
  std::string name, prompt;
};

class UntiedKeyCall : public KeyCall, public ::testing::WithParamInterface<Untied> {};

TEST_P(UntiedKeyCall, IsAskedThePassword) {
  TieKey(env.disk(), "Jane Doe", kKeyPrint);
  ASSERT_EQ(AddPassword(env.disk(), "John Roe", HashPassword("crumble1")), Choice::kStored);
  const Untied& c = GetParam();
  EXPECT_EQ(CallBy(c.key, c.name, {{c.prompt, "wrong-pie\r"}, {c.prompt, "wrong-pie\r"}, {c.prompt, "wrong-pie\r"}}),
            ExitReason::kReturned);
  EXPECT_TRUE(Sent("Three wrong passwords. Goodbye."));
  EXPECT_FALSE(Sent("Do you want color"));
}

INSTANTIATE_TEST_SUITE_P(Callers, UntiedKeyCall,
                         ::testing::Values(Untied{kOtherKey, "jane\rdoe", kPrompt}, Untied{std::nullopt, "jane\rdoe", kPrompt},
                                           Untied{"ssh-ed25519 AAAA", "jane\rdoe", kPrompt},
                                           Untied{kKey, "john\rroe", "Password for John Roe : "}));

TEST(CallerKeys, TieIsKeptOnceAndForgettingTakesEveryKeyOfTheNameOnly) {
  FakeEnv env;
  TieKey(env.disk(), "Jane Doe", kKeyPrint);
  TieKey(env.disk(), "Jane Doe", kKeyPrint);
  TieKey(env.disk(), "Jane Doe", kOtherPrint);
  TieKey(env.disk(), "John Roe", kKeyPrint);
  EXPECT_EQ(ParseKeys(env.disk().Get("ssh_keys.txt"), 0).size(), 3u);
  EXPECT_TRUE(KeyTied(env.disk(), "Jane Doe", kOtherPrint));
  EXPECT_FALSE(KeyTied(env.disk(), "John Roe", kOtherPrint));
  EXPECT_FALSE(KeyTied(env.disk(), "Jane Doe", ""));
  EXPECT_EQ(ForgetKeys(env.disk(), "Jane Doe"), 2);
  EXPECT_EQ(ForgetKeys(env.disk(), "Jane Doe"), 0);
  EXPECT_FALSE(KeyTied(env.disk(), "Jane Doe", kKeyPrint));
  EXPECT_TRUE(KeyTied(env.disk(), "John Roe", kKeyPrint));
}

}  // namespace
}  // namespace flan::testing
