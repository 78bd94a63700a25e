// A whole LOCAL call of the built program on a pseudo-terminal: the sysop
// types a name, joins, declines the theft, sits through the arrival
// cartoon, throws three pies with ThrowRange 1 (every throw a duck), leaves
// a remark and leaves with a trap set; the roster, the victims' history and
// the bulletin are then checked on disk.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "demo_call.h"
#include "dropped_typing.h"
#include "support/config_text.h"
#include "support/pty_process.h"
#include "support/sample_files.h"
#include "support/roster_text.h"

namespace flan::testing {
namespace {

const std::string kConfig = ConfigText({.bulletin = "Y", .range = "1", .min_players = "2"});


int Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_mday;
}

TEST(PlayEndToEnd, LocalCallWithNameEntryJoinAndThreeDucks) {
  TempDir dir;
  dir.Write("flan.cfg", kConfig);
  CopySamples(dir, {"kolor.txt"});
  CopySamples(dir, {"hiscores.txt"});
  dir.Write("players.txt", Roster({Row("Al Pha", "100,15,0,0,0,0"), Row("Bo Beta", "120,15,0,0,0,0")}));
  PtyProcess door(FLANBASH_BIN, {"LOCAL"}, dir.path());

  ASSERT_NO_FATAL_FAILURE(Play(door, {
      {"Please type your First name : ", "aNN\r"},
      {"Now type your last name please : ", "lee\r"},
      {"Ann Lee  < Do I have it right (y/n) ", "y\r"},
      {"Do you want color : ", "n\r"},
      {"Do You Need Instructions (Y/N)? :", "n"},
      {"Do you want to register to Play : ", "y"},
      {"Hit any key", " "},
      {"Steal any Pies:", "n"},
      {kCartoonEnd, "a"},
      {"THAT COST -5 POINTS", "A"},
      {" 2   Al Pha", "b"},
      {" 3   Bo Beta", "0"},
      {"to any of the players ? (Y/N) ", "y"},
      {"Enter 0 (zero) to quit :", "b"},
      {"Press escape when finished", "Duck faster, Bo\r\r\r\r\r"},
      {kConfirmationShown, "\r0"},
      {"Get the last laugh!", "b"},
  }));
  ASSERT_EQ(door.WaitExit(20), 0) << door.Output();
  EXPECT_NE(door.Output().find("Returning to Dux Test BBS -- Please Wait"), std::string::npos);

  const std::string day = std::to_string(Today());
  EXPECT_EQ(dir.Read("players.txt"), Roster({Row("Al Pha", "110,15,0,0,0,0"), Row("Bo Beta", "125,15,0,0,0,0"),
                                             Row("Ann Lee", "85,12," + day + ",0,0,2")}));
  const std::string duck = "Ann  threw a pie at you and you just had enough time to duck\r\n";
  EXPECT_EQ(dir.Read("FLAN1.HST"), duck + duck);
  // The remark was saved at once; the throw line follows at the end.
  EXPECT_EQ(dir.Read("FLAN2.HST"), "\r\n----------------------------------------\r\n\r\n"
                                   ">> Snide remark from : Ann Lee\r\n\"Duck faster, Bo\"\r\n\r\n"
                                   "----------------------------------------\r\n" +
                                       duck);
  EXPECT_EQ(dir.Read("HEROS.ANS").size(), 1680u);
}

TEST(PlayEndToEnd, DemoGameDirectoryLetsANewcomerPlayAtOnce) {
  TempDir dir;
  CopySamples(dir, {"flan.cfg", "kolor.txt", "hiscores.txt", "players.txt"});
  PtyProcess door(FLANBASH_BIN, {"LOCAL"}, dir.path());
  ASSERT_NO_FATAL_FAILURE(Play(door, kDemoNewcomersCall));
  ASSERT_EQ(door.WaitExit(20), 0) << door.Output();
  // "q" after the second help screen went straight on to the game.
  EXPECT_EQ(door.Output().find("Flanbash's Help Screen #3"), std::string::npos);
  const std::string roster = dir.Read("players.txt");
  EXPECT_NE(roster.find("\"Demo Player\","), std::string::npos) << roster;
  EXPECT_NE(roster.find(",14," + std::to_string(Today()) + ",0,0,1\r\n"), std::string::npos) << roster;
  EXPECT_NE(dir.Read("FLAN1.HST").find("Demo  "), std::string::npos);
}

// Another line holds the roster's lock (stopped in the middle of its save)
// while this call saves: SIGHUP or SIGTERM must end the waiting call at
// once, as it ends a key wait: nothing saved, nothing logged, the terminal
// given back.
TEST(PlayEndToEnd, HangUpOrTerminationSignalEndsAWaitForTheRostersLock) {
  for (int signal : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    TempDir dir;
    dir.Write("flan.cfg", kConfig);
    CopySamples(dir, {"kolor.txt"});
    CopySamples(dir, {"hiscores.txt"});
    const std::string roster = Roster({});
    dir.Write("players.txt", roster);
    const std::string lock_path = dir.path() + "/players.lck";
    int holder = ::open(lock_path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    PtyProcess door(FLANBASH_BIN, {"LOCAL"}, dir.path());
    const termios before = door.start_settings();
    // The newcomer alone is too few players: that screen's key starts the save.
    ASSERT_NO_FATAL_FAILURE(Play(door, {
        {"Please type your First name : ", "ann\r"},
        {"Now type your last name please : ", "lee\r"},
        {"Do I have it right (y/n) ", "y\r"},
        {"Do you want color : ", "n\r"},
        {"Do You Need Instructions (Y/N)? :", "n"},
        {"Do you want to register to Play : ", "y"},
        {"Hit any key to continue", " "},
    }));
    // The door has the lock file open: it is waiting for the lock.
    auto opened_lock = [&] {
      std::error_code ec;
      for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(door.pid()) + "/fd", ec))
        if (std::filesystem::read_symlink(fd.path(), ec).string() == lock_path) return true;
      return false;
    };
    bool waiting = false;
    for (int i = 0; i < 10000 && !(waiting = opened_lock()); ++i) ::usleep(1000);
    ASSERT_TRUE(waiting) << "the door never opened players.lck";
    ASSERT_EQ(::kill(door.pid(), signal), 0);
    EXPECT_EQ(door.WaitExit(1.0), 0) << "still waiting a second after the signal";
    ::close(holder);
    EXPECT_EQ(dir.Read("players.txt"), roster);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/flan.err"));
    termios after{};
    tcgetattr(door.slave(), &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag) << "the terminal was not restored";
  }
}

}  // namespace
}  // namespace flan::testing
