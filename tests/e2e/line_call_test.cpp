// Remote calls end to end: the built program with a caller on a serial
// line (a pseudo-terminal named in the drop file, the test playing the
// caller's modem on the master side) or on its standard streams as a BBS
// hands the caller over.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/pty_process.h"
#include "two_players.h"
#include "support/vt_screen.h"

namespace flan::testing {
namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string DropFile(const std::string& port, const std::string& rate, const std::string& first,
                     const std::string& last) {
  return "DUX BBS\r\nThe\r\nSysop\r\n" + port + "\r\n" + rate + "\r\n0\r\n" + first + "\r\n" + last +
         "\r\nTOWN\r\n2\r\n100\r\n45\r\n";
}

// The caller's modem: the master side of a pseudo-terminal whose slave
// the door opens by name.
class Modem {
 public:
  Modem() {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) ADD_FAILURE() << "openpty failed";
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // The door must not inherit the modem's side, or hanging up here
    // would leave the line up through the door's own copy.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
  }
  ~Modem() {
    HangUp();
    close(slave_);
  }
  std::string device() const { return ttyname(slave_); }
  void Type(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  void HangUp() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }
  void Read() {
    char buf[4096];
    ssize_t n;
    while (master_ >= 0 && (n = read(master_, buf, sizeof buf)) > 0) output_.append(buf, static_cast<size_t>(n));
  }
  const std::string& output() const { return output_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string output_;
};

// Reads both screens until the caller's shows `text` (after `from`).
bool CallerSees(PtyProcess& door, Modem& modem, const std::string& text, size_t from = 0, double seconds = 10) {
  double until = Now() + seconds;
  for (;;) {
    modem.Read();
    if (modem.output().find(text, from) != std::string::npos) return true;
    if (Now() > until) return false;
    door.WaitFor("\x01\x02\x03\x04", 0.02);  // keeps the local screen read
  }
}

double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

using LineCall = TwoPlayerGame;

TEST_F(LineCall, CallerOnADeviceSeesNoStatusLineAndTheSysopDoes) {
  Modem modem;
  dir_.Write("DORINFO1.DEF", DropFile(modem.device(), "2400 BAUD,N,8,1", "JOE", "CALLER"));
  PtyProcess door(FLANBASH_BIN, {}, dir_.path());
  ASSERT_TRUE(CallerSees(door, modem, "Do You Need Instructions (Y/N)?")) << modem.output();
  ASSERT_TRUE(door.WaitFor("Do You Need Instructions (Y/N)?")) << door.Output();

  VtScreen caller;
  caller.Feed(modem.output());
  EXPECT_EQ(caller.Text(23, 23, 33), "Do You Need Instructions (Y/N)? :");
  EXPECT_EQ(caller.Row(24), "");
  EXPECT_EQ(caller.Row(25), "");
  EXPECT_EQ(modem.output().find("[F10]"), std::string::npos);

  VtScreen local;
  local.Feed(door.Output());
  EXPECT_EQ(local.Text(23, 23, 33), "Do You Need Instructions (Y/N)? :");
  EXPECT_EQ(local.Text(24, 1, 11), " JOE CALLER");
  EXPECT_EQ(local.Text(24, 60, 6), "(2400)");
  EXPECT_EQ(local.Text(25, 24, 19), "[F10]=Return to Dux");

  // The sysop's F10 sends the caller back; the line's leaving lines reach
  // the caller.
  door.Type("\x1b[21~");
  EXPECT_EQ(door.WaitExit(10), 0) << door.Output();
  EXPECT_TRUE(CallerSees(door, modem, "Sysop has requested that you return to ", 0, 2)) << modem.output();
}

TEST_F(LineCall, HangUpWhileWaitingEndsTheCallAtOnceAndSavesNothing) {
  struct Step {
    std::string caller_sees;
    std::string then_type;
  };
  struct {
    const char* name;
    const char* first;
    const char* last;
    std::vector<Step> steps;
    std::string waiting_at;
  } cases[] = {
      {"a yes-or-no key", "JOE", "CALLER", {}, "Do You Need Instructions (Y/N)?"},
      {"any key after the history", "JOE", "CALLER", {{"Do You Need Instructions", "N"}}, "Hit any key"},
      {"the theft offer", "JOE", "CALLER",
       {{"Do You Need Instructions", "N"}, {"Hit any key", "\r"}}, "Steal any Pies:"},
      {"a pause of the arrival cartoon", "JOE", "CALLER",
       {{"Do You Need Instructions", "N"}, {"Hit any key", "\r"}, {"Steal any Pies:", "N"}}, "Wake!"},
      // The cartoon's last write: row 21 shaded again.
      {"a key on the board", "JOE", "CALLER",
       {{"Do You Need Instructions", "N"}, {"Hit any key", "\r"}, {"Steal any Pies:", "N"}},
       "\x1b[21H\x1b[5C" + std::string(21, '\xB0')},
      {"the trap offer", "JOE", "CALLER",
       {{"Do You Need Instructions", "N"},
        {"Hit any key", "\r"},
        {"Steal any Pies:", "N0"},
        {"to any of the players ? (Y/N) ", "N"}},
       "Get the last laugh!"},
      {"the pause after declining", "NEW", "PERSON",
       {{"Do You Need Instructions", "N"}, {"register to Play", "N"}}, " bye NEW PERSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Modem modem;
    dir_.Write("DORINFO1.DEF", DropFile(modem.device(), "2400 BAUD,N,8,1", c.first, c.last));
    double cpu_before = ChildrenCpuSeconds();
    PtyProcess door(FLANBASH_BIN, {}, dir_.path());
    size_t from = 0;
    for (const Step& step : c.steps) {
      // Some steps come after the arrival cartoon's nine seconds.
      ASSERT_TRUE(CallerSees(door, modem, step.caller_sees, from, 20)) << modem.output();
      from = modem.output().size();
      modem.Type(step.then_type);
    }
    ASSERT_TRUE(CallerSees(door, modem, c.waiting_at, from, 20)) << modem.output();

    modem.HangUp();
    int status = door.WaitExit(1.0);
    EXPECT_EQ(status, 0) << "still running a second after the hang-up";
    if (status == -1) continue;
    EXPECT_LT(ChildrenCpuSeconds() - cpu_before, 0.25) << "CPU of the whole call";
    EXPECT_EQ(dir_.Read("players.txt"), kRoster);

    // The screen as the door left it to the sysop: the message stays,
    // the status line's rows are cleared.
    VtScreen local;
    local.Feed(door.Output());
    EXPECT_EQ(local.Row(24), "");
    EXPECT_EQ(local.Row(25), "");
    // (51 - 12 letters of the BBS's name) / 2: the message starts in column 19.
    EXPECT_EQ(local.Text(5, 19, 43), "Carrier Dropped - Returning to Dux Test BBS");
    EXPECT_EQ(local.Text(5, 1, 18), std::string(18, ' '));
    EXPECT_EQ(local.Fore(5, 19), 9);  // bright red
  }
}

TEST_F(LineCall, CallerOnTheStandardStreamsAsABbsHandsItOver) {
  // The BBS leaves its terminal in the normal line mode with echo on; the
  // drop file names COM1 at a rate that gives no rate of its own.
  dir_.Write("DORINFO1.DEF", DropFile("COM1", "38400 BAUD,N,8,1", "JOE", "CALLER"));
  PtyProcess door(FLANBASH_BIN, {}, dir_.path());
  termios before{};
  ASSERT_EQ(tcgetattr(door.slave(), &before), 0);
  ASSERT_TRUE(before.c_lflag & ECHO);

  ASSERT_TRUE(door.WaitFor("Do You Need Instructions (Y/N)? :")) << door.Output();
  size_t asked = door.Output().size();
  // A key the question ignores and the answer: neither is echoed, by the
  // terminal or by the door.
  door.Type("x");
  door.Type("N");
  ASSERT_TRUE(door.WaitFor("Hit any key")) << door.Output();
  std::string after_question = door.Output().substr(asked, door.Output().find("Hit any key", asked) - asked);
  EXPECT_EQ(after_question.find('x'), std::string::npos);
  EXPECT_NE(after_question.find("No one has thrown pies at you"), std::string::npos);

  // Nothing of the local side reaches the caller.
  EXPECT_EQ(door.Output().find("[F10]"), std::string::npos);
  EXPECT_EQ(door.Output().find("\x1b[24;1H"), std::string::npos);

  door.Type("\r");
  ASSERT_TRUE(door.WaitFor("Steal any Pies:")) << door.Output();
  door.Type("N0");
  ASSERT_TRUE(door.WaitFor("to any of the players ? (Y/N) ", 20)) << door.Output();
  door.Type("N");
  ASSERT_TRUE(door.WaitFor("Get the last laugh!")) << door.Output();
  door.Type("A");
  ASSERT_EQ(door.WaitExit(10), 0) << door.Output();
  EXPECT_NE(door.Output().find("Leaving Flanbash and Returning to Dux Test BBS"), std::string::npos);

  termios after{};
  ASSERT_EQ(tcgetattr(door.slave(), &after), 0);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(0, std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc));
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
}

}  // namespace
}  // namespace flan::testing

namespace flan::testing {
namespace {

// One whole call of a newcomer on the line, every stage of it: the title
// and two help screens, joining, a theft, the arrival cartoon, two throws,
// a remark, a trap and the way out; then the files as the call left them.
TEST_F(LineCall, NewcomerPlaysACompleteCallAndTheFilesKeepAllOfIt) {
  // ThrowRange 1: every throw a duck. The hero bulletin is written.
  dir_.Write("flan.cfg", "Dux Test BBS\r\n.\r\nY\r\n.\r\nHEROS.ANS\r\n\r\n\r\nThe Sysop\r\n\r\n1\r\n1\r\nNO\r\n");
  Modem modem;
  dir_.Write("DORINFO1.DEF", DropFile(modem.device(), "2400 BAUD,N,8,1", "NEW", "PERSON"));
  PtyProcess door(FLANBASH_BIN, {}, dir_.path());
  size_t from = 0;
  struct {
    const char* caller_sees;
    const char* then_type;
  } script[] = {
      {"Do You Need Instructions (Y/N)?", "Y"},
      {"Flanbash's Help Screen #1", ""},
      {"( Q = Quit )", " "},
      {"Flanbash's Help Screen #2", ""},
      {"( Q = Quit )", "q"},
      {"Do you want to register to Play : ", "Y"},
      {"Hit any key", " "},
      {"Steal any Pies:", "Y"},
      {"Letter:", "a"},
      {"<<<Hit any Key>>>", " "},
      // The cartoon's nine seconds; the throws wait for its end.
      {"traps set for you", "aa0"},
      {"to any of the players ? (Y/N) ", "Y"},
      {"Enter 0 (zero) to quit :", "a"},
      {"Press escape when finished", "Pie for you\r\r\r\r\r"},
      // Saved: the editor cleared, the cursor back at the letter prompt.
      {"Hit [ENTER]", "\r"},
      {"\x1b[8H\x1b[31C", "0"},
      {"Get the last laugh!", "A"},
  };
  for (const auto& step : script) {
    SCOPED_TRACE(step.caller_sees);
    ASSERT_TRUE(CallerSees(door, modem, step.caller_sees, from, 20)) << modem.output().substr(from);
    from = modem.output().find(step.caller_sees, from) + 1;
    modem.Type(step.then_type);
  }
  ASSERT_EQ(door.WaitExit(20), 0) << door.Output();
  EXPECT_TRUE(CallerSees(door, modem, "Leaving Flanbash and Returning to Dux Test BBS", from, 2));
  EXPECT_EQ(modem.output().find("Flanbash's Help Screen #3"), std::string::npos);

  // The theft worked or failed by the program's own draw; the dialog said which.
  const bool stolen = modem.output().find("You stole 5 pies!") != std::string::npos;
  ASSERT_NE(stolen, modem.output().find("This time -5 pies!") != std::string::npos);
  const std::string day = [] {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::to_string(local.tm_mday);
  }();
  std::string roster = "\"MARY SMITH\",130,15,1,0," + std::string(stolen ? "-5" : "5") +
                       ",0\r\n\"JOE CALLER\",100,15,0,0,0,0\r\n\"NEW PERSON\",90," + (stolen ? "18" : "8") + "," +
                       day + ",1,0,1\r\n";
  for (int n = 4; n <= 20; ++n) roster += "\"\",0,0,0,0,0,0\r\n";
  EXPECT_EQ(dir_.Read("players.txt"), roster);

  const std::string dashes(40, '-');
  const std::string theft =
      stolen ? "\r\n" + dashes + "\r\n>NEW PERSON<  stole 5  pies  from you and is\r\nlaughing and rolling on the floor.\r\n"
                   "Good idea to watch your pies better!\r\nHow does that make you feel?   Real dumb, right? \r\n" +
                   dashes + "\r\n"
             : "\r\n" + dashes + "\r\n*** NEW PERSON tried to take your pies! \r\n"
                   " You fooled 'em. You got 5 extra pies from him! \r\n Just let 'em try it again\r\n" + dashes + "\r\n";
  const std::string remark =
      "\r\n" + dashes + "\r\n\r\n>> Snide remark from : NEW PERSON\r\n\"Pie for you\"\r\n\r\n" + dashes + "\r\n";
  const std::string duck = "NEW  threw a pie at you and you just had enough time to duck\r\n";
  EXPECT_EQ(dir_.Read("FLAN1.HST"), theft + remark + duck + duck);
  EXPECT_EQ(dir_.Read("HEROS.ANS").size(), 1680u);
}

}  // namespace
}  // namespace flan::testing
