// The sysop runs flaninst while calls are on, with real processes: calls
// wait at their trap offers while flaninst starts a new game or removes a
// player, a newcomer plays a whole call after it, and then the waiting
// calls end. None of them may write into what the newcomer's call left.
#include <gtest/gtest.h>

#include <signal.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "dropped_typing.h"
#include "support/config_text.h"
#include "support/pty_process.h"
#include "support/sample_files.h"
#include "support/roster_text.h"

namespace flan::testing {
namespace {

// Every throw a straight hit; one player is enough to play.
const std::string kConfig = ConfigText({.range = "1000000"});

// Mary Smith on slot A with a trap for Joe, Joe Caller on slot B; both
// last called on day 0, so both get the theft offer.
std::string StartRoster() { return Roster({Row("Mary Smith", "120,15,0,0,0,2"), Row("Joe Caller", "100,15,0,0,0,0")}); }

std::string Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return std::to_string(local.tm_mday);
}

struct Step {
  std::string prompt;
  std::string keys;
};

// Waits for each prompt in turn, after the previous one, and types its keys.
void Play(PtyProcess& door, const std::vector<Step>& script) {
  size_t from = door.Output().size();
  for (const Step& step : script) {
    SCOPED_TRACE(step.prompt);
    for (;;) {
      const size_t at = door.Output().find(step.prompt, from);
      if (at != std::string::npos) {
        from = at + 1;
        break;
      }
      ASSERT_TRUE(door.WaitFor(step.prompt, 20)) << door.Output().substr(from);
    }
    door.Type(step.keys);
  }
}

// A LOCAL call of `first` `last` (typed as the name entry wants them) up
// to its trap offer: the theft declined, one pie at `target`, no remarks.
std::vector<Step> ToTheTrapOffer(const std::string& first, const std::string& last, bool newcomer,
                                 const std::string& target) {
  std::vector<Step> steps = {
      {"Please type your First name : ", first + "\r"},
      {"Now type your last name please : ", last + "\r"},
      {"Do I have it right (y/n) ", "y\r"},
      {"Do you want color : ", "n\r"},
      {"Do You Need Instructions (Y/N)? :", "n"},
  };
  if (newcomer) steps.push_back({"Do you want to register to Play : ", "y"});
  for (Step s : std::vector<Step>{{"Hit any key", " "},
                                  {"Steal any Pies:", "n"},
                                  {kCartoonEnd, target},
                                  {"SPLAT", "0"},
                                  {"to any of the players ? (Y/N) ", "n"},
                                  {"Get the last laugh!", ""}})
    steps.push_back(s);
  return steps;
}

class SysopDuringCalls : public ::testing::Test {
 protected:
  SysopDuringCalls() {
    dir_.Write("flan.cfg", kConfig);
    dir_.Write("players.txt", StartRoster());
    CopyColoursAndFame(dir_);
  }
  std::unique_ptr<PtyProcess> Door() {
    return std::make_unique<PtyProcess>(FLANBASH_BIN, std::vector<std::string>{"LOCAL"}, dir_.path());
  }
  // What flaninst --show prints now.
  std::string Show() {
    PtyProcess inst(FLANINST_BIN, {"--show"}, dir_.path());
    EXPECT_EQ(inst.WaitExit(20), 0) << inst.Output();
    return inst.Output();
  }
  int Flaninst(const std::vector<std::string>& args) {
    PtyProcess inst(FLANINST_BIN, args, dir_.path());
    const int status = inst.WaitExit(20);
    EXPECT_EQ(status, 0) << inst.Output();
    return status;
  }
  // A newcomer's whole call: joins, throws one pie at `target`, sets a
  // trap for Mary.
  void NewcomerPlays(const std::string& target) {
    std::unique_ptr<PtyProcess> door = Door();
    ASSERT_NO_FATAL_FAILURE(Play(*door, ToTheTrapOffer("new", "comer", true, target)));
    door->Type("a");
    ASSERT_EQ(door->WaitExit(20), 0) << door->Output();
  }
  TempDir dir_;
};

// Mary's call waits at its trap offer while the sysop starts a new game
// and a newcomer plays its first call; then Mary leaves. Her call belongs
// to the old game: she is told so, it writes nothing but its flan.err line,
// and goes back to the BBS.
TEST_F(SysopDuringCalls, ACallOfTheOldGameNeverSavesIntoTheNewGame) {
  std::unique_ptr<PtyProcess> mary = Door();
  ASSERT_NO_FATAL_FAILURE(Play(*mary, ToTheTrapOffer("mary", "smith", false, "b")));
  ASSERT_EQ(Flaninst({"--new-game", "--yes"}), 0);
  ASSERT_NO_FATAL_FAILURE(NewcomerPlays("a"));
  const std::string new_game = dir_.Read("players.txt");
  ASSERT_TRUE(new_game.starts_with("\"New Comer\",105,14," + Today() + ",0,0,1\r\n")) << new_game;

  mary->Type("b");
  ASSERT_TRUE(mary->WaitFor("The sysop started a new game while you played.", 20)) << mary->Output();
  ASSERT_TRUE(mary->WaitFor("Press ANY key to continue")) << mary->Output();
  mary->Type(" ");
  EXPECT_EQ(mary->WaitExit(20), 0) << mary->Output();
  EXPECT_EQ(mary->Output().find("Pgm failure"), std::string::npos) << mary->Output();
  EXPECT_NE(dir_.Read("flan.err").find("ERROR 53 at line 205"), std::string::npos) << dir_.Read("flan.err");
  EXPECT_EQ(dir_.Read("players.txt"), new_game);
  EXPECT_EQ(dir_.Read("FLAN2.HST"), "<missing>");
}

// Joe's and Mary's calls wait at their trap offers, each having hit the
// other, while the sysop removes Joe; a newcomer takes Joe's slot and hits
// himself. Joe's call is told it is not saved; Mary's saves her own row, but
// her hit on Joe and her trap for him land nowhere.
TEST_F(SysopDuringCalls, ARemovedPlayersCallAndWhatOthersAimedAtHimNeverReachTheNewcomer) {
  std::unique_ptr<PtyProcess> mary = Door(), joe = Door();
  ASSERT_NO_FATAL_FAILURE(Play(*mary, ToTheTrapOffer("mary", "smith", false, "b")));
  ASSERT_NO_FATAL_FAILURE(Play(*joe, ToTheTrapOffer("joe", "caller", false, "a")));
  ASSERT_EQ(Flaninst({"--remove-player", "B", "--yes"}), 0);
  EXPECT_TRUE(dir_.Read("players.txt").starts_with("\"Mary Smith\",120,15,0,0,0,0\r\n")) << dir_.Read("players.txt");
  ASSERT_NO_FATAL_FAILURE(NewcomerPlays("b"));
  const std::string after_newcomer = dir_.Read("players.txt");
  const std::string newcomer_row = "\"New Comer\",105,14," + Today() + ",0,0,1\r\n";
  ASSERT_NE(after_newcomer.find(newcomer_row), std::string::npos) << after_newcomer;
  const std::string newcomer_history = dir_.Read("FLAN2.HST");
  ASSERT_EQ(newcomer_history, "New  hit you right on the face. Hahahahaha....\r\n");

  joe->Type("a");
  ASSERT_TRUE(joe->WaitFor("The sysop took you off the roster while you played.", 20)) << joe->Output();
  ASSERT_TRUE(joe->WaitFor("Press ANY key to continue")) << joe->Output();
  joe->Type(" ");
  EXPECT_EQ(joe->WaitExit(20), 0) << joe->Output();
  EXPECT_NE(dir_.Read("flan.err").find("ERROR 53 at line 209"), std::string::npos) << dir_.Read("flan.err");
  EXPECT_EQ(dir_.Read("players.txt"), after_newcomer);

  mary->Type("b");  // her trap for Joe, as her call still sees him
  EXPECT_EQ(mary->WaitExit(20), 0) << mary->Output();
  std::string want = after_newcomer;
  want.replace(0, want.find("\r\n"), "\"Mary Smith\",130,14," + Today() + ",0,0,0");
  EXPECT_EQ(dir_.Read("players.txt"), want);
  EXPECT_EQ(dir_.Read("FLAN2.HST"), newcomer_history);
  EXPECT_EQ(dir_.Read("FLAN1.HST"), "<missing>");
}

// Mary calls on two lines at once. The second call is turned away in words
// while the first waits at its trap offer; the first then plays on and
// saves, and her pies add up. A call of hers killed with SIGKILL holds
// nothing: her next call plays at once. flaninst --show lists the call
// while it runs, and not after.
TEST_F(SysopDuringCalls, OnePlayerPlaysOnOneLineAtATime) {
  std::unique_ptr<PtyProcess> first = Door();
  ASSERT_NO_FATAL_FAILURE(Play(*first, ToTheTrapOffer("mary", "smith", false, "b")));
  EXPECT_NE(Show().find("In a call now: Mary Smith (slot A) since "), std::string::npos) << Show();

  std::unique_ptr<PtyProcess> second = Door();
  ASSERT_NO_FATAL_FAILURE(Play(*second, {{"Please type your First name : ", "mary\r"},
                                         {"Now type your last name please : ", "smith\r"},
                                         {"Do I have it right (y/n) ", "y\r"},
                                         {"Do you want color : ", "n\r"},
                                         {"Do You Need Instructions (Y/N)? :", "n"},
                                         {"You are playing Flanbash on another line right now.", ""},
                                         {"Press ANY key to continue", " "}}));
  EXPECT_EQ(second->WaitExit(20), 0) << second->Output();
  EXPECT_EQ(dir_.Read("players.txt"), StartRoster());
  EXPECT_EQ(dir_.Read("FLAN2.HST"), "<missing>");

  first->Type("b");
  ASSERT_EQ(first->WaitExit(20), 0) << first->Output();
  // One pie thrown of the day's fifteen.
  EXPECT_TRUE(dir_.Read("players.txt").starts_with("\"Mary Smith\",130,14," + Today() + ",0,0,2\r\n"))
      << dir_.Read("players.txt");
  EXPECT_NE(Show().find("Nobody is in a call now."), std::string::npos) << Show();

  std::unique_ptr<PtyProcess> killed = Door();
  ASSERT_NO_FATAL_FAILURE(Play(*killed, {{"Please type your First name : ", "mary\r"},
                                         {"Now type your last name please : ", "smith\r"},
                                         {"Do I have it right (y/n) ", "y\r"},
                                         {"Do you want color : ", "n\r"},
                                         {"Do You Need Instructions (Y/N)? :", "n"},
                                         {"Hit any key", ""}}));
  ::kill(killed->pid(), SIGKILL);
  killed->WaitExit(5);
  EXPECT_NE(Show().find("Nobody is in a call now."), std::string::npos) << Show();
  std::unique_ptr<PtyProcess> next = Door();
  ASSERT_NO_FATAL_FAILURE(Play(*next, {{"Please type your First name : ", "mary\r"},
                                       {"Now type your last name please : ", "smith\r"},
                                       {"Do I have it right (y/n) ", "y\r"},
                                       {"Do you want color : ", "n\r"},
                                       {"Do You Need Instructions (Y/N)? :", "n"},
                                       {"Hit any key", " "}}));
  EXPECT_EQ(next->Output().find("on another line"), std::string::npos) << next->Output();
}

}  // namespace
}  // namespace flan::testing
