// The door as a sysop meets it: the built program on a pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/config_text.h"
#include "support/pty_process.h"
#include "support/vt_screen.h"
#include "support/sample_files.h"
#include "two_players.h"

namespace flan::testing {
namespace {

const std::string kConfig = ConfigText();

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Compares the four flag words and the whole control character array; the line discipline and the
// separate speed fields are left out.
bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

TEST(DoorEndToEnd, WithoutConfigurationTheMessageStaysAndTheStatusIsOne) {
  TempDir dir;
  PtyProcess door(FLANBASH_BIN, {"LOCAL"}, dir.path());
  const termios before = door.start_settings();
  ASSERT_EQ(door.WaitExit(10), 1) << door.Output();
  EXPECT_NE(door.Output().find(" There is no Flan.cfg file run the Flaninst program!"), std::string::npos);
  VtScreen vt;
  vt.Feed(door.Output());
  EXPECT_NE(vt.Dump().find(" There is no Flan.cfg file run the Flaninst program!\n\n      The path I have is :flan.cfg"),
            std::string::npos)
      << "the message is gone once the door has ended:\n" << vt.Dump();
  EXPECT_NE(door.Output().find("\xAE Leaving Flanbash and Returning to  -- Please Wait \xAF"), std::string::npos);
  EXPECT_EQ(door.Output().find("TIME LIMIT"), std::string::npos);
  termios after{};
  tcgetattr(door.slave(), &after);
  EXPECT_TRUE(SameSettings(before, after)) << "the terminal was not restored";
}

TEST(DoorEndToEnd, MissingDropFileIsAFailedStartLoggedInFlanErr) {
  TempDir dir;
  dir.Write("flan.cfg", kConfig);
  PtyProcess door(FLANBASH_BIN, {}, dir.path());
  ASSERT_EQ(door.WaitExit(10), 1) << door.Output();
  VtScreen vt;
  vt.Feed(door.Output());
  EXPECT_EQ(vt.Row(13), "     I cannot find your callinfo file") << vt.Dump();
  EXPECT_EQ(vt.Row(15), "     The path I have is :./DORINFO1.DEF") << vt.Dump();
  EXPECT_EQ(vt.Row(16), "     I looked there for DORINFO1.DEF, DOOR32.SYS and DOOR.SYS, in any case") << vt.Dump();
  EXPECT_NE(door.Output().find("Returning to Dux Test BBS -- Please Wait"), std::string::npos);
  EXPECT_EQ(dir.Read("flan.err").rfind("Flanbash  ERROR 53 at line 103 on ", 0), 0u) << dir.Read("flan.err");
}

// A flan.err the door may not write through (a symbolic link): the line is
// on the door's standard error, a pipe or a file, and not on its screen.
TEST(DoorEndToEnd, LineFlanErrCannotTakeIsOnStandardError) {
  for (const bool to_pipe : {true, false}) {
    SCOPED_TRACE(to_pipe ? "a pipe" : "a file");
    TempDir dir;
    dir.Write("flan.cfg", kConfig);
    dir.Write("elsewhere.log", "");
    ASSERT_EQ(symlink("elsewhere.log", (dir.path() + "/flan.err").c_str()), 0);
    int err[2] = {-1, -1};
    if (to_pipe) {
      ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
    } else {
      err[1] = open((dir.path() + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      ASSERT_GE(err[1], 0);
    }
    PtyProcess door(FLANBASH_BIN, {}, dir.path(), {}, -1, err[1]);
    close(err[1]);
    ASSERT_EQ(door.WaitExit(10), 1) << door.Output();
    std::string logged;
    if (to_pipe) {
      char buf[512];
      for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) logged.append(buf, static_cast<size_t>(n));
      close(err[0]);
    } else {
      logged = dir.Read("stderr.txt");
    }
    EXPECT_EQ(logged.rfind("Flanbash  ERROR 53 at line 103 on ", 0), 0u) << logged;
    EXPECT_EQ(logged.find('\n'), logged.size() - 1) << logged;
    EXPECT_EQ(dir.Read("elsewhere.log"), "");
    EXPECT_EQ(door.Output().find("ERROR 53"), std::string::npos) << door.Output();
  }
}

TEST(DoorEndToEnd, DashDTakesADirectoryButNoFileOfAnUnknownName) {
  struct {
    const char* name;
    std::string arg;
    std::string want_log;
    std::string want_screen;
  } cases[] = {
      // A DOOR32.SYS of a connection type the door cannot take: found and read.
      {"a directory holding a drop file", "node2", " ERROR 13 at line 120 ", "Error  13 in line  120"},
      {"a file of an unknown name", "bad32.sys", " ERROR 64 at line 125 ",
       " -D names bad32.sys, which is no drop file I can read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh directory for each case keeps one case's flan.err from satisfying the next.
    TempDir dir;
    dir.Write("flan.cfg", kConfig);
    dir.Write("node2/DOOR32.SYS", "7\r\n0\r\n");
    // Laid out like the DOOR32.SYS above, so the refusal expected here rests on the file's name.
    dir.Write("bad32.sys", "2\r\n0\r\n");
    PtyProcess door(FLANBASH_BIN, {"-D", c.arg}, dir.path());
    EXPECT_EQ(door.WaitExit(10), 1) << door.Output();
    EXPECT_NE(door.Output().find(c.want_screen), std::string::npos) << door.Output();
    EXPECT_NE(dir.Read("flan.err").find(c.want_log), std::string::npos) << dir.Read("flan.err");
  }
}

TEST(DoorEndToEnd, LocalCallShowsTheStatusLineAndF10ReturnsToTheBbs) {
  TempDir dir;
  dir.Write("flan.cfg", kConfig);
  CopyColoursAndFame(dir);
  PtyProcess door(FLANBASH_BIN, {"LOCAL"}, dir.path());
  ASSERT_TRUE(door.WaitFor("[F10]=Return to BBS")) << door.Output();
  VtScreen vt;
  vt.Feed(door.Output());
  EXPECT_EQ(vt.Text(24, 1, 10), " The Sysop");
  EXPECT_EQ(vt.Text(24, 60, 7), "(Local)");
  door.Type("\x1b[21~");  // F10
  ASSERT_EQ(door.WaitExit(10), 0) << door.Output();
  EXPECT_NE(door.Output().find("Returning to"), std::string::npos);
}

// What reads the game directory's listing: the drop file's name matched
// without regard to case, and the save's clean-up of what a save killed
// before its rename left. A 32-bit build without 64-bit file offsets found
// neither on ext4 under a 64-bit kernel or qemu-user (readdir: EOVERFLOW).
using DirectoryListing = TwoPlayerGame;

TEST_F(DirectoryListing, CallFindsTheDropFileInAnyCaseAndItsSaveRemovesAKilledSavesLeftover) {
  dir_.Write("dorinfo1.def", DorinfoText({.port = "COM0"}));
  dir_.Write("players.txt.tmpK1LL3D", "half a roster");
  PtyProcess door(FLANBASH_BIN, {}, dir_.path());
  const struct {
    const char* sees;
    const char* then_type;
  } steps[] = {{"Do You Need Instructions (Y/N)?", "N"}, {"Hit any key", "x"}, {"Steal any Pies:", "N0"},
               {"to any of the players ? (Y/N) ", "N"}, {"Get the last laugh!", "A"}};
  for (const auto& step : steps) {
    ASSERT_TRUE(door.WaitFor(step.sees, 30)) << door.Output();
    door.Type(step.then_type);
  }
  EXPECT_EQ(door.WaitExit(20), 0) << door.Output();
  EXPECT_NE(dir_.Read("players.txt").find("\"JOE CALLER\",100,15,"), std::string::npos) << dir_.Read("players.txt");
  EXPECT_FALSE(std::ifstream(dir_.path() + "/players.txt.tmpK1LL3D").good()) << "the leftover is still there";
}

// Nobody is left when the standard input ends: a LOCAL session on
// /dev/null, or one whose input pipe closes, and a call of a drop file that
// says COM0 (a local call) on a socket the caller closes, end as a hang-up
// does, within a second, with nothing saved.
TEST(DoorEndToEnd, StandardInputAtItsEndEndsTheCallWithinASecond) {
  struct {
    const char* name;
    std::vector<std::string> args;
    enum { kNull, kPipe, kSocket } input;
    bool screen_is_the_terminal;  // else the screen is the input's socket or a pipe
  } cases[] = {
      {"LOCAL on /dev/null, the screen a terminal", {"LOCAL"}, cases[0].kNull, true},
      {"LOCAL on /dev/null, the screen a pipe", {"LOCAL"}, cases[0].kNull, false},
      {"LOCAL on a pipe that closes", {"LOCAL"}, cases[0].kPipe, true},
      {"COM0 on a socket that closes", {}, cases[0].kSocket, false},
  };
  const std::string roster = "\"Al Pha\",100,15,1,0,0,0\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("flan.cfg", kConfig);
    CopyColoursAndFame(dir);
    dir.Write("players.txt", roster);
    dir.Write("DORINFO1.DEF", DorinfoText({.board = "Dux Test BBS", .port = "COM0", .rate = "0 BAUD,N,8,1", .minutes = "30"}));
    int in[2] = {-1, -1}, screen[2] = {-1, -1};
    int made = 0;
    if (c.input == c.kNull) in[0] = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (c.input == c.kPipe) made = ::pipe2(in, O_CLOEXEC);
    if (c.input == c.kSocket) made = ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in);
    if (c.input == c.kNull && !c.screen_is_the_terminal) made |= ::pipe2(screen, O_CLOEXEC);
    ASSERT_EQ(made, 0);
    const int out = c.screen_is_the_terminal ? PtyProcess::kTheTerminal : c.input == c.kSocket ? in[0] : screen[1];
    const double start = Seconds();
    PtyProcess door(FLANBASH_BIN, c.args, dir.path(), {}, in[0], -1, out);
    if (in[1] >= 0) {
      // The call waits for its first answer, then the input ends.
      if (c.input == c.kPipe) {
        ASSERT_TRUE(door.WaitFor("Please type your First name")) << door.Output();
      } else {
        std::string seen;
        char buf[4096];
        while (seen.find("Do You Need Instructions") == std::string::npos) {
          const ssize_t n = ::read(in[1], buf, sizeof buf);
          ASSERT_GT(n, 0) << seen;
          seen.append(buf, static_cast<size_t>(n));
        }
      }
    }
    const double ended_from = Seconds();
    if (in[1] >= 0) ::close(in[1]);
    EXPECT_EQ(door.WaitExit(1.0), 0) << door.Output();
    EXPECT_LT(Seconds() - (c.input == c.kNull ? start : ended_from), 1.0);
    EXPECT_EQ(dir.Read("players.txt"), roster);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/flan.err"));
    for (int fd : {in[0], screen[0], screen[1]})
      if (fd >= 0) ::close(fd);
  }
}

}  // namespace
}  // namespace flan::testing
