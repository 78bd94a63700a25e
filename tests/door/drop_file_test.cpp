// The three kinds of drop file, found and read through whole start-ups, and
// the command line that may name one.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>

#include "door/setup/drop_file.h"
#include "support/door_fixture.h"
#include "support/sample_files.h"

namespace flan::testing {
namespace {

// The last line gets its CR LF as well, and an empty entry becomes a blank line, which keeps the
// numbering of the lines after it.
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

// The defaults for emulation and minutes match what most cases expect, COLOR and 30, so a case
// names them only when it tests them.
std::string Door32(const std::string& type, const std::string& handle, const std::string& real,
                   const std::string& alias, const std::string& emulation = "1", const std::string& minutes = "30") {
  return Door32Text({.type = type, .handle = handle, .board = "Mystic BBS v1.12", .record = "17", .real = real,
                     .alias = alias, .security = "20", .minutes = minutes, .emulation = emulation, .node = "2"});
}

// A DOOR.SYS of 52 lines with the given lines (numbered from 1) set.
std::string DoorSys(const std::map<int, std::string>& set, int count = 52) {
  std::vector<std::string> lines(count, "");
  for (const auto& [n, text] : set)
    if (n <= count) lines[n - 1] = text;
  return Join(lines);
}

// The rate line is fixed, so a remote caller read from this file shows and opens at 2400, and its
// minutes are 30.
std::string Dorinfo(const std::string& port, const std::string& first, const std::string& last,
                    const std::string& graphics = "2") {
  return DorinfoText({.board = "Dux BBS", .sysop_first = "SYSOP", .sysop_last = "", .port = port,
                      .rate = "2400 BAUD,N,8,1", .first = first, .last = last, .town = "Town", .graphics = graphics,
                      .minutes = "30"});
}

// What a session must look like after a drop file was read. The cases fill it by position, so a
// new member belongs at the end; one put in between would shift the values of existing cases.
struct Want {
  std::string name;
  std::string mode;
  std::string minutes = "30";
  bool local = false;
  std::string rate_text;
  // How the line was opened, when it was.
  int handle = -1;
  // True for a DOOR32.SYS of type 2 with a handle to use. With type 2 and the handle -1 it stays
  // false and the line opens like a serial one without a handle.
  bool socket = false;
  std::string open_rate;  // digits; empty keeps the port's speed
  bool seven_bits = false;
};

// Leaves the line members at their defaults, since Check returns before it looks at them for a
// local call.
Want LocalCall(const std::string& name, const std::string& mode) {
  Want w;
  w.name = name;
  w.mode = mode;
  w.local = true;
  return w;
}

class DropFiles : public DoorFixture {
 protected:
  // Meant to run inside Run's callback, while the door and its session exist.
  void Check(const Want& want) {
    EXPECT_EQ(door_->session().CallerName, want.name);
    EXPECT_EQ(door_->session().StatusName, want.name);
    EXPECT_EQ(door_->session().GraphicsMode, want.mode);
    EXPECT_EQ(door_->session().MinutesText, want.minutes);
    EXPECT_EQ(door_->session().LocalSession, want.local);
    EXPECT_EQ(door_->session().RateText, want.local ? "Local" : want.rate_text);
    // Both directions matter: a local call must open nothing, and a remote one must have opened a
    // line before its members are read below. A failure here leaves only Check, not the test that
    // called it.
    ASSERT_EQ(env.opened.has_value(), !want.local);
    if (want.local) return;
    EXPECT_EQ(env.opened->device, "");
    EXPECT_EQ(env.opened->handle, want.handle);
    EXPECT_EQ(env.opened->socket, want.socket);
    // An absent rate becomes an empty text, so "no rate set" and a number are compared in one
    // step.
    EXPECT_EQ(env.opened->rate ? std::to_string(*env.opened->rate) : "", want.open_rate);
    EXPECT_EQ(env.opened->even_parity_7_bits, want.seven_bits);
  }
};

TEST_F(DropFiles, EachKindGivesTheSameSession) {
  const Want remote{"JANE DOE", "COLOR", "30", false, "38400", -1, false, "38400"};
  struct {
    const char* name;
    // More than one file tests which kind wins: DORINFO1.DEF goes before DOOR32.SYS, and
    // DOOR32.SYS before DOOR.SYS. The losing file names OTHER ONE, so a wrong choice shows in the
    // caller's name.
    std::map<std::string, std::string> files;  // path -> content
    // Some odd values are deliberate. A name of one word ends in a blank, "JANE ", because first
    // and last name are joined by one even when the last is empty. A name line "JANE\tO\"DOE\x1b"
    // becomes "JANE O'DOE": the tab turns into a blank, the double quote into an apostrophe, and
    // the ESC goes. Lines missing from a short DOOR.SYS leave mode and minutes empty.
    Want want;
  } cases[] = {
      {"DORINFO1.DEF", {{"C:/DOOR/DORINFO1.DEF", Dorinfo("COM1", "JANE", "DOE")}},
       {"JANE DOE", "COLOR", "30", false, "2400", -1, false, "2400"}},
      {"DOOR32.SYS socket", {{"C:/DOOR/door32.sys", Door32("2", "5", "Jane Real", "JANE DOE")}},
       {"JANE DOE", "COLOR", "30", false, "38400", 5, true, ""}},
      {"DOOR32.SYS serial handle", {{"C:/DOOR/DOOR32.SYS", Door32("1", "7", "Jane Real", "JANE DOE", "4")}},
       {"JANE DOE", "COLOR", "30", false, "38400", 7, false, "38400"}},
      // A board that runs the door on a pseudo-terminal writes type 2 with
      // no socket to hand over: the caller is on the standard streams.
      {"DOOR32.SYS telnet with the handle -1", {{"C:/DOOR/DOOR32.SYS", Door32("2", " -1 ", "Jane Real", "JANE DOE", "1", "256")}},
       {"JANE DOE", "COLOR", "256", false, "38400", -1, false, "38400"}},
      {"DOOR32.SYS without a handle name uses the real name",
       {{"C:/DOOR/Door32.Sys", Door32(" 2 ", " 5", "JANE DOE", " ")}},
       {"JANE DOE", "COLOR", "30", false, "38400", 5, true, ""}},
      {"DOOR32.SYS local, ASCII", {{"C:/DOOR/DOOR32.SYS", Door32("0", "0", "", "JANE DOE", "0")}},
       LocalCall("JANE DOE", "MONO")},
      {"DOOR32.SYS unknown emulation, one-word handle", {{"C:/DOOR/DOOR32.SYS", Door32("0", "0", "", "JANE", "9")}},
       LocalCall("JANE ", "")},
      {"DOORINFO with an empty last name, for comparison", {{"C:/DOOR/DORINFO1.DEF", Dorinfo("COM0", "JANE", "")}},
       LocalCall("JANE ", "COLOR")},
      {"DOOR.SYS", {{"C:/DOOR/DOOR.SYS", DoorSys({{1, "COM1:"}, {2, "38400"}, {10, "JANE DOE"}, {19, "30"}, {20, "GR"}})}},
       remote},
      {"DOOR.SYS mono, local", {{"C:/DOOR/door.sys", DoorSys({{1, "COM0:"}, {10, "JANE DOE"}, {19, "30"}, {20, "NG"}})}},
       LocalCall("JANE DOE", "MONO")},
      {"DOOR.SYS 7-bit caller", {{"C:/DOOR/DOOR.SYS", DoorSys({{1, "com2"}, {2, "2400"}, {10, "JANE  DOE"}, {19, "30"}, {20, "7E"}})}},
       {"JANE  DOE", "MONO", "30", false, "2400", -1, false, "2400", true}},
      {"DOOR.SYS cut short after the name", {{"C:/DOOR/DOOR.SYS", DoorSys({{1, "COM1:"}, {2, "38400"}, {10, "JANE DOE"}}, 10)}},
       {"JANE DOE", "", "", false, "38400", -1, false, "38400"}},
      {"DOOR.SYS control bytes in the name", {{"C:/DOOR/DOOR.SYS", DoorSys({{1, "COM1:"}, {2, "38400"}, {10, "JANE\tO\"DOE\x1b"}, {19, "30"}, {20, "GR"}})}},
       {"JANE O'DOE", "COLOR", "30", false, "38400", -1, false, "38400"}},
      {"DORINFO1.DEF before DOOR32.SYS",
       {{"C:/DOOR/DOOR32.SYS", Door32("2", "5", "", "OTHER ONE")}, {"C:/DOOR/dorinfo1.def", Dorinfo("COM0", "JANE", "DOE")}},
       LocalCall("JANE DOE", "COLOR")},
      {"DOOR32.SYS before DOOR.SYS",
       {{"C:/DOOR/DOOR.SYS", DoorSys({{1, "COM1:"}, {10, "OTHER ONE"}})}, {"C:/DOOR/DOOR32.SYS", Door32("0", "0", "", "JANE DOE", "1")}},
       LocalCall("JANE DOE", "COLOR")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The disk outlives a case, so a DORINFO1.DEF left from the last one would win over the file
    // under test.
    env.disk().files.clear();
    // Without this a local case would still see the line opened by the case before it and fail in
    // Check.
    env.opened.reset();
    WriteConfig();
    for (const auto& [path, content] : c.files) env.disk().Put(path, content);
    // The return value is checked as well, because a run that ended before the door started would
    // never call Check and would otherwise pass.
    ExitReason how = Run({}, [&](Door&) { Check(c.want); });
    EXPECT_EQ(how, ExitReason::kReturned) << env.disk().Get("flan.err");
  }
}

// DOOR.SYS gives the real name on line 10 and the handle on line 36: the
// settings file beside the configuration file chooses, line 10 by default,
// and a blank line 36 leaves line 10. The door goes on past a line of the
// file it does not know.
TEST_F(DropFiles, TheSettingsFileBesideTheConfigurationChoosesDoorSysLine36) {
  const std::string both = DoorSys({{1, "COM1:"}, {2, "38400"}, {10, "PAT REAL"}, {19, "30"}, {20, "GR"}, {36, "Pie Face"}});
  const std::string no_handle = DoorSys({{1, "COM1:"}, {10, "PAT REAL"}, {19, "30"}, {20, "GR"}});
  struct {
    const char* name;
    std::string config;    // the configuration file named, "" for flan.cfg
    // Key and value are read in any case, and "Y" works like "yes". A value that is neither, such
    // as "handle", leaves the default in force, and of two lines with the same key the later one
    // wins.
    std::string settings;  // flanbash.conf beside flan.cfg or the one named; "" for none
    std::string drop, want;
  } cases[] = {
      {"no settings file", "", "", both, "PAT REAL"},
      {"the handle asked for", "", "# ENiGMA writes the handle on line 36\ndoorsys-handle = yes\n", both, "Pie Face"},
      {"asked for, in capitals, after an unknown key", "", "standings = x\r\nDoorSys-Handle=Y\r\n", both, "Pie Face"},
      {"the last line of the key counts", "", "doorsys-handle = yes\ndoorsys-handle = no\n", both, "PAT REAL"},
      {"a value it does not take", "", "doorsys-handle = handle\n", both, "PAT REAL"},
      {"asked for, but line 36 is blank", "", "doorsys-handle = yes\n", no_handle, "PAT REAL"},
      {"beside another configuration file", "/bbs/cfg/node2.cfg", "doorsys-handle = yes\n", both, "Pie Face"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.disk().files.clear();
    // An empty entry stands for the default name, and then no argument is passed either, so the
    // door has to find flan.cfg by itself.
    const std::string config = c.config.empty() ? "flan.cfg" : c.config;
    WriteConfig(config);
    // The file beside flan.cfg is not the one beside another configuration.
    if (!c.config.empty()) env.disk().Put("flanbash.conf", "doorsys-handle = no\n");
    // Keeps the directory with its slash: "/bbs/cfg/node2.cfg" gives "/bbs/cfg/flanbash.conf". For
    // plain "flan.cfg" the search finds no slash and gives npos; npos + 1 wraps to 0, the prefix
    // is empty, and the file is "flanbash.conf".
    if (!c.settings.empty()) env.disk().Put(config.substr(0, config.find_last_of('/') + 1) + "flanbash.conf", c.settings);
    env.disk().Put("C:/DOOR/DOOR.SYS", c.drop);
    std::vector<std::string> args;
    if (!c.config.empty()) args.push_back(c.config);
    // Copied out in the callback so that it can be compared after the run; it stays empty if the
    // door never starts.
    std::string name;
    EXPECT_EQ(Run(args, [&](Door& door) { name = door.session().CallerName; }), ExitReason::kReturned)
        << env.disk().Get("flan.err");
    EXPECT_EQ(name, c.want);
  }
  // One the door cannot read is a failure of its own step, not a silent
  // return to the board's real names.
  env.disk().files.clear();
  WriteConfig();
  env.disk().Put("C:/DOOR/DOOR.SYS", both);
  env.disk().Put("flanbash.conf", "doorsys-handle = yes\n");
  // The file exists but reading it fails, which is not the same as no settings file at all: that
  // one is fine, as the first case shows.
  env.disk().fail_read["flanbash.conf"] = EACCES;
  EXPECT_EQ(Run({}), ExitReason::kErrorTrap);
  // The line number in flan.err tells which step of the start-up failed, so it is part of what is
  // tested.
  EXPECT_NE(env.disk().Get("flan.err").find(" ERROR 70 at line 131 "), std::string::npos) << env.disk().Get("flan.err");
}

// A name line of megabytes is cut at the bound, whatever the kind, and the
// lines after it are read as ever; a name as long as the bound is whole.
TEST_F(DropFiles, ANameLineOfMegabytesIsCutAtTheBound) {
  const size_t bound = kDropFileBounds.line_bytes;
  // Ten megabytes (10 << 20 is 10,485,760 bytes) must be cut, while a line exactly as long as the
  // bound must come through whole.
  for (size_t length : {size_t{10} << 20, bound}) {
    // The five bytes of "JANE " count towards the length, so the line is exactly `length` bytes
    // long. At the bound `huge` and `kept` are the same text.
    const std::string huge = "JANE " + std::string(length - 5, 'D');
    const std::string kept = "JANE " + std::string(bound - 5, 'D');
    struct {
      const char* name;
      // In DORINFO1.DEF the first name has a line to itself, so only that line is cut: " DOE"
      // comes from the next one and follows the full `kept`. In the other two files the whole name
      // is on the cut line.
      std::string path, content, want;
    } cases[] = {
        {"DORINFO1.DEF", "C:/DOOR/DORINFO1.DEF", Dorinfo("COM0", huge, "DOE"), kept + " DOE"},
        {"DOOR32.SYS", "C:/DOOR/DOOR32.SYS", Door32("0", "0", "", huge), kept},
        {"DOOR.SYS", "C:/DOOR/DOOR.SYS", DoorSys({{1, "COM0:"}, {10, huge}, {19, "30"}, {20, "GR"}}), kept},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(length) + " bytes");
      env.disk().files.clear();
      WriteConfig();
      env.disk().Put(c.path, c.content);
      // Check also compares mode and minutes, which stand after the name in the file. They come
      // out right only if the rest of the long line was skipped and not taken for further lines.
      ExitReason how = Run({}, [&](Door&) { Check(LocalCall(c.want, "COLOR")); });
      EXPECT_EQ(how, ExitReason::kReturned) << env.disk().Get("flan.err");
    }
  }
}

TEST_F(DropFiles, ConfigurationLineTwoOrTheCommandLineMayNameTheFile) {
  // Row 16 of the screen when a directory was searched; when a single file was named, the row must
  // be blank, as no other names were tried.
  const std::string kNames = "     I looked there for DORINFO1.DEF, DOOR32.SYS and DOOR.SYS, in any case";
  struct {
    const char* name;
    // The second line of the configuration: a directory to search or the drop file itself. A -D
    // argument takes its place, as the cases with both show.
    std::string line_two;
    std::vector<std::string> args;
    // Often written in another case than the name asked for, since the lookup must ignore case. In
    // the failing cases it is a near miss, such as DORINFO2.DEF in a directory where only
    // DORINFO1.DEF is looked for.
    std::string path;  // where the drop file is
    std::string content;
    std::string want_name;  // empty: the missing-drop-file exit
    // The path as the door reports it: a DOS path comes back with forward slashes, and a searched
    // directory is shown with DORINFO1.DEF added.
    std::string want_path_text;
    std::string want_names;  // row 16: the names looked for, or empty
    std::string want_log;
  } cases[] = {
      {"a DORINFO of another node", "C:\\NODE2\\DORINFO2.DEF", {}, "C:/NODE2/dorinfo2.def",
       Dorinfo("COM0", "JANE", "DOE"), "JANE DOE", "", "", ""},
      {"a DOOR.SYS by name", "/bbs/node2/door.sys", {}, "/bbs/node2/DOOR.SYS",
       DoorSys({{1, "COM0:"}, {10, "JANE DOE"}}), "JANE DOE", "", "", ""},
      {"-D with the configuration path", "C:\\DOOR", {"-D", "/bbs/node2/door32.sys", "node.cfg"},
       "/bbs/node2/DOOR32.SYS", Door32("0", "0", "", "JANE DOE"), "JANE DOE", "", "", ""},
      {"-D naming a directory", "C:\\DOOR", {"-D", "/bbs/node3"}, "/bbs/node3/door32.sys",
       Door32("0", "0", "", "JANE DOE"), "JANE DOE", "", "", ""},
      {"-D naming a missing file in a missing directory", "C:\\DOOR", {"-D", "/bbs/node4/door32.sys"},
       "/bbs/node2/door32.sys", Door32("0", "0", "", "JANE DOE"), "", "/bbs/node4/door32.sys", "",
       "Flanbash  ERROR 76 at line 103 on "},
      {"a named file that is missing", "C:\\NODE2\\DORINFO2.DEF", {}, "C:/NODE2/dorinfo1.def",
       Dorinfo("COM0", "JANE", "DOE"), "", "C:/NODE2/DORINFO2.DEF", "", "Flanbash  ERROR 53 at line 103 on "},
      {"a directory with none of the three", "C:\\NODE2", {}, "C:/NODE2/dorinfo2.def",
       Dorinfo("COM0", "JANE", "DOE"), "", "C:/NODE2/DORINFO1.DEF", kNames, "Flanbash  ERROR 53 at line 103 on "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.disk().files.clear();
    // Clears the screen bytes of the last case, which would otherwise be replayed into this one's
    // VtScreen.
    env.keyboard().output.clear();
    // Only a case with three arguments names a configuration file, always as the third, after -D
    // and its value.
    std::string cfg = c.args.size() > 2 ? c.args[2] : "flan.cfg";
    // Has to be set before WriteConfig, which writes it into the file.
    config_lines.drop_dir = c.line_two;
    WriteConfig(cfg);
    env.disk().Put(c.path, c.content);
    // A marker no drop file gives. If it is still there after the run, the callback was never
    // called, which an empty name could not prove.
    std::string name = "<none>";
    const ExitReason how = Run(c.args, [&](Door& door) { name = door.session().CallerName; });
    if (c.want_name.empty()) {
      // A start that failed: the sysop reads where the door looked, flan.err
      // says so, and the BBS gets a failure's status.
      EXPECT_EQ(how, ExitReason::kMissingDropFile);
      EXPECT_EQ(ExitStatusFor(how), 1);
      EXPECT_EQ(name, "<none>");
      // Replays the bytes sent to the sysop's screen, so the rows are checked as they appear and
      // not as raw output.
      VtScreen vt;
      vt.Feed(Local());
      EXPECT_EQ(vt.Row(13), "     I cannot find your callinfo file") << vt.Dump();
      EXPECT_EQ(vt.Row(15), "     The path I have is :" + c.want_path_text) << vt.Dump();
      EXPECT_EQ(vt.Row(16), c.want_names) << vt.Dump();
      // rfind from position 0 matches only at the very start, so the entry must be the first thing
      // in the log.
      EXPECT_EQ(env.disk().Get("flan.err").rfind(c.want_log, 0), 0u) << env.disk().Get("flan.err");
    } else {
      EXPECT_EQ(how, ExitReason::kReturned);
      EXPECT_EQ(name, c.want_name);
    }
  }
  // LOCAL still reads no drop file, whatever -D says.
  env.disk().files.clear();
  WriteConfig();
  // A missing -D file would end the start-up, so reaching the callback shows that LOCAL is decided
  // first. The caller's name is then empty and the status line shows the sysop's.
  EXPECT_EQ(Run({"-D", "/nowhere/door32.sys", "local"}, [](Door& door) {
              EXPECT_EQ(door.session().CallerName, "");
              EXPECT_EQ(door.session().StatusName, "Sysop Name");
            }),
            ExitReason::kReturned);
}

// A name of a known kind that is merely missing ends in the missing-drop-file exit, as the test
// above shows. Here the name itself says nothing about how to read the file, so the start-up ends
// in the trap with error 64.
TEST_F(DropFiles, DashDNamingNoKnownKindAndNoDirectoryEndsInTheTrap) {
  struct {
    const char* name;
    std::string arg;
    std::string existing;  // a file put there, or empty
  } cases[] = {
      {"a file of another name", "bad32.sys", "bad32.sys"},
      {"a DOS path to a file of another name", "C:\\NODE2\\DOOR32.TXT", "C:/NODE2/DOOR32.TXT"},
      {"nothing at all", "/bbs/node9", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.disk().files.clear();
    env.keyboard().output.clear();
    WriteConfig();
    // The content is a good DOOR32.SYS, so the refusal can only come from the name.
    if (!c.existing.empty()) env.disk().Put(c.existing, Door32("0", "0", "", "JANE DOE"));
    EXPECT_EQ(Run({"-D", c.arg}), ExitReason::kErrorTrap);
    // The trap must come before the game is made, not out of the running game.
    EXPECT_EQ(door_, nullptr) << "the game ran";
    const std::string screen = LocalScreen();
    EXPECT_NE(screen.find(" -D names " + c.arg + ", which is no drop file I can read"), std::string::npos) << screen;
    EXPECT_NE(screen.find(" It must be DORINFOn.DEF, DOOR32.SYS, DOOR.SYS or a directory holding one"),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("error 64, Bad file name specified"), std::string::npos) << screen;
    // The door must not go on to look for the usual names in the configured directory and then
    // report one of those.
    EXPECT_EQ(screen.find("dorinfo1.def"), std::string::npos) << screen;
    EXPECT_NE(env.disk().Get("flan.err").find(" ERROR 64 at line 125 "), std::string::npos) << env.disk().Get("flan.err");
  }
}

TEST_F(DropFiles, DamagedDoor32AndHandlesThatCannotBeUsedEndInTheTrap) {
  struct {
    const char* name;
    std::string content;
    // The error the faked open gives; none lets it succeed. The first five cases fail while the
    // file is read, so they need none.
    std::optional<int> open_errno;
    // The error number alone does not tell the cases apart: 13 is logged for a bad type and a bad
    // handle, 68 for a closed handle and one that is no socket. The line does: 120 type, 121
    // handle, 122 and 123 opening, 124 settings. The handle -1 is refused for a serial line,
    // though type 2 takes it.
    std::string want_log;
  } cases[] = {
      {"connection type 3", Door32("3", "5", "", "JANE DOE"), {}, " ERROR 13 at line 120 "},
      {"an empty file", "", {}, " ERROR 13 at line 120 "},
      {"a handle that is no number", Door32("2", "five", "", "JANE DOE"), {}, " ERROR 13 at line 121 "},
      {"a negative handle", Door32("1", "-1", "", "JANE DOE"), {}, " ERROR 13 at line 121 "},
      {"a telnet handle below -1", Door32("2", "-2", "", "JANE DOE"), {}, " ERROR 13 at line 121 "},
      {"a handle that is not open", Door32("2", "9", "", "JANE DOE"), EBADF, " ERROR 68 at line 122 "},
      {"a socket handle that is no socket", Door32("2", "0", "", "JANE DOE"), ENOTSOCK, " ERROR 68 at line 123 "},
      {"a serial handle that takes no settings", Door32("1", "4", "", "JANE DOE"), EIO, " ERROR 57 at line 124 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.disk().files.clear();
    // Assigned in each case, also when empty, so an error from the case before does not linger.
    env.open_error = c.open_errno;
    WriteConfig();
    env.disk().Put("C:/DOOR/DOOR32.SYS", c.content);
    EXPECT_EQ(Run({}), ExitReason::kErrorTrap);
    EXPECT_NE(env.disk().Get("flan.err").find(c.want_log), std::string::npos) << env.disk().Get("flan.err");
  }
}

// Only the last part of the path counts, in any case and with either slash, and it has to match
// whole: "xdoor.sys" is no kind, nor is a path ending in a slash. DORINFO needs at least one
// letter or digit before ".DEF", so "DORINFO12" and "DORINFOA" pass while "DORINFO" and
// "DORINFO-1" do not.
TEST(DropFileKind, TheNameSaysTheKind) {
  struct {
    const char* path;
    DropFileKind want;
  } cases[] = {
      {"C:\\NODE1\\DORINFO1.DEF", DropFileKind::kDorinfo}, {"/bbs/dorinfo12.def", DropFileKind::kDorinfo},
      {"DORINFOA.DEF", DropFileKind::kDorinfo},             {"/bbs/DORINFO.DEF", DropFileKind::kNone},
      {"/bbs/node2/door32.sys", DropFileKind::kDoor32},     {"Door.Sys", DropFileKind::kDoorSys},
      {"/bbs/door.sys/", DropFileKind::kNone},              {"/bbs/node2", DropFileKind::kNone},
      {"/bbs/xdoor.sys", DropFileKind::kNone},              {"/bbs/DORINFO-1.DEF", DropFileKind::kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(DropFileKindOf(c.path), c.want) << c.path;
}

TEST(CommandLine, OptionsStandAnywhereAndTheOtherArgumentsAreTheTail) {
  struct {
    std::vector<std::string> args;
    // The value of -D, its letters left as typed, since a path may depend on case. Of two -D
    // options the first is kept and the line is marked invalid.
    std::optional<std::string> drop;
    // What is left once the options and their values are taken out, joined by single blanks:
    // "LOCAL", "X", "-d", "y" leaves "LOCAL X".
    std::string tail;
    // Invalid covers -D with nothing after it, a second -D and a character set the door does not
    // know. The rest of the line is still parsed, so "node.cfg", "-D" keeps its tail.
    bool help, invalid;
    // "--charset=auto" gives the same nullopt as no option at all; only `invalid` tells it from an
    // unknown name such as latin1.
    std::optional<Charset> charset = std::nullopt;  // nullopt: found out at the call
  } cases[] = {
      {{}, {}, "", false, false},
      {{"LOCAL"}, {}, "LOCAL", false, false},
      {{"my", "node.cfg"}, {}, "my node.cfg", false, false},
      {{"-D", "/bbs/Node2/door32.sys"}, "/bbs/Node2/door32.sys", "", false, false},
      {{"-D", "/bbs/door.sys", "node2.cfg"}, "/bbs/door.sys", "node2.cfg", false, false},
      {{"-D"}, {}, "", false, true},
      {{"--help"}, {}, "", true, false},
      {{"node.cfg", "-D", "x"}, "x", "node.cfg", false, false},
      {{"-D", "FILE", "flan.cfg", "--charset=cp437"}, "FILE", "flan.cfg", false, false, Charset::kCp437},
      {{"LOCAL", "X", "-d", "y"}, "y", "LOCAL X", false, false},
      {{"-D", "a", "node.cfg", "-D", "b"}, "a", "node.cfg", false, true},
      {{"node.cfg", "-D"}, {}, "node.cfg", false, true},
      {{"LOCAL", "--help"}, {}, "LOCAL", true, false},
      {{"--charset=utf-8", "-D", "x", "node.cfg"}, "x", "node.cfg", false, false, Charset::kUtf8},
      {{"-D", "x", "--charset=CP437", "LOCAL"}, "x", "LOCAL", false, false, Charset::kCp437},
      {{"--charset=utf8"}, {}, "", false, false, Charset::kUtf8},
      {{"--charset=auto", "node.cfg"}, {}, "node.cfg", false, false},
      {{"--charset=latin1"}, {}, "", false, true},
      {{"--charset="}, {}, "", false, true},
      {{"node.cfg", "--charset=utf-8"}, {}, "node.cfg", false, false, Charset::kUtf8},
  };
  for (const auto& c : cases) {
    CommandLine got = ParseCommandLine(c.args);
    std::string trace;
    // Brackets show where each argument begins and ends, so "my node.cfg" as one argument and as
    // two look different in a failure.
    for (const auto& a : c.args) trace += "[" + a + "]";
    SCOPED_TRACE(trace);
    EXPECT_EQ(got.DropFile, c.drop);
    EXPECT_EQ(got.Tail, c.tail);
    EXPECT_EQ(got.Help, c.help);
    EXPECT_EQ(got.Invalid, c.invalid);
    EXPECT_EQ(got.ForcedCharset, c.charset);
  }
}

}  // namespace
}  // namespace flan::testing
