// Whole start-ups and exits: flan.cfg and the drop file, the status line,
// the time limit, F10 and the error trap.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "support/door_fixture.h"
#include "support/sample_files.h"

namespace flan::testing {
namespace {

const std::string kLeaving = "\xAE Leaving Flanbash and Returning to Dux BBS -- Please Wait \xAF";
const std::string kClosing = "\xAE Closing the Flanbash Door and Returning to BBS -- Please Wait \xAF";

using Session = DoorFixture;

bool Has(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

// The time limit's message as the caller gets it: red, on a line of its own
// after `before` (what the caller saw last), and read for three seconds
// before the clear that ends the call.
void ExpectTimeLimitMessageStands(const FakeLine& caller, const std::string& before) {
  const std::string message = "\x1b[1;31;40mTIME LIMIT EXCEEDED!\r\n";
  const size_t at = caller.output.find(before + "\r\n" + message);
  ASSERT_NE(at, std::string::npos) << Readable(caller.output);
  const size_t end = at + before.size() + 2 + message.size();
  EXPECT_EQ(caller.output.substr(end, 9), "\x1b[40m\x1b[2J") << Readable(caller.output.substr(end));
  EXPECT_NEAR(caller.SentAt(end) - caller.SentAt(at + before.size()), 3, 1e-9);
}

TEST_F(Session, LocalCallDrawsTheStatusLineAndLeavesWithTheWhiteLine) {
  WriteConfig();
  std::string screen;
  ExitReason how = Run({"local"}, [&](Door& door) {
    EXPECT_TRUE(door.session().LocalSession);
    EXPECT_EQ(door.session().StatusName, "Sysop Name");
    EXPECT_EQ(door.session().CallerName, "");
    EXPECT_EQ(door.config().ThrowRange, 10);
    EXPECT_EQ(door.config().MinimumPlayers, 2);
    EXPECT_EQ(door.config().PortRate, "NO");
    door.DrawStatusLine();
    screen = Local();
  });
  EXPECT_EQ(how, ExitReason::kReturned);
  EXPECT_FALSE(env.opened);
  VtScreen vt;
  vt.Feed(screen);
  // The status line stays below the scroll region of the game.
  EXPECT_EQ(vt.Text(24, 1, 11), " Sysop Name");
  EXPECT_EQ(vt.Text(24, 28, 22), "Flanbash  Version 2.00");
  EXPECT_EQ(vt.Text(24, 60, 7), "(Local)");
  EXPECT_EQ(vt.Text(24, 76, 5), " 998 ");
  EXPECT_EQ(vt.Text(25, 24, 19), "[F10]=Return to BBS");
  EXPECT_EQ(vt.Fore(24, 3), 4);    // blue
  EXPECT_EQ(vt.Back(24, 3), 15);   // on bright white
  EXPECT_TRUE(Has(Local(), kLeaving + "\r\r\n"));
}

TEST_F(Session, LocalConsoleKeepsTheLeavingMessageAndNoStatusLineOnceTheDoorHasEnded) {
  WriteConfig();
  // The game fills the screen down to its last row, so that the leaving
  // screen follows a full one.
  Run({"LOCAL"}, [&](Door& door) {
    for (int i = 0; i < 30; ++i) door.Line("game line " + std::to_string(i));
  });
  VtScreen vt;
  vt.Feed(Local());
  // The leaving screen on the cleared one: the message and a blank line;
  // the sysop's prompt goes on right after it.
  EXPECT_EQ(vt.Row(1), "");
  EXPECT_EQ(vt.Row(2), kLeaving);
  EXPECT_EQ(vt.Row(3), "");
  EXPECT_EQ(vt.CursorRow(), 4);
  EXPECT_EQ(vt.CursorColumn(), 1);
  // The status rows are gone, colours included, and the terminal scrolls
  // and writes plainly again.
  EXPECT_EQ(vt.Row(24), "");
  EXPECT_EQ(vt.Row(25), "");
  EXPECT_EQ(vt.Back(24, 1), -1);
  EXPECT_EQ(vt.Back(25, 80), -1);
  vt.Feed("$ ");
  EXPECT_EQ(vt.Fore(4, 1), -1);
  for (int i = 0; i < 30; ++i) vt.Feed("\r\n");
  vt.Feed("$ ");
  EXPECT_EQ(vt.Row(25), "$") << "the scroll region was not given back";
}

struct CharsetCase {
  const char* name;
  std::vector<std::string> args;
  std::optional<int> column;  // where the terminal reports its cursor
  bool asked;
  Charset want;
  double seconds;  // the clock when the game begins
};

class Charsets : public DoorFixture, public ::testing::WithParamInterface<CharsetCase> {};

TEST_P(Charsets, CallersTerminalIsAskedBeforeTheFirstScreenUnlessTheSysopForcedIt) {
  const CharsetCase& c = GetParam();
  WriteConfig();
  WriteDropFile();
  env.caller().cursor_column = c.column;
  std::optional<Charset> at_start;
  std::string sent_before;
  EXPECT_EQ(Run(c.args, [&](Door&) {
              at_start = env.caller().charset;
              sent_before = Caller();
              EXPECT_NEAR(env.now, c.seconds, 1e-9);
            }),
            ExitReason::kReturned);
  EXPECT_EQ(Readable(env.caller().probes), c.asked ? Readable("\r\xC3\xA9\x1b[6n\r  \r") : "");
  EXPECT_EQ(at_start, c.want);
  EXPECT_EQ(sent_before, "") << "the game's screens began before the charset was known";
}

INSTANTIATE_TEST_SUITE_P(
    Every, Charsets,
    ::testing::Values(CharsetCase{"e_acute_as_one_character", {}, 2, true, Charset::kUtf8, 0},
                      CharsetCase{"e_acute_as_two", {}, 3, true, Charset::kCp437, 0},
                      CharsetCase{"no_answer", {}, std::nullopt, true, Charset::kCp437, 0.3},
                      CharsetCase{"auto_said", {"--charset=auto"}, 2, true, Charset::kUtf8, 0},
                      CharsetCase{"utf8_forced", {"--charset=utf-8"}, 3, false, Charset::kUtf8, 0},
                      CharsetCase{"cp437_forced", {"--charset=cp437"}, 2, false, Charset::kCp437, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Session, LocalSessionHasNoTerminalToAsk) {
  WriteConfig();
  EXPECT_EQ(Run({"--charset=utf-8", "LOCAL"}), ExitReason::kReturned);
  EXPECT_EQ(env.caller().probes, "");
  EXPECT_EQ(env.caller().charset, std::nullopt);
}

TEST_F(Session, LongStatusNamePushesTheCentreTextRight) {
  config_lines.local_name = std::string(40, 'N');
  WriteConfig();
  std::string screen;
  Run({"LOCAL"}, [&](Door& door) {
    door.DrawStatusLine();
    screen = Local();
  });
  VtScreen vt;
  vt.Feed(screen);
  // The name ends in column 41; the centre text starts two columns later and
  // runs past column 60, so the rate goes to the next row, which the hint
  // row then overwrites.
  EXPECT_EQ(vt.Text(24, 43, 22), "Flanbash  Version 2.00");
  EXPECT_EQ(vt.Text(25, 24, 19), "[F10]=Return to BBS");
}

TEST_F(Session, MissingConfigurationAndMissingDropFileExits) {
  ExitReason how = Run({"node7.cfg"});
  EXPECT_EQ(how, ExitReason::kMissingConfig);
  EXPECT_EQ(ExitStatusFor(how), 1);
  EXPECT_TRUE(Has(Local(), "\x1b[13H\x1b[5C There is no Flan.cfg file run the Flaninst program!"));
  EXPECT_TRUE(Has(Local(), "\xAE Leaving Flanbash and Returning to  -- Please Wait \xAF"));
  EXPECT_FALSE(Has(Local(), "TIME LIMIT"));
  // What the sysop sees once the door has ended: the message and the file
  // it looked for, and no minutes from a clock that never ran.
  VtScreen vt;
  vt.Feed(Local());
  const std::string after = vt.Dump();
  EXPECT_TRUE(Has(after, "      There is no Flan.cfg file run the Flaninst program!\n\n      The path I have is :node7.cfg\n"))
      << after;
  for (size_t minus = after.find('-'); minus != std::string::npos; minus = after.find('-', minus + 1))
    EXPECT_FALSE(minus + 1 < after.size() && std::isdigit(static_cast<unsigned char>(after[minus + 1]))) << after;
  EXPECT_TRUE(Has(env.disk().Get("flan.err"), "Flanbash  ERROR 53 at line 100 on "));

  env.keyboard().output.clear();
  env.disk().files.erase("flan.err");
  WriteConfig();
  how = Run({});
  EXPECT_EQ(how, ExitReason::kMissingDropFile);
  EXPECT_EQ(ExitStatusFor(how), 1);
  EXPECT_TRUE(Has(Local(), " I cannot find your callinfo file\r\n"));
  EXPECT_TRUE(Has(Local(), " The path I have is :C:/DOOR/DORINFO1.DEF\r\n"));
  EXPECT_TRUE(Has(Local(), kLeaving));
  EXPECT_FALSE(Has(Local(), "TIME LIMIT"));
  // C:\DOOR is not there at all: the path does not exist.
  EXPECT_TRUE(Has(env.disk().Get("flan.err"), "Flanbash  ERROR 76 at line 103 on ")) << env.disk().Get("flan.err");
}

TEST_F(Session, CommandTailOtherThanLocalIsTheConfigurationPath) {
  config_lines.bbs_name = "Other BBS";
  WriteConfig("LOCAL X");
  WriteDropFile("COM0");
  Run({"local", "x"}, [](Door& door) {
    EXPECT_EQ(door.config().BbsName, "Other BBS");
    // COM0: local, with the caller from the drop file.
    EXPECT_TRUE(door.session().LocalSession);
    EXPECT_EQ(door.session().CallerName, "JANE DOE");
    EXPECT_EQ(door.session().MinutesText, "30");
  });
  EXPECT_FALSE(env.opened);
}

// The configuration file named on the command line is the one of that name
// as written (the one flaninst --config writes); only when there is none is
// a name in another case taken.
TEST_F(Session, ConfigurationPathIsTheNameAsWrittenFirst) {
  config_lines.bbs_name = "Lower BBS";
  WriteConfig("cfg/node.cfg");
  config_lines.bbs_name = "Upper BBS";
  WriteConfig("cfg/NODE.CFG");
  WriteDropFile("COM0");
  std::string bbs;
  auto run = [&](std::vector<std::string> args) {
    bbs = "<none>";
    Run(args, [&](Door& door) { bbs = door.config().BbsName; });
    return bbs;
  };
  EXPECT_EQ(run({"cfg/node.cfg"}), "Lower BBS");
  EXPECT_EQ(run({"cfg/NODE.CFG"}), "Upper BBS");
  // Options after the path are options, not part of it.
  EXPECT_EQ(run({"cfg/node.cfg", "--charset=cp437"}), "Lower BBS");
  env.disk().files.erase("cfg/node.cfg");
  EXPECT_EQ(run({"cfg/node.cfg"}), "Upper BBS");
}

TEST_F(Session, DropFileDetails) {
  struct {
    std::string name, first, last, graphics, want_name, want_mode;
  } cases[] = {
      {"trailing blanks", "JANE  ", "DOE ", "2", "JANE DOE", "COLOR"},
      {"blank before 2", "A", "B", " 2", "A B", "COLOR"},
      {"blank after 2", "A", "B", "2 ", "A B", ""},
      {"mono", "A", "B", "0", "A B", "MONO"},
      {"control bytes and a quote", "A\x1b[2J", "O\"NEIL", "1", "A [2J O'NEIL", "MONO"},
      {"control byte at the end of a name", "JANE\t", "DOE\x7f", "2", "JANE DOE", "COLOR"},
      // Nobody named (a port of the door's own): the caller is asked.
      {"no caller", "", "", "2", "", "COLOR"},
      {"blanks and control bytes only", "  ", "\x1b", "2", "", "COLOR"},
      {"a last name alone", "", "DOE", "2", " DOE", "COLOR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteConfig();
    WriteDropFile("COM0", "2400 BAUD,N,8,1", c.first, c.last, c.graphics);
    Run({}, [&](Door& door) {
      EXPECT_EQ(door.session().CallerName, c.want_name);
      EXPECT_EQ(door.session().StatusName, c.want_name);
      EXPECT_EQ(door.session().GraphicsMode, c.want_mode);
    });
  }
}

TEST_F(Session, DropFileWithLfEndsAndFewLines) {
  WriteConfig();
  env.disk().Put("C:/DOOR/dorinfo1.def", "BBS\nSYS\n\nCOM0\n2400\n0\nAL\nBO\nX\n2\n100\n");
  Run({}, [](Door& door) {
    EXPECT_EQ(door.session().CallerName, "AL BO");
    EXPECT_EQ(door.session().MinutesText, "");
  });
  // 0 minutes: the first line sent ends the call.
}

TEST_F(Session, RemoteCallerRatesAndLineSettings) {
  struct {
    std::string port, rate_line, port_rate;
    long want_rate;
    std::string want_rate_text;
    bool want_even_7;
    std::string want_device;
    std::optional<long> want_open_rate;
  } cases[] = {
      {"COM1", "2400 BAUD,N,8,1", "NO", 2400, "2400", false, "", 2400},
      {"COM1", "9600 BAUD,N,8,1", "no", 2400, "2400", false, "", 2400},
      {"COM2", "19200 BAUD,N,8,1", "NO", 0, "", false, "", std::nullopt},
      {"COM1", "38400 BAUD,N,8,1", "NO", 0, "", false, "", std::nullopt},
      {"COM1", "57600", "NO", 0, "", false, "", std::nullopt},
      {"/dev/ttyS0", "2400 BAU7", "38400", 2400, "2400", true, "/dev/ttyS0", 38400},
      // The configured speed may have blanks around it; one that is no
      // number is a speed no port runs at, and blanks keep the port's own.
      {"COM1", "2400 BAUD,N,8,1", " 19200 ", 2400, "2400", false, "", 19200},
      {"COM1", "2400 BAUD,N,8,1", "fast", 2400, "2400", false, "", 0},
      {"COM1", "2400 BAUD,N,8,1", "2400 BAUD", 2400, "2400", false, "", 0},
      {"COM1", "2400 BAUD,N,8,1", "123456789", 2400, "2400", false, "", 0},
      {"COM1", "2400 BAUD,N,8,1", "\"  \"", 2400, "2400", false, "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.port + " " + c.rate_line + " at [" + c.port_rate + "]");
    env.opened.reset();
    config_lines.rate = c.port_rate;
    WriteConfig();
    WriteDropFile(c.port, c.rate_line);
    Run({}, [&](Door& door) {
      EXPECT_EQ(door.session().CallerRate, c.want_rate);
      EXPECT_EQ(door.session().RateText, c.want_rate_text);
      EXPECT_EQ(door.session().EvenParity7Bits, c.want_even_7);
    });
    ASSERT_TRUE(env.opened);
    EXPECT_EQ(env.opened->device, c.want_device);
    EXPECT_EQ(env.opened->rate, c.want_open_rate);
    EXPECT_EQ(env.opened->even_parity_7_bits, c.want_even_7);
  }
}

TEST_F(Session, Com3ReadsItsPortFileAndAMissingOneIsAnError) {
  WriteConfig();
  WriteDropFile("COM3");
  EXPECT_EQ(Run({}), ExitReason::kErrorTrap);
  EXPECT_TRUE(Has(Local(), "error 53, File not found\r\r\n"));
  env.disk().Put("COM3.DEF", "1000 control\r\n1002\r\n");
  env.keyboard().has_screen = true;
  Run({}, [](Door& door) {
    EXPECT_EQ(door.session().ModemControlPort, 1000);
    EXPECT_EQ(door.session().ModemStatusPort, 1002);
  });
}

// A line that cannot be set up is error 57 at step 502, unless the caller
// hung up meanwhile: then the call ends as a lost carrier, with no record.
TEST_F(Session, LineThatFailsToOpenIsAnErrorUnlessTheCallerHungUp) {
  WriteConfig();
  WriteDropFile("COM1");
  env.open_error = EIO;
  EXPECT_EQ(Run({}), ExitReason::kErrorTrap);
  EXPECT_TRUE(Has(env.disk().Get("flan.err"), " ERROR 57 at line 502 ")) << env.disk().Get("flan.err");
  env.disk().files.erase("flan.err");
  env.signal_at = env.now;
  EXPECT_EQ(Run({}), ExitReason::kCarrierLost);
  EXPECT_FALSE(env.disk().files.count("flan.err"));
}

// A lock may be waited for while another line holds it: what the screens
// show meanwhile has been sent first.
TEST_F(Session, ScreensAreSentBeforeALockIsWaitedFor) {
  WriteConfig();
  Run({"LOCAL"}, [this](Door& door) {
    const int before = env.keyboard().flushes;
    door.files().Lock("players.lck");
    EXPECT_EQ(env.keyboard().flushes, before + 1);
  });
}

// COM3.DEF numbers go into whole-number fields: one beyond their range was
// converted with undefined behaviour.
TEST_F(Session, PortFileNumbersOutsideTheirRangeAreBadData) {
  WriteConfig();
  WriteDropFile("COM4");
  for (const std::string& def : std::vector<std::string>{"99999999999\r\n1002\r\n", "1000\r\n-2147483649\r\n",
                                 std::string(400, '9') + "\r\n1\r\n"}) {
    SCOPED_TRACE(def.substr(0, 20));
    env.disk().files.erase("flan.err");
    env.disk().Put("COM4.DEF", def);
    EXPECT_EQ(Run({}), ExitReason::kErrorTrap);
    EXPECT_TRUE(Has(env.disk().Get("flan.err"), " ERROR 13 at line 501 ")) << env.disk().Get("flan.err");
  }
  env.disk().Put("COM4.DEF", "2147483647\r\n-2147483648\r\n");
  Run({}, [](Door& door) {
    EXPECT_EQ(door.session().ModemControlPort, 2147483647);
    EXPECT_EQ(door.session().ModemStatusPort, -2147483648);
  });
}

// The sysop's own files may be symbolic links; a FIFO or a huge file in
// their place is reported and logged, not waited on or read.
TEST_F(Session, SysopFilesMayBeLinksButNotFifosOrHugeFiles) {
  WriteConfig();
  WriteDropFile("COM0");
  env.disk().symlinks = {"flan.cfg", "C:/DOOR/dorinfo1.def"};
  EXPECT_EQ(Run({}, [](Door& door) { EXPECT_EQ(door.session().CallerName, "JANE DOE"); }), ExitReason::kReturned);
  struct {
    std::string path;
    int errno_value;
    std::string log;
  } cases[] = {
      {"flan.cfg", kNotARegularFile, " ERROR 54 at line 130 "},
      {"flan.cfg", kFileTooLarge, " ERROR 59 at line 130 "},
      {"C:/DOOR/dorinfo1.def", kNotARegularFile, " ERROR 54 at line 104 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.log);
    env.disk().files.erase("flan.err");
    env.disk().fail_read = {{c.path, c.errno_value}};
    EXPECT_EQ(Run({}), ExitReason::kErrorTrap);
    EXPECT_TRUE(Has(env.disk().Get("flan.err"), c.log)) << env.disk().Get("flan.err");
  }
}

// A wait the system cannot make is no hang-up: the call goes to the error
// trap with the wait's own step, and flan.err keeps it.
TEST_F(Session, WaitThatCannotBeMadeIsAFailureOfItsOwnStep) {
  WriteConfig();
  WriteDropFile("/dev/ttyS0");
  env.fake_clock().Set(9, 5, 7, 22, 12, 2026);
  ExitReason how = Run({}, [&](Door& door) {
    env.wait_error = ENOMEM;
    door.GetKey();
  });
  EXPECT_EQ(how, ExitReason::kErrorTrap);
  EXPECT_TRUE(Has(Caller(), "error 7 Out of memory\r\nPlease notify SYSOP: Pgm failure in Flanbash \r\nError  7 in line  503\r\n"))
      << Readable(Caller());
  EXPECT_EQ(env.disk().Get("flan.err"), "Flanbash  ERROR 7 at line 503 on 12-22-2026 at 09:05:07\r\n");
}

TEST_F(Session, ErrorTrapReportsOnBothScreensAndLogsOneRecord) {
  WriteConfig();
  WriteDropFile("/dev/ttyS0");
  env.fake_clock().Set(9, 5, 7, 22, 12, 2026);
  ExitReason how = Run({}, [](Door& door) {
    door.UseColourCodes();
    Fail(53, 1200);
  });
  EXPECT_EQ(how, ExitReason::kErrorTrap);
  EXPECT_EQ(ExitStatusFor(how), 1);
  std::string want = "error 53, File not found\r\nPlease notify SYSOP: Pgm failure in Flanbash \r\nError  53 in line  1200\r\n\r\n\x1b[1;37;40m" +
                     kClosing + "\r\n\r\n";
  EXPECT_TRUE(Has(Caller(), want)) << Readable(Caller());
  EXPECT_EQ(env.disk().Get("flan.err"), "Flanbash  ERROR 53 at line 1200 on 12-22-2026 at 09:05:07\r\n");
  EXPECT_EQ(env.caller().dtr_raised, 1);

  EXPECT_TRUE(env.system_log.empty());

  // A number outside the table has no message line; a log that cannot be
  // written (no permission, a full disk, a link the door refuses to write
  // through) does not stop the exit, and its line goes to the system's log
  // instead, never to either screen.
  struct {
    const char* name;
    std::function<void()> spoil;
  } logs[] = {
      {"no permission", [&] { env.disk().fail_write["flan.err"] = EACCES; }},
      {"a full disk", [&] { env.disk().fail_write["flan.err"] = ENOSPC; }},
      {"a symbolic link", [&] { env.disk().symlinks.insert("flan.err"); }},
  };
  for (const auto& c : logs) {
    SCOPED_TRACE(c.name);
    env.caller().output.clear();
    env.keyboard().output.clear();
    env.system_log.clear();
    c.spoil();
    Run({}, [](Door&) { Fail(62, 205); });
    env.disk().symlinks.clear();
    EXPECT_EQ(Caller().rfind("Please notify SYSOP", 0), 0u) << Readable(Caller());
    EXPECT_TRUE(Has(Caller(), kClosing));
    EXPECT_EQ(env.disk().Get("flan.err"), "Flanbash  ERROR 53 at line 1200 on 12-22-2026 at 09:05:07\r\n");
    ASSERT_EQ(env.system_log.size(), 1u);
    EXPECT_EQ(env.system_log[0].rfind("Flanbash  ERROR 62 at line 205 on 12-22-2026 at ", 0), 0u) << env.system_log[0];
    EXPECT_FALSE(Has(Caller(), "ERROR 62")) << Readable(Caller());
    EXPECT_FALSE(Has(Local(), "ERROR 62")) << Readable(Local());
  }
}

TEST_F(Session, ConfigurationThatEndsEarlyGoesToTheTrap) {
  struct { std::string text; std::string want_log; } cases[] = {
      {FirstLines(ConfigText(), 3), " ERROR 62 at line 101 "},
      {FirstLines(ConfigText(), 10), " ERROR 62 at line 102 "},
      {ConfigText({.range = "ten", .min_players = "2", .items_on_one_line = true}), " ERROR 13 at line 102 "},
  };
  for (const auto& c : cases) {
    env.disk().files.clear();
    env.disk().Put("flan.cfg", c.text);
    EXPECT_EQ(Run({"LOCAL"}), ExitReason::kErrorTrap);
    EXPECT_TRUE(Has(env.disk().Get("flan.err"), c.want_log)) << env.disk().Get("flan.err");
    EXPECT_FALSE(Has(Local(), "TIME LIMIT"));
  }
}

// A failure before the caller's line is open, where the drop file puts the
// caller on the standard streams (which the console writes to too): the
// report goes to the caller in the caller's charset, and nothing of the
// console's. A caller elsewhere (a socket, a local call) leaves it on the
// console.
TEST_F(Session, AFailureBeforeTheLineIsOpenReachesACallerOnTheStandardStreams) {
  struct {
    const char* name;
    std::vector<std::string> args;
    std::string config;  // flan.cfg; "" for none
    std::string port;    // DORINFO1.DEF line 4
    bool to_caller;
    std::string shown;   // on the screen that gets the report
  } cases[] = {
      {"flan.cfg cut short, the charset forced", {"--charset=cp437", "-D", "C:/DOOR/DORINFO1.DEF"},
       FirstLines(ConfigText({.bbs_name = "Dux BBS"}), 2),
       "COM1", true, "Please notify SYSOP: Pgm failure in Flanbash "},
      {"no flan.cfg", {"-D", "C:/DOOR/DORINFO1.DEF", "--charset=utf-8"}, "", "COM2", true,
       " There is no Flan.cfg file run the Flaninst program!"},
      {"a bad item, the drop file of line 2", {"--charset=cp437"},
       ConfigText({.bbs_name = "Dux", .drop_dir = "C:\\DOOR", .bulletin = "Y", .bulletin_file = "H", .local_name = "S",
                   .range = "x", .min_players = "2", .items_on_one_line = true}),
       "COM1", true, "Please notify SYSOP"},
      {"a local call", {"-D", "C:/DOOR/DORINFO1.DEF"}, FirstLines(ConfigText({.bbs_name = "Dux BBS"}), 1), "COM0", false, "Please notify SYSOP"},
      {"a serial device", {"-D", "C:/DOOR/DORINFO1.DEF"}, FirstLines(ConfigText({.bbs_name = "Dux BBS"}), 1),
       "/dev/ttyS0", false, "Please notify SYSOP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEnv call;
    if (!c.config.empty()) call.disk().Put("flan.cfg", c.config);
    call.disk().Put("C:/DOOR/DORINFO1.DEF", DorinfoText({.board = "Dux BBS", .sysop_first = "SYSOP", .sysop_last = "",
                                                         .port = c.port, .rate = "2400 BAUD,N,8,1", .first = "JANE",
                                                         .last = "DOE", .town = "Town", .minutes = "30"}));
    RunDoor(ParseCommandLine(c.args), call, [](Door&) {});
    const std::string& caller = call.caller().output;
    const std::string& local = call.keyboard().output;
    ASSERT_EQ(call.opened.has_value(), c.to_caller);
    if (c.to_caller) {
      EXPECT_EQ(call.opened->device, "");
      EXPECT_EQ(call.caller().charset, ParseCommandLine(c.args).ForcedCharset);
      EXPECT_TRUE(Has(caller, c.shown)) << Readable(caller);
      EXPECT_TRUE(Has(caller, kClosing) || Has(caller, "Leaving Flanbash")) << Readable(caller);
      // The console's codes (its colours, the status line's rows) stay off
      // the caller's line, and the console writes nothing of the report.
      EXPECT_FALSE(Has(caller, "\x1b[0;9")) << Readable(caller);
      EXPECT_FALSE(Has(caller, "\x1b[24;1H")) << Readable(caller);
      EXPECT_FALSE(Has(local, c.shown)) << Readable(local);
    } else {
      EXPECT_TRUE(Has(local, c.shown)) << Readable(local);
    }
    EXPECT_NE(call.disk().Get("flan.err"), "<missing>");
  }
}

TEST_F(Session, ItemsMayShareALineOrStandOnTheirOwn) {
  env.disk().Put("flan.cfg", "B\nD\nY\nBD\nBF\n6\n7\nL\n9\n  3 ,\n\n 4, \"2400\"\n");
  Run({"LOCAL"}, [](Door& door) {
    EXPECT_EQ(door.config().ThrowRange, 3);
    EXPECT_EQ(door.config().MinimumPlayers, 4);
    EXPECT_EQ(door.config().PortRate, "2400");
  });
}

TEST_F(Session, TimeLimitAndTheThreeWarnings) {
  WriteConfig();
  WriteDropFile("/dev/ttyS0", "2400 BAUD,N,8,1", "JANE", "DOE", "2", "10");
  ExitReason how = Run({}, [&](Door& door) {
    // Deadline: 9 minutes after the start.
    env.now += 6 * 60;
    door.Line("a");  // not yet in the last three minutes
    env.now += 1;
    door.Line("b");  // 2 minutes left
    door.Line("c");
    env.now += 60;
    door.Line("d");  // 1
    env.now += 60;
    door.Line("e");  // 0
    env.now += 59;
    door.Line("f");  // exactly at the deadline: still allowed
    env.now += 1;
    door.Line("g");
    ADD_FAILURE() << "the time limit did not end the call";
  });
  EXPECT_EQ(how, ExitReason::kTimeLimit);
  std::string caller = Caller();
  EXPECT_TRUE(Has(caller, "a\r\nb\r\n"));
  EXPECT_TRUE(Has(caller, "b\r\n** You have 2 minutes remaining! **\n\ac\r\n"));
  EXPECT_TRUE(Has(caller, "d\r\n** You have 1 minutes remaining! **\n\a"));
  EXPECT_TRUE(Has(caller, "e\r\n** You have 0 minutes remaining! **\n\a"));
  ExpectTimeLimitMessageStands(env.caller(), "g\r\n");
  EXPECT_FALSE(Has(caller, "Leaving"));
  EXPECT_TRUE(Has(Local(), "b\r\r\n** You have 2 minutes remaining! **\r\n"));
}

TEST_F(Session, DeadlineIsTheBbsMinutesLessOne) {
  struct { std::string minutes; long want_seconds; } cases[] = {
      {"10", 540},
      {"", -60},
      {" 2.5 left", 90},
      {"0.01", -60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("minutes \"" + c.minutes + "\"");
    WriteConfig();
    WriteDropFile("COM0", "2400 BAUD,N,8,1", "JANE", "DOE", "2", c.minutes);
    Run({}, [&](Door& door) {
      EXPECT_EQ(door.session().SessionDeadline - door.session().SessionStart, c.want_seconds);
    });
  }
  // A number of minutes beyond any real allowance still gives a deadline
  // far ahead, not one that ends the call with its first line.
  WriteDropFile("COM0", "2400 BAUD,N,8,1", "JANE", "DOE", "2", "99999999999999999999");
  EXPECT_EQ(Run({}, [&](Door& door) {
              EXPECT_GT(door.session().SessionDeadline - door.session().SessionStart, 998 * 60);
              door.Line("x");
            }),
            ExitReason::kReturned);
}

// The time runs out while the door waits for a key or a line: the call ends
// then, with the time limit's messages, not at the input time-out after it.
TEST_F(Session, TimeRunningOutInAKeyWaitEndsTheCallAtTheDeadline) {
  struct {
    const char* name;
    std::string minutes;
    std::function<void(Door&)> wait;
    double ends_at;    // the moment of the message; the call ends three seconds later
    std::string shown;  // the line the message follows
  } cases[] = {
      // Ten minutes: the deadline falls nine minutes in, four into the wait.
      {"GetKey", "10", [](Door& door) { door.Send("Your move: "); door.GetKey(); }, 9 * 60 + 1, "Your move: "},
      {"AskYesNo", "10", [](Door& door) { door.Send("Sure? "); door.AskYesNo(); }, 9 * 60 + 1, "Sure? "},
      {"InputLine", "10", [](Door& door) { door.InputLine("Name : "); }, 9 * 60 + 1, "Name : "},
      // Half a line typed: the message still starts a line of its own.
      {"InputLine half typed", "10",
       [&](Door& door) {
         env.caller().Type("hal", 10);
         door.InputLine("Name : ");
       },
       9 * 60 + 1, "Name : hal"},
      // Keys that are not the answer do not hold the call past its time.
      {"AskYesNo given other keys", "10",
       [&](Door& door) {
         env.caller().Type("x", 200);
         env.caller().Type("q", 240);
         door.Send("Sure? ");
         door.AskYesNo();
       },
       9 * 60 + 1, "Sure? "},
      // The time was up before the wait began: it ends at once.
      {"a wait begun after the deadline", "5", [](Door& door) { door.Send("Your move: "); door.GetKey(); }, 5 * 60,
       "Your move: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.caller().output.clear();
    env.caller().moments.clear();
    env.caller().events.clear();
    WriteConfig();
    WriteDropFile("/dev/ttyS0", "2400 BAUD,N,8,1", "JANE", "DOE", "2", c.minutes);
    double start = 0;
    ExitReason how = Run({}, [&](Door& door) {
      door.UseColourCodes();
      start = env.now;
      env.now += 5 * 60;
      c.wait(door);
    });
    EXPECT_EQ(how, ExitReason::kTimeLimit);
    EXPECT_NEAR(env.now - start, c.ends_at + 3, 1e-9);
    ExpectTimeLimitMessageStands(env.caller(), c.shown);
    EXPECT_FALSE(Has(Caller(), "No input"));
  }
}

TEST_F(Session, ClockKeepsCountingPastMidnight) {
  WriteConfig();
  WriteDropFile("COM0", "2400 BAUD,N,8,1", "JANE", "DOE", "2", "10");
  env.fake_clock().Set(23, 58, 0);
  ExitReason how = Run({}, [&](Door& door) {
    env.now += 5 * 60;  // 00:03, five minutes into the call
    door.Line("x");
    EXPECT_EQ(door.SecondsOfDay(), 86400 - 120 + 300);
    env.now += 5 * 60;
    door.Line("y");
  });
  EXPECT_EQ(how, ExitReason::kTimeLimit);
}

TEST_F(Session, SysopF10EndsTheCallFromAnyWaitOrSend) {
  WriteConfig();
  WriteDropFile("/dev/ttyS0");
  struct { const char* name; std::function<void(Door&)> flow; } cases[] = {
      {"GetKey", [](Door& door) { door.GetKey(); }},
      {"InputLine", [](Door& door) { door.InputLine(); }},
      {"Pause", [](Door& door) { door.Pause(60); }},
      {"writing a screen", [](Door& door) { for (;;) door.Send("x"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.caller().output.clear();
    env.keyboard().Press(kF10, 10);
    auto flow = c.flow;
    EXPECT_EQ(Run({}, [&](Door& door) {
                door.UseColourCodes();
                env.now += 10;
                flow(door);
              }),
              ExitReason::kSysopReturn);
    std::string want = "\r\n\x1b[1;31;40mSysop has requested that you return to \r\n\r\n\x1b[1;33;40mDux BBS\r\n\r\n\r\n\r\n\x1b[1;37;40m" +
                       kClosing + "\r\n\r\n";
    EXPECT_TRUE(Has(Caller(), want)) << Readable(Caller());
  }
}

// The caller reads nothing: what the door writes piles up unsent, and a
// screen that keeps writing waits for it, still ending at the sysop's F10,
// a hang-up or the time limit; a key wait with output unsent still ends at
// the time limit and times out.
struct StalledCase {
  const char* name;
  std::string minutes;
  bool waits_for_a_key;
  ExitReason want;
  double want_at;
};

class CallerWhoReadsNothing : public DoorFixture, public ::testing::WithParamInterface<StalledCase> {};

TEST_P(CallerWhoReadsNothing, IsHeldInTheSendButEveryCheckStillEndsTheCall) {
  const StalledCase& c = GetParam();
  WriteConfig();
  WriteDropFile("COM1", "2400 BAUD,N,8,1", "JANE", "DOE", "2", c.minutes);
  env.caller().takes_nothing = true;
  if (c.want == ExitReason::kSysopReturn) env.keyboard().Press(kF10, 10);
  if (c.want == ExitReason::kCarrierLost) env.caller().HangUp(10);
  const ExitReason how = Run({}, [&](Door& door) {
    if (c.waits_for_a_key) {
      door.Line(std::string(1000, 'x'));
      door.GetKey();
    }
    for (int n = 0; n < 2000; ++n) door.Line(std::string(200, 'x'));
  });
  EXPECT_EQ(how, c.want);
  EXPECT_NEAR(env.now, c.want_at, 1.0);
  EXPECT_LE(env.caller().held.size(), 80u * 1024) << "the door wrote on into a line that took nothing";
  EXPECT_GE(env.finishes, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, CallerWhoReadsNothing,
    ::testing::Values(StalledCase{"F10", "45", false, ExitReason::kSysopReturn, 10},
                      StalledCase{"HangUp", "45", false, ExitReason::kCarrierLost, 10},
                      // The time limit at 61 s; its message stands three seconds.
                      StalledCase{"TimeLimit", "2", false, ExitReason::kTimeLimit, 64},
                      StalledCase{"TimeLimitInAKeyWait", "2", true, ExitReason::kTimeLimit, 64},
                      StalledCase{"InputTimeout", "45", true, ExitReason::kInputTimeout, 300}),
    [](const ::testing::TestParamInfo<StalledCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace flan::testing
