// Remote calls end to end: the built program with a caller on a serial
// line (a pseudo-terminal named in the drop file, the test playing the
// caller's modem on the master side) or on its standard streams as a BBS
// hands the caller over.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dropped_typing.h"
#include "support/config_text.h"
#include "support/pty_process.h"
#include "two_players.h"
#include "codecs/cp437.h"
#include "support/fake_env.h"
#include "support/vt_screen.h"
#include "support/sample_files.h"

namespace flan::testing {
namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string DropFile(const std::string& port, const std::string& rate, const std::string& first,
                     const std::string& last) {
  return DorinfoText({.port = port, .rate = rate, .first = first, .last = last});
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
  EXPECT_EQ(local.Text(25, 24, 19), "[F10]=Return to BBS");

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
      {"the pie's flight", "JOE", "CALLER",
       {{"Do You Need Instructions", "N"}, {"Hit any key", "\r"}, {"Steal any Pies:", "N"}}, "\x1b[18H\x1b[12C"},
      // The cartoon's last write: row 21 shaded again.
      {"a key on the board", "JOE", "CALLER",
       {{"Do You Need Instructions", "N"}, {"Hit any key", "\r"}, {"Steal any Pies:", "N"}},
       kCartoonEnd},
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
  const termios before = door.start_settings();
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

// A board that runs the door on a pseudo-terminal and has no socket to hand
// over writes DOOR32.SYS type 2 with the handle -1: the call plays on the
// standard streams with the file's name and minutes.
TEST_F(LineCall, Door32OfATelnetCallWithTheHandleMinusOnePlaysOnTheStandardStreams) {
  dir_.Write("DOOR32.SYS", Door32Text({.handle = "-1", .board = "ENiGMA", .real = "Pat Real", .alias = "Pie Face", .minutes = "256"}));
  PtyProcess door(FLANBASH_BIN, {"--charset=cp437", "-D", "DOOR32.SYS"}, dir_.path());
  ASSERT_TRUE(door.WaitFor("Do You Need Instructions (Y/N)? :")) << door.Output();
  EXPECT_EQ(door.Output().find("\x1b[24;1H"), std::string::npos);
  EXPECT_EQ(dir_.Read("flan.err"), "<missing>");
}

// The terminal a BBS hands over on the standard streams is shared with it:
// the flags of that open description read the same while the door runs
// and after it is killed (it never becomes non-blocking under the BBS).
TEST_F(LineCall, BbsTerminalKeepsItsFlagsWhileTheDoorRunsAndAfterItIsKilled) {
  dir_.Write("DORINFO1.DEF", DropFile("COM1", "38400 BAUD,N,8,1", "JOE", "CALLER"));
  PtyProcess door(FLANBASH_BIN, {}, dir_.path());
  const int before = fcntl(door.slave(), F_GETFL);
  ASSERT_EQ(before & O_NONBLOCK, 0);
  ASSERT_TRUE(door.WaitFor("Do You Need Instructions (Y/N)? :")) << door.Output();
  EXPECT_EQ(fcntl(door.slave(), F_GETFL), before) << "the door changed the BBS's terminal";
  kill(door.pid(), SIGKILL);
  EXPECT_EQ(door.WaitExit(5), 128 + SIGKILL);
  EXPECT_EQ(fcntl(door.slave(), F_GETFL), before) << "a killed door left the BBS's terminal changed";
}

// What the door asks a terminal first: e acute in UTF-8 at column 1, the
// question where the cursor is, and blanks over what the probe showed.
const std::string kProbe = "\r\xC3\xA9\x1b[6n\r  \r";
const std::string kTitleQuestion = "Do You Need Instructions (Y/N)? :";

// A caller's terminal on a modem: it answers the cursor question as a
// terminal of its character set does (e acute one column wide in UTF-8,
// two in code page 437) and shows the screens as such a terminal would.
struct Terminal {
  const char* name;
  std::vector<std::string> args;  // the door's command line
  std::string report;             // answer to the probe; empty: none
  bool utf8;                      // the screen decodes UTF-8
};

class CharsetCall : public LineCall {
 protected:
  void Start(const Terminal& t, const TempDir& dir) {
    modem_ = std::make_unique<Modem>();
    dir.Write("DORINFO1.DEF", DropFile(modem_->device(), "2400 BAUD,N,8,1", "JOE", "CALLER"));
    door_ = std::make_unique<PtyProcess>(FLANBASH_BIN, t.args, dir.path());
    if (t.report.empty()) return;
    ASSERT_TRUE(CallerSees(*door_, *modem_, "\x1b[6n")) << modem_->output();
    modem_->Type(t.report);
  }
  // Waits until the caller's screen shows `text` (as code page 437 on
  // the screen) after byte `from` and the door has sent nothing for a
  // moment; returns the screen as code page 437 cells.
  std::string Screen(const Terminal& t, const std::string& text, size_t from = 0) {
    const std::string want = t.utf8 ? Cp437ToUtf8().Translate(text) : text;
    EXPECT_TRUE(CallerSees(*door_, *modem_, want, from, 30)) << t.name << ": " << modem_->output();
    for (size_t seen = 0; seen != modem_->output().size();) {
      seen = modem_->output().size();
      door_->WaitFor("\x01\x02\x03\x04", 0.2);
      modem_->Read();
    }
    VtScreen screen(25, 80, t.utf8);
    screen.Feed(modem_->output());
    return screen.Dump();
  }
  std::unique_ptr<Modem> modem_;
  std::unique_ptr<PtyProcess> door_;
};

TEST_F(CharsetCall, ProbeAnsweredOrNotLeavesNothingOnScreenAndGivesEachTerminalItsCharset) {
  const Terminal cases[] = {
      {"answers as UTF-8", {}, "\x1b[1;2R", true},
      {"answers as code page 437", {}, "\x1b[1;3R", false},
      {"never answers", {}, "", false},
      {"answers too late", {}, "", false},
      {"UTF-8 forced", {"--charset=utf-8"}, "", true},
      {"code page 437 forced", {"--charset=cp437"}, "", false},
  };
  // The title as the door sends it to a code page 437 terminal it never
  // asked: the bytes every code page 437 caller must get.
  std::string todays;
  {
    SCOPED_TRACE("reference");
    Start(cases[5], dir_);
    Screen(cases[5], kTitleQuestion);
    todays = modem_->output();
    EXPECT_EQ(todays.find("\x1b[6n"), std::string::npos);
    modem_->HangUp();
    EXPECT_EQ(door_->WaitExit(5), 0);
  }
  VtScreen reference(25, 80, false);
  reference.Feed(todays);
  for (const Terminal& t : cases) {
    SCOPED_TRACE(t.name);
    Start(t, dir_);
    if (std::string(t.name) == "answers too late") {
      ASSERT_TRUE(CallerSees(*door_, *modem_, kTitleQuestion, 0, 10));
      modem_->Type("\x1b[1;2R");  // long after the door stopped waiting
    }
    const std::string screen = Screen(t, kTitleQuestion);
    const std::string& sent = modem_->output();
    const bool asked = t.args.empty();
    EXPECT_EQ(sent.compare(0, kProbe.size(), kProbe) == 0, asked) << Readable(sent.substr(0, 20));
    // Nothing of the probe stays: the screen up to the title's first clear
    // is empty, whatever the terminal made of the two bytes.
    VtScreen before_title(25, 80, t.utf8);
    before_title.Feed(sent.substr(0, sent.find("\x1b[2J")));
    EXPECT_EQ(before_title.Dump(), "");
    // Every caller sees the same title; code page 437 ones get today's
    // bytes exactly, UTF-8 ones the same screen in UTF-8.
    EXPECT_EQ(screen, reference.Dump());
    const std::string after_probe = asked ? sent.substr(kProbe.size()) : sent;
    if (t.utf8) {
      EXPECT_NE(after_probe, todays);
    } else {
      EXPECT_EQ(Readable(after_probe), Readable(todays));
    }
    // The late report is no answer to the question either.
    door_->WaitFor("\x01\x02\x03\x04", 0.3);
    modem_->Read();
    EXPECT_EQ(modem_->output().find("Help Screen"), std::string::npos);
    modem_->HangUp();
    EXPECT_EQ(door_->WaitExit(5), 0);
  }
}

TEST_F(CharsetCall, Utf8CallerSeesEveryScreenAsACodePage437OneAndTypesCodePage437) {
  // Two callers play the same call side by side, each in a game directory
  // of its own: one terminal in UTF-8, one in code page 437. Their keys
  // differ only in how each types e acute; arrows, function keys and DEL
  // are sent as terminals send them.
  TempDir other;
  other.Write("flan.cfg", kConfig);
  other.Write("players.txt", kRoster);
  CopyColoursAndFame(other);
  const Terminal terminals[] = {{"UTF-8", {}, "\x1b[1;2R", true}, {"code page 437", {}, "\x1b[1;3R", false}};
  const TempDir* dirs[] = {&dir_, &other};
  const std::string arrows = "\x1b[A\x1b[B\x1b[D\x1bOA\x1b[1;5C\x1bOP\x1b[15~\x1b[H\x1b[2~\x1b[6~";
  struct Step {
    std::string sees;  // as code page 437
    std::string then[2];  // what each caller types
    bool compare;      // both screens must show the same
  };
  const std::string e_acute[2] = {"\xC3\xA9", "\x82"};
  const Step steps[] = {
      {kTitleQuestion, {"Y", "Y"}, true},
      // A key without a character turns the page as any key does.
      {"Press any Key to continue ( Q = Quit )", {"\x1b[B", "\x1b[B"}, true},
      {"Help Screen #2", {"Q", "Q"}, true},
      {"Hit any key", {"\r", "\r"}, false},
      {"Steal any Pies:", {arrows + "N", arrows + "N"}, false},
      // The board, once the cartoon has shaded its last row.
      {kCartoonEnd, {arrows + "0", arrows + "0"}, true},
      {"to any of the players ? (Y/N) ", {"Y", "Y"}, false},
      {"Enter 0 (zero) to quit :", {arrows + "a", arrows + "a"}, true},
      {"Press escape when finished",
       {"cafX\x7f" + e_acute[0] + "!\x1b", "cafX\x7f" + e_acute[1] + "!\x1b"}, false},
      {kConfirmationShown, {"\r", "\r"}, true},
      {"\x1b[8H\x1b[31C", {"0", "0"}, false},
      {"Get the last laugh!", {arrows + "A", arrows + "A"}, true},
  };
  std::unique_ptr<Modem> modems[2];
  std::unique_ptr<PtyProcess> doors[2];
  size_t from[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    Start(terminals[k], *dirs[k]);
    modems[k] = std::move(modem_);
    doors[k] = std::move(door_);
  }
  double flight_start = 0, flight_end = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(Readable(step.sees));
    std::string screens[2];
    for (int k = 0; k < 2; ++k) {
      modem_ = std::move(modems[k]);
      door_ = std::move(doors[k]);
      if (k == 0 && step.then[0].rfind(arrows + "0", 0) == 0) {
        // The first caller's flight, timed as the caller sees it.
        ASSERT_TRUE(CallerSees(*door_, *modem_, "\x1b[18H\x1b[10C", from[k], 20));
        flight_start = Now();
        ASSERT_TRUE(CallerSees(*door_, *modem_, " HO, HO", from[k], 5));
        flight_end = Now();
      }
      screens[k] = Screen(terminals[k], step.sees, from[k]);
      from[k] = modem_->output().size();
      modem_->Type(step.then[k]);
      modems[k] = std::move(modem_);
      doors[k] = std::move(door_);
    }
    if (step.compare) {
      EXPECT_EQ(screens[0], screens[1]);
    }
  }
  // The pie's sixteen frames, each seen for its own moment.
  EXPECT_GT(flight_end - flight_start, 1.0);
  EXPECT_LT(flight_end - flight_start, 2.0);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(terminals[k].name);
    EXPECT_EQ(doors[k]->WaitExit(10), 0) << doors[k]->Output();
    // No arrow or function key threw a pie, stole or chose: Mary keeps her
    // points and pies; the remark holds e acute as code page 437's 130, DEL
    // having taken the X; the trap is set for Mary.
    const std::string roster = dirs[k]->Read("players.txt");
    EXPECT_EQ(roster.find("\"MARY SMITH\",120,15,1,0,0,0\r\n"), 0u) << roster;
    EXPECT_NE(roster.find("\"JOE CALLER\",100,15,"), std::string::npos) << roster;
    EXPECT_NE(dirs[k]->Read("FLAN1.HST").find("\"caf\x82!\"\r\n"), std::string::npos) << dirs[k]->Read("FLAN1.HST");
  }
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
  dir_.Write("flan.cfg", ConfigText({.bulletin = "Y", .range = "1"}));
  Modem modem;
  dir_.Write("DORINFO1.DEF", DropFile(modem.device(), "2400 BAUD,N,8,1", "NEW", "PERSON"));
  PtyProcess door(FLANBASH_BIN, {}, dir_.path());
  size_t from = 0;
  struct {
    std::string caller_sees;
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
      {kCartoonEnd, "aa0"},
      {"to any of the players ? (Y/N) ", "Y"},
      {"Enter 0 (zero) to quit :", "a"},
      {"Press escape when finished", "Pie for you\r\r\r\r\r"},
      // Saved: the editor cleared, the cursor back at the letter prompt.
      {kConfirmationShown, "\r"},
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
