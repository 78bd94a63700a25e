// The door's own telnet port end to end, started as the package's socket
// unit starts it: one door per connection, the connection as its standard
// streams, the port's drop file that names nobody. Real telnet clients:
// two newcomers at once choose their passwords and play as two players,
// a later call gives the password, three wrong ones end the call, and a
// BBS caller's name cannot be had.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "support/loopback.h"
#include "support/pty_process.h"
#include "two_players.h"

namespace flan::testing {
namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The port: a listener on 127.0.0.1 that starts the door for each
// connection with the unit's command line (Accept=yes).
class Port {
 public:
  explicit Port(const std::string& game_dir) : game_dir_(game_dir) {}
  int port() const { return listener_.port(); }
  // The door of the next connection; nullptr when none comes.
  std::unique_ptr<PtyProcess> Answer() {
    pollfd p{listener_.fd(), POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) return nullptr;
    const int fd = accept(listener_.fd(), nullptr, nullptr);
    auto door = std::make_unique<PtyProcess>(FLANBASH_BIN, std::vector<std::string>{"-D", kPortDropFile}, game_dir_,
                                             std::vector<std::string>{}, fd);
    close(fd);
    return door;
  }

 private:
  static inline const std::string kPortDropFile = PACKAGING_DIR "/port/DORINFO1.DEF";
  std::string game_dir_;
  LoopbackListener listener_;
};

// A caller: Debian's telnet on a terminal of its own, and the door the
// port started for it. Each screen is looked for after the last one seen.
class Caller {
 public:
  Caller(Port& port, const std::string& dir)
      : telnet_("/usr/bin/telnet", {"127.0.0.1", std::to_string(port.port())}, dir), door_(port.Answer()) {}
  bool Connected() const { return door_ != nullptr; }
  // Waits for `text` after what was seen so far; true when it came.
  bool Sees(const std::string& text, double seconds = 30) {
    const double until = Now() + seconds;
    for (;;) {
      const size_t at = telnet_.Output().find(text, seen_);
      if (at != std::string::npos) {
        seen_ = at + text.size();
        return true;
      }
      if (Now() > until) return false;
      telnet_.Pump(0.05);
    }
  }
  // Waits for `text`, then types `keys`. After one screen that did not
  // come, the rest of the script is not played.
  void At(const std::string& text, const std::string& keys) {
    if (lost_) return;
    lost_ = !Sees(text);
    ASSERT_FALSE(lost_) << "waiting for \"" << text << "\"; the caller's screen so far:\n" << telnet_.Output();
    telnet_.Type(keys);
  }
  void GivesName(const std::string& first, const std::string& last) {
    At("Please type your First name : ", first + "\r");
    At(" Now type your last name please : ", last + "\r");
    At(" < Do I have it right (y/n) ", "y\r");
  }
  void ChoosesPassword(const std::string& password) {
    At("Password (6 characters or more) : ", password + "\r");
    At("The same password again : ", password + "\r");
  }
  // From the colour question to the end of a newcomer's short call.
  void PlaysToTheEnd() {
    At("Do you want color : ", "y\r");
    At("Do You Need Instructions (Y/N)?", "N");
    At("Do you want to register to Play : ", "Y");
    At("Hit any key", "x");
    At("Steal any Pies:", "N0");
    At("to any of the players ? (Y/N) ", "N");
    At("Get the last laugh!", "A");
  }
  int DoorEnds() { return door_->WaitExit(20); }
  const std::string& Screen() const { return telnet_.Output(); }
  PtyProcess& telnet() { return telnet_; }

 private:
  PtyProcess telnet_;
  std::unique_ptr<PtyProcess> door_;
  size_t seen_ = 0;
  bool lost_ = false;
};

class PortCall : public TwoPlayerGame {
 protected:
  void SetUp() override { ASSERT_EQ(access("/usr/bin/telnet", X_OK), 0) << "scripts/build.sh installs Debian's telnet"; }
  Port port_{dir_.path()};
};

TEST_F(PortCall, TwoCallersAtOnceAreTwoPlayersAndTheirPasswordsHoldAtTheNextCall) {
  Caller ann(port_, dir_.path());
  Caller bob(port_, dir_.path());
  ASSERT_TRUE(ann.Connected() && bob.Connected());
  ann.GivesName("ann", "able");
  bob.GivesName("bob", "baker");
  ann.ChoosesPassword("custard-1");
  bob.ChoosesPassword("meringue-2");
  ann.PlaysToTheEnd();
  bob.PlaysToTheEnd();
  EXPECT_EQ(ann.DoorEnds(), 0);
  EXPECT_EQ(bob.DoorEnds(), 0);
  EXPECT_TRUE(ann.Sees("Leaving Flanbash and Returning to Dux Test BBS")) << ann.Screen();
  const std::string roster = dir_.Read("players.txt");
  EXPECT_NE(roster.find("\"Ann Able\",100,15,"), std::string::npos) << roster;
  EXPECT_NE(roster.find("\"Bob Baker\",100,15,"), std::string::npos) << roster;
  EXPECT_NE(roster.find("\"MARY SMITH\",120,15,"), std::string::npos) << roster;
  for (const Caller* c : {&ann, &bob}) {
    EXPECT_EQ(c->Screen().find("custard"), std::string::npos);
    EXPECT_EQ(c->Screen().find("meringue"), std::string::npos);
  }
  const std::string store = dir_.Read("passwords.txt");
  EXPECT_NE(store.find("\"Ann Able\",\"$argon2id$"), std::string::npos) << store;
  EXPECT_NE(store.find("\"Bob Baker\",\"$argon2id$"), std::string::npos) << store;
  EXPECT_EQ(store.find("custard"), std::string::npos);
  struct stat st;
  ASSERT_EQ(stat((dir_.path() + "/passwords.txt").c_str(), &st), 0);
  // The hashes are the port's user's alone; the nodes learn which names
  // are the port's from vouchers.txt.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(dir_.Read("vouchers.txt").find("\"Ann Able\",\"PORT\""), std::string::npos);

  // Ann again: her password, then her own row.
  Caller again(port_, dir_.path());
  ASSERT_TRUE(again.Connected());
  again.GivesName("ANN", "ABLE");
  again.At("Password for Ann Able : ", "custard-1\r");
  again.At("Do you want color : ", "y\r");
  again.At("Do You Need Instructions (Y/N)?", "N");
  again.At("Hit any key", "x");
  EXPECT_TRUE(again.Sees("traps set for you")) << again.Screen();  // on the board
  EXPECT_EQ(again.Screen().find("register to Play"), std::string::npos);
}

TEST_F(PortCall, ThreeWrongPasswordsEndTheCallAndABbsCallersNameIsRefused) {
  {
    Caller ann(port_, dir_.path());
    ASSERT_TRUE(ann.Connected());
    ann.GivesName("ann", "able");
    ann.ChoosesPassword("custard-1");
    ASSERT_TRUE(ann.Sees("Do you want color : ")) << ann.Screen();
    ann.telnet().HangUp();  // the password is kept once chosen
    EXPECT_EQ(ann.DoorEnds(), 0);
  }
  const std::string roster = dir_.Read("players.txt");

  Caller guesser(port_, dir_.path());
  ASSERT_TRUE(guesser.Connected());
  guesser.GivesName("ann", "able");
  for (const char* guess : {"custard", "custard-2", "CUSTARD-1"}) guesser.At("Password for Ann Able : ", std::string(guess) + "\r");
  EXPECT_TRUE(guesser.Sees("Three wrong passwords. Goodbye.")) << guesser.Screen();
  EXPECT_EQ(guesser.DoorEnds(), 0);
  EXPECT_GE(guesser.telnet().WaitExit(10), 0) << "the connection stayed open";
  EXPECT_EQ(dir_.Read("players.txt"), roster);

  // MARY SMITH plays through the board and has no password of the port.
  Caller impostor(port_, dir_.path());
  ASSERT_TRUE(impostor.Connected());
  impostor.GivesName("mary", "smith");
  EXPECT_TRUE(impostor.Sees("Mary Smith plays through the board: choose another name.")) << impostor.Screen();
  EXPECT_TRUE(impostor.Sees("Please type your First name : ")) << impostor.Screen();
  EXPECT_EQ(impostor.Screen().find("Password"), std::string::npos);
  impostor.telnet().HangUp();
  EXPECT_EQ(impostor.DoorEnds(), 0);
  EXPECT_EQ(dir_.Read("passwords.txt").find("Mary"), std::string::npos);
}

// A guesser who hangs up at each wrong password and calls again: from the
// fourth try of the name on, each waits before its prompt, longer each time.
TEST_F(PortCall, AGuesserWhoCallsAgainWaitsLongerAtEachTry) {
  {
    Caller ann(port_, dir_.path());
    ASSERT_TRUE(ann.Connected());
    ann.GivesName("ann", "able");
    ann.ChoosesPassword("custard-1");
    ASSERT_TRUE(ann.Sees("Do you want color : ")) << ann.Screen();
    ann.telnet().HangUp();
    EXPECT_EQ(ann.DoorEnds(), 0);
  }
  for (int guess = 1; guess <= 6; ++guess) {
    SCOPED_TRACE(guess);
    Caller guesser(port_, dir_.path());
    ASSERT_TRUE(guesser.Connected());
    const double start = Now();
    guesser.GivesName("ann", "able");
    ASSERT_TRUE(guesser.Sees("Password for Ann Able : ", 60)) << guesser.Screen();
    const double prompt = Now() - start;
    const bool waited = guesser.Screen().find("lately: wait") != std::string::npos;
    if (guess <= 3) {
      EXPECT_FALSE(waited) << guesser.Screen();
    }
    if (guess == 6) {
      // Four seconds from the fifth wrong password.
      EXPECT_TRUE(waited) << guesser.Screen();
      EXPECT_GE(prompt, 2.0);
    }
    guesser.telnet().Type("guess-" + std::to_string(guess) + "\r");
    ASSERT_TRUE(guesser.Sees("That is not the password of Ann Able.")) << guesser.Screen();
    guesser.telnet().HangUp();
    EXPECT_EQ(guesser.DoorEnds(), 0);
  }
  EXPECT_EQ(dir_.Read("logins.txt").substr(0, 13), "\"Ann Able\",6,");
}

}  // namespace
}  // namespace flan::testing
