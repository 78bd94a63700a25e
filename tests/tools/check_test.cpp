// flaninst --check in-process on the fake game directory: a good node holds
// every check; each fault a caller would meet is named with its mend; and
// the check leaves every file as it found it, taking no lock.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <sstream>

#include "env/file_view.h"
#include "gamefiles/lock_files.h"
#include "gamefiles/roster_identity.h"
#include "support/config_text.h"
#include "support/fake_env.h"
#include "support/fake_file_view.h"
#include "support/sample_files.h"
#include "tools/flaninst.h"

namespace flan::testing {
namespace {

// Builds the flan.cfg of the fixture's node. The parameters are the settings the tests vary and
// the rest stays fixed, so a changed verdict comes from the argument that changed. The range is
// text rather than a number, so that a test can write a value the check must refuse, such as "0".
std::string Config(const std::string& drop_dir, const std::string& bulletin_dir, const std::string& range) {
  return ConfigText({.bbs_name = "Crumb Castle", .drop_dir = drop_dir, .bulletin = "Y", .bulletin_dir = bulletin_dir,
                     .local_name = "Sysop", .range = range, .min_players = "2"});
}

// Holds a fake node in memory, runs the check on it and keeps what it printed in out and err. A
// test either changes env.disk() and view itself and calls Run, or hands a change to RunSpoiled,
// which rebuilds the node first. The disk holds the files' contents, while the view holds what the
// system would tell of them: kind, owner, mode, links, locks and free room. Names without a slash
// lie in the game directory, which the output calls /srv/flanbash.
class Check : public ::testing::Test {
 protected:
  // Lays out the node on which the check finds no fault. RunSpoiled calls it again after emptying
  // the disk, so it has to build the whole node and not rely on anything from an earlier call.
  // players.lck is the one lock file put here, which is why later tests count 22 lock files not
  // there yet, or 23 once they erase it.
  void SetUp() override {
    for (const char* name : {"kolor.txt", "hiscores.txt", "players.txt"}) env.disk().Put(name, SampleFile(name));
    env.disk().Put("flan.cfg", Config("/bbs/node1", "/bbs/text", "4"));
    env.disk().Put("/bbs/node1/DOOR32.SYS", Door32Text());
    env.disk().Put("FLAN3.HST", "Bert  Ducked your pie!\r\n");
    env.disk().Put("players.lck", "");
    env.disk().Put("flan.err", "Flanbash  ERROR 53 at line 230 on 12-23-2026 at 18:02:11\r\n");
    // The facts set below, and in the cases of the tests, are in this order: kind, size, mode,
    // owner, group. The bulletin directory is thus user 0's and group 100's with mode 0775.
    for (const char* dir : {"/bbs", "/bbs/node1", "/bbs/text"}) view.directories.insert(dir);
    // The BBS's text directory is root's, so that a call writes the hero
    // bulletin there whoever owns the game directory.
    view.facts["/bbs/text"] = {FileKind::kDirectory, 0, 0775, 0, 100};
  }

  // Returns flaninst's exit status: 0 when no fault is found, 1 when a FIX line is printed, 2 when
  // the arguments are refused. Both output streams are emptied first, so they hold the last run
  // alone and a test has to look at them before it runs the check again.
  int Run(const std::vector<std::string>& args = {"--check"}) {
    std::istringstream in;
    out.str("");
    err.str("");
    // The last argument tells whether a directory exists, from view.directories alone. /bbs/node9
    // is missing for the check simply because no one inserted it.
    return tools::RunFlaninst(args, {in, out, err}, env.disk(), view, env.clock(),
                              [&](const std::string& dir) { return view.directories.count(dir) > 0; });
  }

  // The check run on the node of SetUp as `spoil` leaves it, which it must
  // leave as it found it, taking no lock; returns the exit status.
  int RunSpoiled(const std::function<void(FakeFiles&, FakeFileView&)>& spoil) {
    // The cases of one test share a fixture, so the fields of the view that cases set are put back
    // before each run. When a case starts to set another field, that field needs a line here, or
    // its value would carry over into the cases after it and change their verdicts.
    view.facts.clear();
    view.links.clear();
    view.unreadable.clear();
    view.unwritable.clear();
    view.held.clear();
    view.modified.clear();
    view.room.clear();
    view.group_names.clear();
    view.members.clear();
    // A fixed time lets a case give a file an exact age: a file modified at now - 2 is told as 2
    // seconds old, however long the test takes.
    view.now = 2'000'000'000;
    view.paused = 0;
    // This is the change a case wants to happen while the check waits between its two looks. It
    // has to be dropped here, as it would otherwise run in a later case that also makes the check
    // wait.
    view.meanwhile = nullptr;
    // Files that an earlier case added, such as boards.txt, must go before SetUp puts the plain
    // ones back. The order of the rest matters as well: `spoil` runs after SetUp, so that it can
    // erase or replace what SetUp wrote.
    env.disk().files.clear();
    env.disk().fail_read.clear();
    SetUp();
    spoil(env.disk(), view);
    // Copied after `spoil`, so the comparison is with the damaged node: the check has to name a
    // fault and leave it there, not mend it on the way.
    const auto before = env.disk().files;
    const int status = Run();
    EXPECT_EQ(env.disk().files, before);
    EXPECT_TRUE(env.disk().locks_taken.empty());
    return status;
  }

  // The fake files are 0664: with several nodes sharing the game directory
  // flan.cfg is one the group may write, which the check notes.
  static constexpr char kConfigNote[] = "note  /srv/flanbash/flan.cfg: ";
  // Several nodes are told by the game directory's group not being this user's own, as when a case
  // gives the directory group 200. The answer comes from the view as the last case left it, so it
  // is to be asked after RunSpoiled and not before.
  bool SeveralNodes() { return view.Look(".").group != view.user_group; }

  // One spoiled node's check: FIX (exit 1) exactly when `want` is one, and
  // the last line of the file `want` names begins as `want` and says `words`.
  struct SpoiledCase {
    // Shown by SCOPED_TRACE when an expectation fails, to tell which row of the table it was.
    const char* name;
    std::function<void(FakeFiles&, FakeFileView&)> spoil;
    // The part before its first colon also picks the lines that are looked at, so the verdict and
    // the file's whole path belong before that colon.
    std::string want;   // the line as it begins
    std::string words;  // what it must say
  };
  // Runs one case and looks only at the lines on the file it names. Lines on other files are not
  // counted, so a case whose spoiling also draws a remark elsewhere still passes, as long as the
  // exit status fits.
  void ExpectSpoiled(const SpoiledCase& c) {
    SCOPED_TRACE(c.name);
    const bool fault = c.want.starts_with("FIX");
    EXPECT_EQ(RunSpoiled(c.spoil), fault ? 1 : 0) << out.str();
    // For a want of "note  /srv/flanbash/vouchers.txt: a caller..." the mark is "note
    // /srv/flanbash/vouchers.txt", so a line on the same file with another verdict does not match.
    // The ASSERT that follows keeps lines.back() from being called on an empty list.
    const std::vector<std::string> lines = Lines(c.want.substr(0, c.want.find(':')));
    ASSERT_FALSE(lines.empty()) << out.str();
    EXPECT_TRUE(lines.back().starts_with(c.want)) << lines.back();
    EXPECT_NE(lines.back().find(c.words), std::string::npos) << lines.back();
  }

  // The lines of the output that begin with `mark`.
  std::vector<std::string> Lines(const std::string& mark) {
    // Lines come back in the order they were printed and without their newline. The mark has to
    // match from the first character, blanks included: a verdict is padded to six characters, so
    // "ok" needs four blanks before its subject, "FIX" three and "note" two. "FIX" alone takes all
    // the faults.
    std::vector<std::string> lines;
    std::istringstream text(out.str());
    for (std::string line; std::getline(text, line);)
      if (line.starts_with(mark)) lines.push_back(line);
    return lines;
  }

  FakeEnv env;
  FakeFileView view = [this] {
    // The view is built on env's disk, so env has to stay declared before it: members are
    // initialised in the order of their declaration. The name given to user 1001 is the reason
    // expected lines say "user 1001 (jane)", while 1002, who has none, is told by number alone.
    FakeFileView v{env.disk()};
    v.user_names[1001] = "jane";
    return v;
  }();
  std::ostringstream out, err;
};

// This is the ground the fault tests stand on: the node as SetUp leaves it has to give exit status
// 0 and no FIX line, so that a FIX line elsewhere can be put down to what that test changed. When
// this one fails, look here before the others.
TEST_F(Check, AGoodNodeHoldsEveryCheckAndIsLeftAsItWas) {
  const auto before = env.disk().files;
  ASSERT_EQ(Run(), 0) << out.str() << err.str();
  EXPECT_TRUE(Lines("FIX").empty()) << out.str();
  // The values come from Door32Text's defaults: handle 7 is the descriptor, 45 the minutes,
  // emulation 1 the colour. The caller is the alias JD and not the real name Jane Doe, and a name
  // of one word is shown with a blank after it.
  const std::string s = out.str();
  // What the door would read from the drop file there now.
  EXPECT_NE(s.find("ok    drop file /bbs/node1/DOOR32.SYS: caller \"JD \" on the caller's telnet socket, descriptor 7, "
                   "minutes left \"45\", colour"),
            std::string::npos)
      << s;
  // The three players of the sample roster are Lola Meringue in slot A, Bert Custard in B and Gus
  // Tart in C; later tests name them by these slots.
  EXPECT_NE(s.find("ok    /srv/flanbash/players.txt: 3 of 20 slots taken"), std::string::npos) << s;
  EXPECT_NE(s.find("ok    /srv/flanbash/FLAN3.HST: readable and writable"), std::string::npos) << s;
  // Every line names its file by its whole path, so that the sysop may run
  // the mends from anywhere.
  EXPECT_NE(s.find("ok    game directory /srv/flanbash: writable by this user"), std::string::npos) << s;
  for (const std::string& line : Lines("ok")) {
    // The subject lies between the six characters of the padded verdict and the first ": ". In "ok
    // lock files: 1 there" the colon is at 16, and 16 - 6 gives the ten characters of "lock
    // files".
    const std::string subject = line.substr(6, line.find(": ") - 6);
    const bool path = subject.starts_with("/") || subject.starts_with("game directory /") ||
                      subject.starts_with("bulletin directory /") || subject.starts_with("drop file /");
    // These subjects have no path to show: "line" and "item" are settings inside flan.cfg, and the
    // last three speak of a group of files at once. A new kind of subject without a path has to be
    // added here.
    EXPECT_TRUE(path || subject.starts_with("line ") || subject.starts_with("item ") || subject == "lock files" ||
                subject == "call holds" || subject == "temporary files")
        << line;
  }
  // flan.err's last failure in words, from the tables of docs/steps.md.
  EXPECT_NE(s.find("note  12-23-2026 18:02:11: error 53 (file not found) at step 230 (reading hiscores.txt; 53 when "
                   "it is missing)"),
            std::string::npos)
      << s;
  // The check may only read: the contents are the same, no lock was taken, and no temporary file
  // was cleared away.
  EXPECT_EQ(env.disk().files, before);
  EXPECT_TRUE(env.disk().locks_taken.empty());
  EXPECT_TRUE(env.disk().temporaries_removed.empty());
}

// What a hand edit of players.txt leaves that the door reads without a
// failure, each named with its line: a byte-order mark, one name in two
// slots, a quote inside a name, rows beyond the twentieth; and a won game,
// which waits for the sysop.
TEST_F(Check, HandEditsOfTheRosterAndAWonGameAreNamedWithTheirLines) {
  const std::string sample = SampleFile("players.txt");
  // Puts `row` in place of line n of the sample, counted from 1 as the slots are, so 2 is slot B.
  // getline cuts at the LF and leaves a CR on the line, so adding "\n" restores the other rows
  // byte for byte. n has to be a line the sample has, as the index is not checked.
  auto with_line = [&](int n, const std::string& row) {
    std::vector<std::string> lines;
    std::istringstream in(sample);
    for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
    lines[n - 1] = row + "\r\n";
    std::string text;
    for (const std::string& line : lines) text += line;
    return text;
  };
  struct {
    const char* name;
    std::string roster;
    std::string want;   // the start of the FIX line
    std::string words;  // what it must say
  } cases[] = {
      {"a byte-order mark", "\xEF\xBB\xBF" + sample,
       "FIX   /srv/flanbash/players.txt line 1: it begins with a byte-order mark (the bytes EF BB BF",
       "Mend: save the file without the mark (sed -i '1s/^\\xEF\\xBB\\xBF//' /srv/flanbash/players.txt)."},
      {"one name in two slots", with_line(5, "\"Bert Custard\",20,15,0,0,0,0"),
       "FIX   /srv/flanbash/players.txt lines 2 and 5: the name \"Bert Custard\" in slots B and E: the door gives a "
       "caller of that name slot E, and the other is never played again",
       "Mend: flaninst --remove-player B (or give those rows another name)."},
      {"a quote inside a name", with_line(2, "\"Bert \"Big\" Custard\",90,15,0,0,0,0"),
       "FIX   /srv/flanbash/players.txt line 2: a double quote inside the name \"Bert \"Big\" Custard\": the door "
       "reads the name as \"Bert \", which no caller's name matches",
       "as \"Bert 'Big' Custard\"."},
      {"a quote inside an unquoted name", with_line(3, "Gus \"Tart\",110,15,0,0,0,1"),
       "FIX   /srv/flanbash/players.txt line 3: a double quote inside the name Gus \"Tart\"", "as \"Gus 'Tart'\"."},
      {"rows beyond the twentieth", sample + "\"Extra One\",100,15,0,0,0,0\r\n\r\n\"Extra Two\",100,15,0,0,0,0\r\n",
       "FIX   /srv/flanbash/players.txt lines 21 to 23: 2 rows beyond the 20 slots: the door never reads them, and the "
       "next save drops them",
       "Mend: move their players into free slots"},
      {"a won game", with_line(3, "\"Gus Tart\",512,15,0,0,0,1"),
       "FIX   /srv/flanbash/players.txt line 3: the game is won: Gus Tart (slot C) has 512 points, so every call shows "
       "the winner's screen",
       "Mend: flaninst --new-game"},
  };
  // A won game is no damage to the file, yet it counts as a fault and gives exit status 1 like the
  // others, because callers cannot play until the sysop starts a new game.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunSpoiled([&](FakeFiles& disk, FakeFileView&) { disk.Put("players.txt", c.roster); }), 1) << out.str();
    const std::vector<std::string> fixes = Lines("FIX");
    // One edit must give one fault. A second line would mean that the same trouble is told twice,
    // or that the case spoils more than its name says.
    ASSERT_EQ(fixes.size(), 1u) << out.str();
    EXPECT_TRUE(fixes[0].starts_with(c.want)) << fixes[0];
    EXPECT_NE(fixes[0].find(c.words), std::string::npos) << fixes[0];
    // The note on flan.cfg depends on the game directory's group and not on the file under test.
    // It is counted here because a note leaves the exit status alone, so that nothing else in the
    // loop would show it missing or printed without need.
    EXPECT_EQ(Lines(kConfigNote).size(), SeveralNodes() ? 1u : 0u) << out.str();
  }
}

// A lock a process holds now, with that process where the system names it:
// a stuck save holds every call's save up for 30 seconds, then ends it.
TEST_F(Check, AHeldLockIsNamedWithItsHolder) {
  // Nothing is set to happen between the two looks, so both locks are still held at the second one
  // and become faults. The empty holder of FLAN7.LCK stands for a process the system cannot name;
  // its mend sends the sysop to look on each host, since there is no process number to give to
  // kill. FLAN7.LCK must be put on the disk first, while players.lck is there from SetUp.
  EXPECT_EQ(RunSpoiled([](FakeFiles& disk, FakeFileView& view) {
              view.held["players.lck"] = {4711, "flanbash"};
              disk.Put("FLAN7.LCK", "");
              view.held["FLAN7.LCK"] = {};
            }),
            1);
  // Compared whole and in order, because the numbers matter to the sysop: step 250 is a wait for
  // the roster's lock and step 251 one for a history's, and each mend has to fit its own holder.
  EXPECT_EQ(Lines("FIX"),
            (std::vector<std::string>{
                "FIX   /srv/flanbash/players.lck: held now by process 4711 (flanbash), and still 5 seconds later: a save "
                "holds it for a moment, but "
                "while it stays held every call that needs it waits 30 seconds and ends with error 55 (file already "
                "open) at step 250 (the roster lock players.lck was held by another line for more than 30 seconds). "
                "Mend: run the check again in a minute; if it is still held, that process is stuck: end it (kill 4711).",
                "FIX   /srv/flanbash/FLAN7.LCK: held now by a process the system does not name (on another host, "
                "perhaps), and still 5 seconds later: a save holds it for a moment, but while it stays held every call that needs it waits 30 "
                "seconds and ends with error 55 (file already open) at step 251 (a history lock FLAN<n>.LCK was held "
                "for more than 30 seconds). Mend: run the check again in a minute; if it is still held, find the holder "
                "on each host that shares the game directory (lslocks) and end it."}))
      << out.str();
}

// A board that runs the door on a pseudo-terminal writes a DOOR32.SYS of
// type 2 with the handle -1: the caller on the standard streams, no fault.
TEST_F(Check, ADoor32OfTypeTwoWithTheHandleMinusOneIsACallerOnTheStandardStreams) {
  // The type stays 2 by default, so the handle alone says that there is no socket. A handle below
  // -1 is still bad data, which EachFaultIsNamedWithItsMend tries with -2. The alias has two words
  // here, so no blank follows it in the output, unlike the JD of the good node.
  env.disk().Put("/bbs/node1/DOOR32.SYS", Door32Text({.handle = "-1", .board = "ENiGMA", .real = "Pat Real", .alias = "Pie Face", .minutes = "256"}));
  EXPECT_EQ(Run(), 0) << out.str();
  EXPECT_EQ(Lines("ok    drop file /bbs/node1/DOOR32.SYS"),
            std::vector<std::string>{"ok    drop file /bbs/node1/DOOR32.SYS: caller \"Pie Face\" on the standard streams, "
                                     "minutes left \"256\", colour"})
      << out.str();
}

// A drop-file directory holding more than one drop file: the door reads the
// first of its order, which may be an old one the BBS no longer writes.
TEST_F(Check, SeveralDropFilesInTheDirectoryTellWhichTheDoorReads) {
  // The caller in this file is OLD CALLER (the last name is the default) with 30 minutes, against
  // JD with 45 in DOOR32.SYS, so the output shows which of the two files was read.
  const std::string dorinfo =
      DorinfoText({.board = "Crumb Castle", .sysop_first = "SYSOP", .sysop_last = "", .port = "COM0",
                   .rate = "2400 BAUD,N,8,1", .first = "OLD", .town = "Town", .minutes = "30"});
  EXPECT_EQ(RunSpoiled([&](FakeFiles& disk, FakeFileView& view) {
              disk.Put("/bbs/node1/DORINFO1.DEF", dorinfo);
              view.modified["/bbs/node1/DORINFO1.DEF"] = 1'000'000;
              // The files are 3 * 86400 + 5 = 259205 seconds apart. The five seconds over show
              // that the age is told in whole days, as "3 days".
              view.modified["/bbs/node1/DOOR32.SYS"] = 1'000'000 + 3 * 86400 + 5;
            }),
            1);
  EXPECT_EQ(Lines("FIX"),
            (std::vector<std::string>{
                "FIX   drop files in /bbs/node1: 2 there (DOOR32.SYS, DORINFO1.DEF): the door reads DORINFO1.DEF, which "
                "is older than DOOR32.SYS by 3 days, so a BBS that now writes DOOR32.SYS for each call leaves the door "
                "reading an old caller. Mend: remove the one the BBS no longer writes (rm /bbs/node1/DORINFO1.DEF), or "
                "name the one it writes with flanbash -D or on flan.cfg line 2."}))
      << out.str();
  // The fault about the directory does not end the check: the file the door would read is still
  // opened, and its caller shown, which lets the sysop recognise an old call.
  EXPECT_NE(out.str().find("ok    drop file /bbs/node1/DORINFO1.DEF: caller \"OLD CALLER\""), std::string::npos) << out.str();
  // The one the door reads is the newest: all is well.
  EXPECT_EQ(RunSpoiled([&](FakeFiles& disk, FakeFileView& view) {
              // The same two files with their ages turned round: DORINFO1.DEF is now newer by 100
              // seconds. The door's choice is unchanged, since it goes by its order of names and
              // not by age; what changes is that the choice does no harm, so the line becomes an
              // ok.
              disk.Put("/bbs/node1/DORINFO1.DEF", dorinfo);
              view.modified["/bbs/node1/DORINFO1.DEF"] = 1'000'100;
              view.modified["/bbs/node1/DOOR32.SYS"] = 1'000'000;
            }),
            0)
      << out.str();
  EXPECT_EQ(Lines("ok    drop files"),
            std::vector<std::string>{"ok    drop files in /bbs/node1: 2 there (DOOR32.SYS, DORINFO1.DEF); the door reads "
                                     "DORINFO1.DEF, the newest"});
}

// The hall of fame's line says how many past games it holds: the empty one
// flaninst writes has ten blank places, and none of them is a game.
TEST_F(Check, TheHallOfFameLineCountsThePastGamesItHolds) {
  std::string empty, one;
  for (int k = 0; k < 10; ++k) empty += "\"\",\"\"\r\n";
  // A blank row is seven bytes, five for "","" and two for CR LF, so substr(7) drops exactly one
  // of them and the file still has ten rows with the new game in front.
  one = "\"Jo Brandt\",\"12-05-26\"\r\n" + empty.substr(7);
  // The last case has a date but only blanks for a name, and still counts as no game: the name
  // decides whether a place is taken. The one-game case also pins the singular, "1 past game".
  const struct {
    std::string text;
    std::string want;
  } cases[] = {
      {SampleFile("hiscores.txt"), "ok    /srv/flanbash/hiscores.txt: 10 past games recorded (room for 10), read as the door reads them"},
      {empty, "ok    /srv/flanbash/hiscores.txt: no past game recorded yet (room for 10), read as the door reads them"},
      {one, "ok    /srv/flanbash/hiscores.txt: 1 past game recorded (room for 10), read as the door reads them"},
      {"\"   \",\"12-05-26\"\r\n" + empty.substr(7),
       "ok    /srv/flanbash/hiscores.txt: no past game recorded yet (room for 10), read as the door reads them"},
  };
  // RunSpoiled is not needed here: each case replaces the whole of hiscores.txt and touches
  // nothing else, so there is nothing to put back between them.
  for (const auto& c : cases) {
    env.disk().Put("hiscores.txt", c.text);
    EXPECT_EQ(Run(), 0) << out.str();
    EXPECT_EQ(Lines("ok    /srv/flanbash/hiscores.txt"), std::vector<std::string>{c.want}) << c.text;
  }
}

// Spoils the good node in one way at a time and wants exactly one FIX line for it, which has to
// begin as `want` and contain `words`, usually the mend. A case must therefore keep its damage to
// one cause: where one change leads to several faults, it either readies the other files first or
// belongs in a test that takes a list of lines.
TEST_F(Check, EachFaultIsNamedWithItsMend) {
  struct {
    const char* name;
    // Changes the node SetUp has just built, by way of the disk for what a file says and of the
    // view for what the system says about it.
    std::function<void(FakeFiles&, FakeFileView&)> spoil;
    std::string want;  // the start of the FIX line
    std::string words;  // what it must say
  } cases[] = {
      {"a missing drop-file directory",
       [](FakeFiles& disk, FakeFileView&) { disk.Put("flan.cfg", Config("/bbs/node9", "/bbs/text", "4")); },
       "FIX   line 2, Drop-file directory: \"/bbs/node9\": There is no directory /bbs/node9.",
       "Mend: flaninst --drop-dir VALUE, or create the directory."},
      {"a drop-file directory this user cannot read",
       [](FakeFiles&, FakeFileView& view) { view.unreadable.insert("/bbs/node1"); },
       "FIX   drop file: this user cannot read the directory /bbs/node1", "Mend: give the door's user read access"},
      {"a drop file that gives no minutes left",
       [](FakeFiles& disk, FakeFileView&) { disk.Put("/bbs/node1/DOOR32.SYS", "2\r\n7\r\n"); },
       "FIX   drop file /bbs/node1/DOOR32.SYS: minutes left \"\": the door keeps one minute back, so a call with it "
       "ends at once with \"TIME LIMIT EXCEEDED!\"",
       "Mend: let the BBS write the caller's minutes left"},
      {"a DOOR32.SYS of type 2 with a handle below -1",
       [](FakeFiles& disk, FakeFileView&) {
         // For type 2 the handle is a socket's descriptor. -2 is neither a descriptor nor the -1
         // that stands for the standard streams, so reading the file fails with error 13 instead
         // of taking the caller from somewhere else.
         disk.Put("/bbs/node1/DOOR32.SYS", Door32Text({.handle = "-2", .board = "X"}));
       },
       "FIX   drop file /bbs/node1/DOOR32.SYS: calls end with error 13 (bad data) at step 121", "Mend: set the BBS"},
      {"a drop file that gives one minute left",
       [](FakeFiles& disk, FakeFileView&) {
         // One minute given less the one kept back leaves 0, so such a call is over as it begins.
         // The file itself is well formed; a check that only tried to read it would find nothing
         // wrong. The two-line file further up reaches the same verdict with its minutes empty.
         disk.Put("/bbs/node1/DOOR32.SYS", Door32Text({.minutes = "1"}));
       },
       "FIX   drop file /bbs/node1/DOOR32.SYS: minutes left \"1\": the door keeps one minute back",
       "Mend: let the BBS write the caller's minutes left"},
      {"a bad number in flan.cfg",
       [](FakeFiles& disk, FakeFileView&) { disk.Put("flan.cfg", Config("/bbs/node1", "/bbs/text", "0")); },
       "FIX   item 10, Throw range: \"0\": The throw range must be a whole number of at least 1.",
       "Mend: flaninst --range VALUE."},
      {"a flan.cfg the door cannot read",
       [](FakeFiles& disk, FakeFileView&) { disk.Put("flan.cfg", FirstLines(Config(".", "/bbs/text", "4"), 2)); },
       "FIX   /srv/flanbash/flan.cfg: calls end with error 62 (input past end of file) at step 101 (flan.cfg has fewer than nine lines)",
       "Mend: run flaninst"},
      {"an unreadable kolor.txt", [](FakeFiles&, FakeFileView& view) { view.unreadable.insert("kolor.txt"); },
       "FIX   /srv/flanbash/kolor.txt: this user cannot read it: calls end with error 70 (permission denied) at step 240",
       "Mend: chmod a+r /srv/flanbash/kolor.txt"},
      {"a damaged players.txt", [](FakeFiles& disk, FakeFileView&) { disk.Put("players.txt", "\"Lola\",135,x\r\n"); },
       "FIX   /srv/flanbash/players.txt: calls end with error 13 (bad data) at step 202", "Mend: mend the file"},
      {"a FIFO in place of hiscores.txt",
       [](FakeFiles& disk, FakeFileView& view) {
         // The contents go and the facts say kOther, so that something is at the name but is no
         // regular file. Without the facts the name would just be missing, which is another fault
         // with another error, 53 instead of 54.
         disk.files.erase("hiscores.txt");
         view.facts["hiscores.txt"] = {FileKind::kOther, 0, 0600, 0, 100};
       },
       "FIX   /srv/flanbash/hiscores.txt: a FIFO, device or socket: the door refuses it: calls end with error 54 (bad file mode) at step 230",
       "Mend: remove it"},
      {"a missing kolor.txt", [](FakeFiles& disk, FakeFileView&) { disk.files.erase("kolor.txt"); },
       "FIX   /srv/flanbash/kolor.txt: missing: calls end with error 53 (file not found) at step 240",
       "Mend: run flaninst, which writes the usual one"},
      {"a bulletin directory this user cannot write",
       [](FakeFiles&, FakeFileView& view) { view.unwritable.insert("/bbs/text"); },
       "FIX   bulletin directory /bbs/text: this user cannot write in it", "error 70 (permission denied)"},
      {"a game directory its group cannot write, with several nodes (and every lock file and call hold there)",
       [](FakeFiles& disk, FakeFileView& view) {
         // Mode 0755 gives group 200 no right to write. All the lock files and call holds are put
         // there beforehand, because the check would otherwise add a FIX line for those the group
         // could not create, and this table wants one line a case.
         // LockFilesMustBeWritableAndCreatable covers those extra lines.
         view.facts["."] = {FileKind::kDirectory, 0, 0755, 1000, 200};
         for (const std::string& name : NodeLockFileNames(LockKind::kLock)) disk.Put(name, "");
         for (const std::string& name : NodeLockFileNames(LockKind::kHold)) disk.Put(name, "");
       },
       "FIX   game directory /srv/flanbash: its group 200 (the other nodes' users) cannot write in it (mode 0755)",
       "Mend: chmod g+ws /srv/flanbash."},
      {"a history file its group cannot write, with several nodes",
       [](FakeFiles& disk, FakeFileView& view) {
         // Mode 02775 lets the group write in the directory and has the set-group-ID bit, so the
         // directory itself is in order and the file's 0644 is the one fault. The file is user
         // 1000's, this user's own, so the mend is a plain chmod. Its size is taken from the disk,
         // to keep the facts in step with the contents.
         view.facts["."] = {FileKind::kDirectory, 0, 02775, 0, 200};
         view.facts["FLAN3.HST"] = {FileKind::kRegular, static_cast<long long>(disk.files["FLAN3.HST"].size()), 0644, 1000, 200};
       },
       "FIX   /srv/flanbash/FLAN3.HST: its group cannot write it (mode 0644)", "Mend: chmod g+w /srv/flanbash/FLAN3.HST."},
      // A mend this user cannot carry out is given to the one who can.
      {"another user's history file its group cannot write",
       [](FakeFiles& disk, FakeFileView& view) {
         // The same fault as in the case before, but the file is user 1001's. This user cannot
         // chmod it, so the mend has to begin by saying who can.
         view.facts["."] = {FileKind::kDirectory, 0, 02775, 1000, 200};
         view.facts["FLAN3.HST"] = {FileKind::kRegular, static_cast<long long>(disk.files["FLAN3.HST"].size()), 0644, 1001, 200};
       },
       "FIX   /srv/flanbash/FLAN3.HST: its group cannot write it (mode 0644)",
       "Mend: it belongs to user 1001 (jane): as that user or as root, chmod g+w /srv/flanbash/FLAN3.HST."},
      {"another user's history file this user cannot write",
       [](FakeFiles& disk, FakeFileView& view) {
         // The game directory keeps its usual group here, so there are no other nodes to think of:
         // the fault is that this user cannot write. User 1002 has no name in the view, and the
         // mend has to read well with the number alone.
         view.facts["FLAN3.HST"] = {FileKind::kRegular, static_cast<long long>(disk.files["FLAN3.HST"].size()), 0644, 1002, 100};
         view.unwritable.insert("FLAN3.HST");
       },
       "FIX   /srv/flanbash/FLAN3.HST: this user cannot write it",
       "Mend: it belongs to user 1002: as that user or as root, chmod g+w /srv/flanbash/FLAN3.HST."},
      {"a symbolic link in place of a history file",
       [](FakeFiles&, FakeFileView& view) { view.links["FLAN3.HST"] = "/elsewhere/FLAN3.HST"; },
       "FIX   /srv/flanbash/FLAN3.HST: a symbolic link: the door refuses it: calls end with error 54", "Mend: put the file itself"},
      {"a lock file that is a FIFO",
       [](FakeFiles& disk, FakeFileView& view) {
         disk.files.erase("players.lck");
         view.facts["players.lck"] = {FileKind::kOther, 0, 0600, 0, 100};
       },
       "FIX   /srv/flanbash/players.lck: no plain file: taking the lock ends with error 54 (bad file mode) at step 204", "Mend:"},
      {"a file left half-written", [](FakeFiles& disk, FakeFileView&) { disk.Put("players.txt.tmp4kq9zz01ab2c", "\"Lo"); },
       "FIX   /srv/flanbash/players.txt.tmp4kq9zz01ab2c: left half-written by a program killed while it rewrote players.txt",
       "Mend: remove it"},
  };
  // The loop checks the exit status, the number of faults, the start of the line and its mend
  // separately, so a failure tells which of them went wrong.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunSpoiled(c.spoil), 1) << out.str();
    const std::vector<std::string> fixes = Lines("FIX");
    ASSERT_EQ(fixes.size(), 1u) << out.str();
    EXPECT_TRUE(fixes[0].starts_with(c.want)) << fixes[0];
    EXPECT_NE(fixes[0].find(c.words), std::string::npos) << fixes[0];
    EXPECT_EQ(Lines(kConfigNote).size(), SeveralNodes() ? 1u : 0u) << out.str();
  }
}

// A lock file the door can only open for reading locks on a local disk but
// not over NFS; one not there yet needs a game directory it can be created
// in, by this user and, with several nodes, by the group.
TEST_F(Check, LockFilesMustBeWritableAndCreatable) {
  // Gives the game directory to root and to group 200, which is not this user's own group and so
  // means several nodes. The mode then decides what those nodes may do: with 02775 the group can
  // create the missing lock files, with 0755 it cannot.
  const auto shared = [](FakeFileView& view, unsigned mode) { view.facts["."] = {FileKind::kDirectory, 0, mode, 0, 200}; };
  struct {
    const char* name;
    std::function<void(FakeFiles&, FakeFileView&)> spoil;
    // A list, unlike the single line of the test above, because one cause can bring several
    // faults: a directory that cannot be written is a fault itself, and so are the lock files and
    // the call holds that cannot be created in it. Both their number and their order are checked.
    std::vector<std::string> want;  // the FIX lines, each with its mend, as they begin
  } cases[] = {
      {"a lock file this user can only read",
       [](FakeFiles&, FakeFileView& view) { view.unwritable.insert("players.lck"); },
       {"FIX   /srv/flanbash/players.lck: this user can only read it: over NFS taking the lock then ends with error 75 (path/file "
        "access error) at step 204 (taking the roster lock players.lck (save, or the new-game check)) (a local disk "
        "locks it all the same). Mend: chmod u+w /srv/flanbash/players.lck, or remove it while no call is on"}},
      {"a lock file root made that this user can only read",
       [](FakeFiles&, FakeFileView& view) {
         // The same trouble as in the case before, but the file is root's with mode 0644. chmod
         // u+w would change nothing for this user, so the mend names root and the group's bit
         // instead. Removing the file stays as the other way out, since a missing lock file is
         // created when it is first taken.
         view.facts["players.lck"] = {FileKind::kRegular, 0, 0644, 0, 100};
         view.unwritable.insert("players.lck");
       },
       {"FIX   /srv/flanbash/players.lck: this user can only read it: over NFS taking the lock then ends with error 75 (path/file "
        "access error) at step 204 (taking the roster lock players.lck (save, or the new-game check)) (a local disk "
        "locks it all the same). Mend: it belongs to user 0 (root): as root, chmod g+w /srv/flanbash/players.lck, or remove it "
        "while no call is on"}},
      {"the bulletin's lock this user can only read",
       [](FakeFiles& disk, FakeFileView& view) {
         // Each lock is told with the step at which it is taken: 220 for the bulletin, against 204
         // for the roster, 210 for a history and 278 for the vouchers. The step is also what
         // flan.err would show, so the sysop can match the two.
         disk.Put("bulletin.lck", "");
         view.unwritable.insert("bulletin.lck");
       },
       {"FIX   /srv/flanbash/bulletin.lck: this user can only read it: over NFS taking the lock then ends with error 75 (path/file "
        "access error) at step 220"}},
      // Every node's call vouches for its caller's name under vouchers.lck.
      {"the vouchers' lock this user cannot open",
       [](FakeFiles& disk, FakeFileView& view) {
         disk.Put("vouchers.lck", "");
         // Unreadable stands for a lock that cannot be opened at all. That is error 70 wherever
         // the file lies, while a lock that can be opened but not written fails over NFS alone,
         // with error 75. The two faults have to keep their own words.
         view.unreadable.insert("vouchers.lck");
       },
       {"FIX   /srv/flanbash/vouchers.lck: this user cannot open it: taking the lock ends with error 70 (permission denied) at "
        "step 278"}},
      {"a lock file this user cannot open",
       [](FakeFiles& disk, FakeFileView& view) {
         disk.Put("FLAN3.LCK", "");
         view.unreadable.insert("FLAN3.LCK");
       },
       {"FIX   /srv/flanbash/FLAN3.LCK: this user cannot open it: taking the lock ends with error 70 (permission denied) at step 210",
        }},
      {"a lock file its group cannot write, with several nodes",
       [&](FakeFiles& disk, FakeFileView& view) {
         // With the directory in order, only FLAN3.LCK is at fault: its mode 0644 shuts out the
         // group. The check speaks of the other nodes' calls here and not of this user, who is not
         // marked as unable to write it.
         shared(view, 02775);
         disk.Put("FLAN3.LCK", "");
         view.facts["FLAN3.LCK"] = {FileKind::kRegular, 0, 0644, 0, 200};
       },
       {"FIX   /srv/flanbash/FLAN3.LCK: its group cannot write it (mode 0644): for the other nodes' calls over NFS taking the lock "
        "then ends with error 75 (path/file access error) at step 210 (taking a history lock FLAN<n>.LCK) (a "
        "local disk locks it all the same). Mend: it belongs to user 0 (root): as root, chmod g+w /srv/flanbash/FLAN3.LCK."}},
      {"lock files to create in a game directory this user cannot write",
       [](FakeFiles& disk, FakeFileView& view) {
         // Without players.lck none of the 23 lock files is there, and players.lck is the one
         // named as the first missing. In the next case it stays, so 22 are missing and
         // bulletin.lck is named first. The 20 call holds are one for each slot of the roster, and
         // are counted on their own line.
         disk.files.erase("players.lck");
         view.unwritable.insert(".");
       },
       {"FIX   game directory /srv/flanbash: this user cannot write in it",
        "FIX   lock files: 23 not there yet (players.lck...), and this user cannot create them in the game directory "
        "/srv/flanbash: "
        "taking one ends with error 70 (permission denied) at step 204 (taking the roster lock players.lck (save, or "
        "the new-game check)). Mend: give this user write access to the game directory",
        "FIX   call holds: 20 not there yet (CALL1.LCK...), and this user cannot create them"}},
      {"lock files to create in a game directory its group cannot write, with several nodes",
       [&](FakeFiles&, FakeFileView& view) { shared(view, 0755); },
       {"FIX   game directory /srv/flanbash: its group 200 (the other nodes' users) cannot write in it",
        "FIX   lock files: 22 not there yet (bulletin.lck...), and the other nodes' users (its group 200) cannot create "
        "them in the game directory /srv/flanbash: taking one ends with error 70 (permission denied) at step 220 (writing the hero "
        "bulletin",
        "FIX   call holds: 20 not there yet (CALL1.LCK...), and the other nodes' users (its group 200) cannot create them"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunSpoiled(c.spoil), 1) << out.str();
    // A fault line's start is enough for the list, as the number of lines is compared first; the
    // index in the loop below would otherwise run past the shorter list.
    const std::vector<std::string> fixes = Lines("FIX");
    ASSERT_EQ(fixes.size(), c.want.size()) << out.str();
    for (size_t i = 0; i < fixes.size(); ++i) EXPECT_TRUE(fixes[i].starts_with(c.want[i])) << fixes[i];
    // The ok line on the lock files must give way to the fault. Printed beside it, it would tell
    // the sysop that each lock can be written right after one was named that cannot.
    EXPECT_EQ(Lines("ok    lock files"), std::vector<std::string>{}) << out.str();
    EXPECT_EQ(Lines(kConfigNote).size(), SeveralNodes() ? 1u : 0u) << out.str();
  }
  // With several nodes: the lock file there is the group's to write, and
  // the group may create the others.
  EXPECT_EQ(RunSpoiled([&](FakeFiles&, FakeFileView& view) { shared(view, 02775); }), 0) << out.str();
  // The shared directory with mode 02775 and nothing else changed has no fault. This shows that
  // the faults above come from their cases and not from the sharing itself, and that files still
  // to be created are mentioned without being counted against the node.
  EXPECT_EQ(Lines("ok    lock files"),
            std::vector<std::string>{"ok    lock files: 1 there, each one this user can open and write, and its group "
                                     "too (the others are created in the game directory /srv/flanbash when first taken)"});
}

// The calls' holds CALL<n>.LCK: one held now is a call that runs, named as
// such and no fault; each call of a slot's player opens its hold for
// writing, so one this user or, with several nodes, its group cannot write
// ends those calls at the hold's step on any disk.
TEST_F(Check, ACallsHoldIsALiveCallAndIsCheckedLikeTheLockFiles) {
  const auto shared = [](FakeFileView& view, unsigned mode) { view.facts["."] = {FileKind::kDirectory, 0, mode, 0, 200}; };
  // The end that a refused hold leads to, kept in one place because several cases need it in the
  // middle of their line. The mend that follows it differs, as it depends on who owns the hold or
  // the directory.
  const std::string refused = "error 70 (permission denied) at step 216 (taking the hold CALL<n>.LCK that keeps a "
                              "player to one call at a time)";
  struct {
    const char* name;
    std::function<void(FakeFiles&, FakeFileView&)> spoil;
    std::vector<std::string> fixes;  // the FIX lines, as they begin
    std::vector<std::string> notes;  // the note lines, whole
  } cases[] = {
      {"a call of Lola's running now",
       [](FakeFiles& disk, FakeFileView&) {
         // CALL1.LCK is marked as held and gets a note with the time its call began. CALL2.LCK
         // also has a time in it but no holder: it was left by a call that is over, and no line
         // may be printed for it, which the comparison of the whole list of notes proves.
         disk.Put("CALL1.LCK", "06-15-2026 12:00:03");
         disk.busy_holds["CALL1.LCK"] = "06-15-2026 12:00:03";
         disk.Put("CALL2.LCK", "06-14-2026 09:00:00");
       },
       {},
       {"note  /srv/flanbash/CALL1.LCK: held by the call of Lola Meringue (slot A) that runs now, since 06-15-2026 "
        "12:00:03: a live call, no stuck lock (the hold ends with that call)"}},
      {"a live call of a slot nobody has on the roster",
       [](FakeFiles& disk, FakeFileView&) {
         // Number 9 is slot I, which is free in the sample roster, so the note has no name to give
         // and speaks of the slot's player. The hold's text is empty, so the note also leaves out
         // the "since" part.
         disk.Put("CALL9.LCK", "");
         disk.busy_holds["CALL9.LCK"] = "";
       },
       {},
       {"note  /srv/flanbash/CALL9.LCK: held by the call of slot I's player that runs now: a live call, no stuck lock "
        "(the hold ends with that call)"}},
      {"a hold this user can only read",
       [](FakeFiles& disk, FakeFileView& view) {
         // The number in the file's name is the slot's, so CALL2.LCK concerns Bert Custard in slot
         // B and nobody else. The line names him, since the other players' calls go on as usual.
         disk.Put("CALL2.LCK", "");
         view.unwritable.insert("CALL2.LCK");
       },
       {"FIX   /srv/flanbash/CALL2.LCK: this user can only read it: every call of Bert Custard (slot B) ends with " +
        refused + ". Mend: chmod u+rw /srv/flanbash/CALL2.LCK, or remove it while that player is not in a call"},
       {}},
      // A hold is opened for reading and writing at once.
      {"another user's hold this user can only write",
       [](FakeFiles& disk, FakeFileView& view) {
         disk.Put("CALL2.LCK", "");
         // Mode 0220 lets the group write and not read. Opening for both at once then fails, so
         // being able to write is not enough, and the mend asks for both rights with g+rw, where
         // the lock files' mends ask for g+w.
         view.facts["CALL2.LCK"] = {FileKind::kRegular, 0, 0220, 1001, 100};
         view.unreadable.insert("CALL2.LCK");
       },
       {"FIX   /srv/flanbash/CALL2.LCK: this user can only write it: every call of Bert Custard (slot B) ends with " +
        refused + ". Mend: it belongs to user 1001 (jane): as that user or as root, chmod g+rw /srv/flanbash/CALL2.LCK, "
        "or remove it"},
       {}},
      {"a hold root made, its group cannot write, with several nodes",
       [&](FakeFiles& disk, FakeFileView& view) {
         shared(view, 02775);
         disk.Put("CALL3.LCK", "");
         view.facts["CALL3.LCK"] = {FileKind::kRegular, 0, 0644, 0, 200};
         // The hold is in use while its mode is wrong, so one file gets both a fault and a note. A
         // running call does not excuse the mode: it will still shut out a later call from another
         // node's user.
         disk.busy_holds["CALL3.LCK"] = "06-15-2026 12:00:03";
       },
       {"FIX   /srv/flanbash/CALL3.LCK: its group cannot write it (mode 0644): a call of Gus Tart (slot C) from another "
        "node's user ends with " + refused + ". Mend: it belongs to user 0 (root): as root, chmod g+w "
        "/srv/flanbash/CALL3.LCK."},
       {"note  /srv/flanbash/CALL3.LCK: held by the call of Gus Tart (slot C) that runs now, since 06-15-2026 "
        "12:00:03: a live call, no stuck lock (the hold ends with that call)"}},
      {"a symbolic link",
       [](FakeFiles&, FakeFileView& view) { view.links["CALL1.LCK"] = "/elsewhere/CALL1.LCK"; },
       {"FIX   /srv/flanbash/CALL1.LCK: no plain file: every call of Lola Meringue (slot A) ends with error 54 (bad file "
        "mode) at step 216"},
       {}},
      {"holds to create in a game directory its group cannot write, with several nodes",
       [&](FakeFiles&, FakeFileView& view) { shared(view, 0755); },
       {"FIX   game directory /srv/flanbash: its group 200 (the other nodes' users) cannot write in it",
        "FIX   lock files: 22 not there yet",
        "FIX   call holds: 20 not there yet (CALL1.LCK...), and the other nodes' users (its group 200) cannot create "
        "them in the game directory /srv/flanbash: a call of a player whose slot has none ends with " + refused +
        ". Mend: it belongs to user 0 (root): as root, chmod g+ws /srv/flanbash."},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The exit status follows the faults alone. The notes about live calls leave it at 0, so a
    // script that runs the check is not alarmed by a caller who happens to be playing.
    EXPECT_EQ(RunSpoiled(c.spoil), c.fixes.empty() ? 0 : 1) << out.str();
    const std::vector<std::string> fixes = Lines("FIX");
    ASSERT_EQ(fixes.size(), c.fixes.size()) << out.str();
    for (size_t i = 0; i < fixes.size(); ++i) EXPECT_TRUE(fixes[i].starts_with(c.fixes[i])) << fixes[i];
    EXPECT_EQ(Lines("note  /srv/flanbash/CALL"), c.notes) << out.str();
    // These are the words of the mend for a lock that stays held. A hold lasts as long as its call
    // and would always look like one after five seconds, so the rule for locks must not be applied
    // to it: following that mend would end a player's game.
    EXPECT_EQ(out.str().find("stuck:"), std::string::npos) << out.str();
    EXPECT_EQ(Lines(kConfigNote).size(), SeveralNodes() ? 1u : 0u) << out.str();
    // Where nothing is at fault the holds get their one ok line, even while one of them is in use.
    if (c.fixes.empty()) {
      EXPECT_EQ(Lines("ok    call holds").size(), 1u) << out.str();
    }
  }
}

// players.id beside the roster, read by the door's own reader: none is all
// zeros, anything the door refuses is named with the step it fails at.
TEST_F(Check, PlayersIdIsReadAsTheDoorReadsIt) {
  // The numbers are chosen to show in the output: the game's 7 is quoted in the ok line, and a
  // slot that is not zero keeps the file from looking like a missing one, which reads as all
  // zeros.
  RosterIdentity identity;
  identity.game = 7;
  identity.slot[3] = 2;
  // The text begins with the game's number on a line of its own, "7" with CR LF, three bytes long.
  // The case with a fraction drops them by substr(3) and puts "7.5" there instead, leaving the
  // rest good; the short one keeps only the first 12 bytes, so that the reader runs out of input.
  const std::string good = FormatRosterIdentity(identity);
  struct {
    const char* name;
    std::function<void(FakeFiles&, FakeFileView&)> spoil;
    std::string want;  // the players.id line as it begins
    std::string words;  // what it must say
  } cases[] = {
      {"none", [](FakeFiles&, FakeFileView&) {},
       "ok    /srv/flanbash/players.id: none: the door reads the game's and the slots' numbers as zeros", ""},
      {"a good one", [&](FakeFiles& disk, FakeFileView&) { disk.Put("players.id", good); },
       "ok    /srv/flanbash/players.id: the game's number 7 and the slots' numbers, read as the door reads them", ""},
      {"a short one", [&](FakeFiles& disk, FakeFileView&) { disk.Put("players.id", good.substr(0, 12)); },
       "FIX   /srv/flanbash/players.id: calls end with error 62 (input past end of file) at step 254",
       "Mend: remove it while no call is on (a missing one reads as zeros)."},
      {"a fraction in it", [&](FakeFiles& disk, FakeFileView&) { disk.Put("players.id", "7.5\r\n" + good.substr(3)); },
       "FIX   /srv/flanbash/players.id: calls end with error 13 (bad data) at step 254", "Mend: remove it while no call is on"},
      {"a symbolic link", [](FakeFiles&, FakeFileView& view) { view.links["players.id"] = "/elsewhere/players.id"; },
       "FIX   /srv/flanbash/players.id: a symbolic link: the door refuses it: calls end with error 54 (bad file mode) at step 253",
       "Mend: put the file itself"},
      {"a FIFO", [](FakeFiles&, FakeFileView& view) { view.facts["players.id"] = {FileKind::kOther, 0, 0600, 0, 100}; },
       "FIX   /srv/flanbash/players.id: a FIFO, device or socket: the door refuses it: calls end with error 54 (bad file mode) at "
       "step 253",
       "Mend: remove it"},
      {"one this user cannot read",
       [&](FakeFiles& disk, FakeFileView& view) {
         // The contents are good, so the missing right to read is the one thing wrong. It is met
         // at step 253, where the file is opened, while bad contents are met at step 254.
         disk.Put("players.id", good);
         view.unreadable.insert("players.id");
       },
       "FIX   /srv/flanbash/players.id: this user cannot read it: calls end with error 70 (permission denied) at step 253", ""},
      {"a rewrite left half-done",
       [&](FakeFiles& disk, FakeFileView&) {
         disk.Put("players.id", good);
         // The good players.id stays beside the leftover. The fault has to name the temporary file
         // alone, since its "7" is a piece of an unfinished rewrite and not what the door reads.
         disk.Put("players.id.tmpq8zk2m0xwa7c", "7\r\n");
       },
       "FIX   /srv/flanbash/players.id.tmpq8zk2m0xwa7c: left half-written by a program killed while it rewrote players.id",
       "Mend: remove it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool fault = c.want.starts_with("FIX");
    EXPECT_EQ(RunSpoiled(c.spoil), fault ? 1 : 0) << out.str();
    const std::vector<std::string> lines = Lines(c.want.substr(0, c.want.find(':')));
    ASSERT_EQ(lines.size(), 1u) << out.str();
    EXPECT_TRUE(lines[0].starts_with(c.want)) << lines[0];
    EXPECT_NE(lines[0].find(c.words), std::string::npos) << lines[0];
    // For a case that wants an ok line this shows that nothing else on the node was found at
    // fault; for a FIX case, that the one fault is the one just compared.
    EXPECT_EQ(Lines("FIX").size(), fault ? 1u : 0u) << out.str();
  }
}

// A check run while callers save must not cry wolf: a lock held for a
// moment, or a temporary file a live save is writing, is a note; only what
// a second look five seconds later still finds, with no lock held, is a
// fault. Nothing to look at twice costs no wait.
TEST_F(Check, ASaveUnderWayIsANoteAndOnlyWhatASecondLookStillFindsIsAFault) {
  // The part before ".tmp" tells which file was being rewritten, and with it which lock the writer
  // would hold: players.lck for players.txt, FLAN3.LCK for FLAN3.HST. The check uses that lock to
  // tell a live save from a dead one.
  const std::string temp = "players.txt.tmp4kq9zz01ab2c";
  struct {
    const char* name;
    std::function<void(FakeFiles&, FakeFileView&)> spoil;
    std::string line;  // the line of the lock or the file, as it begins
    // How many seconds the check should have waited in all: 5 when something needed a second look,
    // 0 when the first look settled it.
    double paused;
  } cases[] = {
      {"a lock released before the second look",
       [](FakeFiles&, FakeFileView& view) {
         view.held["players.lck"] = {4711, "flanbash"};
         // Runs during the wait, so the lock is held at the first look and free at the second. The
         // reference to the view stays good, as the view belongs to the fixture and outlives the
         // run.
         view.meanwhile = [&view] { view.held.clear(); };
       },
       "note  /srv/flanbash/players.lck: held by process 4711 (flanbash) at the first look and no more 5 seconds later",
       5},
      {"a lock another save holds at the second look",
       [](FakeFiles&, FakeFileView& view) {
         view.held["players.lck"] = {4711, "flanbash"};
         // The lock is held both times, but by process 4711 first and by 4712 later, so saves are
         // following one another and none is stuck. The holders have to be compared: looking only
         // at whether the lock is held would report a busy board as a fault.
         view.meanwhile = [&view] { view.held["players.lck"] = {4712, "flanbash"}; };
       },
       "note  /srv/flanbash/players.lck: held by process 4711 (flanbash) at the first look", 5},
      {"a temporary file whose lock is held",
       [&](FakeFiles& disk, FakeFileView& view) {
         disk.Put(temp, "\"Lo");
         view.held["players.lck"] = {4711, "flanbash"};
         // Once the lock was seen held, the temporary file counts as a live save's. That the lock
         // is free at the second look does not turn it into a leftover.
         view.meanwhile = [&view] { view.held.clear(); };
       },
       "note  /srv/flanbash/" + temp + ": a save is writing players.txt now (its lock players.lck is held)", 5},
      {"a temporary file a moment old",
       [&](FakeFiles& disk, FakeFileView& view) {
         disk.Put(temp, "\"Lo");
         // At 2 seconds old, and with no lock held, the file's age alone marks it as being
         // written. Nothing is left to look at again, so the check does not wait.
         view.modified[temp] = view.now - 2;
       },
       "note  /srv/flanbash/" + temp + ": a save is writing players.txt now (the file is 2 seconds old)", 0},
      {"an old temporary file gone at the second look",
       [&](FakeFiles& disk, FakeFileView& view) {
         disk.Put("FLAN3.HST.tmpq8zk2m0xwa7c", "x");
         // The file is made to vanish through the view and not by erasing it from the disk:
         // RunSpoiled compares the disk before and after the run and would take the missing file
         // for the check's doing.
         view.meanwhile = [&view] { view.facts["FLAN3.HST.tmpq8zk2m0xwa7c"] = {FileKind::kMissing}; };
       },
       "note  /srv/flanbash/FLAN3.HST.tmpq8zk2m0xwa7c: gone 5 seconds later: a save was writing FLAN3.HST", 5},
      {"an old temporary file whose lock is taken before the second look",
       [&](FakeFiles& disk, FakeFileView& view) {
         disk.Put("FLAN3.HST.tmpq8zk2m0xwa7c", "x");
         // The lock is free at the first look and held at the second, which is enough for a note.
         // A save may well start, or come to its lock, while the check is waiting.
         view.meanwhile = [&view] { view.held["FLAN3.LCK"] = {4713, "flanbash"}; };
       },
       "note  /srv/flanbash/FLAN3.HST.tmpq8zk2m0xwa7c: a save is writing FLAN3.HST now (its lock FLAN3.LCK is held 5 "
       "seconds later)",
       5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The meanwhile action is set by the spoil, after RunSpoiled's reset.
    EXPECT_EQ(RunSpoiled(c.spoil), 0) << out.str();
    EXPECT_TRUE(Lines("FIX").empty()) << out.str();
    // The whole beginning of the expected line serves as the mark here, so finding it once is the
    // comparison itself.
    const std::vector<std::string> notes = Lines(c.line);
    EXPECT_EQ(notes.size(), 1u) << out.str();
    EXPECT_EQ(view.paused, c.paused);
  }
  // Still there five seconds later with its lock free: a fault.
  EXPECT_EQ(RunSpoiled([&](FakeFiles& disk, FakeFileView&) { disk.Put(temp, "\"Lo"); }), 1);
  EXPECT_EQ(Lines("FIX"), std::vector<std::string>{
                              "FIX   /srv/flanbash/" + temp + ": left half-written by a program killed while it rewrote "
                              "players.txt (still there 5 seconds later, with its lock players.lck free). Mend: remove "
                              "it if it is still there in a minute (the next rewrite of players.txt removes it too)."})
      << out.str();
  // One wait serves the run. RunSpoiled put the count back to 0 before it, so this is the time of
  // this run alone.
  EXPECT_EQ(view.paused, 5);
  EXPECT_EQ(RunSpoiled([](FakeFiles&, FakeFileView&) {}), 0);
  EXPECT_EQ(view.paused, 0);
}

// A full file system fails every save, and flan.err cannot take the
// failure: the room left in the game and bulletin directories is checked
// (a bulletin directory on the game's file system once).
TEST_F(Check, TheRoomLeftOnTheGameAndBulletinFileSystemsIsChecked) {
  // A FreeRoom holds the bytes free, the new files that still fit and a number for the file
  // system. 900 * mib is 943718400 bytes and is printed as 900 MiB. A file count of -1 leaves the
  // count out of the line and is not taken as too few.
  const long long mib = 1LL << 20;
  struct {
    const char* name;
    std::map<std::string, FreeRoom> room;
    // A directory falls short when either figure does, measured against the 8 MiB and 100 files
    // the message names: 3 MiB with 50000 files is a fault, and so is 900 MiB with 12 files.
    std::vector<std::string> fixes;  // as they begin
    // In the last case both directories carry file system number 1, so one line, the game
    // directory's, speaks for both. With different numbers, as in the first case, each directory
    // has its own line.
    std::vector<std::string> oks;    // the room lines that hold, whole
  } cases[] = {
      {"room in both", {{".", {900 * mib, 50'000, 1}}, {"/bbs/text", {20 * mib, -1, 2}}},
       {},
       {"ok    game directory /srv/flanbash: 900 MiB and 50000 new files free on its file system",
        "ok    bulletin directory /bbs/text: 20 MiB free on its file system"}},
      {"a full game directory", {{".", {3 * mib, 50'000, 1}}},
       {"FIX   game directory /srv/flanbash: only 3 MiB and 50000 new files free on its file system (a game wants 8 MiB "
        "and 100 files): once it is full every call ends at its save with error 61 (disk full), and flan.err cannot "
        "take the failure. Mend: make room on that file system (df -h /srv/flanbash and df -i /srv/flanbash show it)."},
       {}},
      {"no new files left", {{".", {900 * mib, 12, 1}}},
       {"FIX   game directory /srv/flanbash: only 900 MiB and 12 new files free"}, {}},
      {"a full bulletin file system", {{"/bbs/text", {0, 10, 2}}},
       {"FIX   bulletin directory /bbs/text: only 0 MiB and 10 new files free on its file system"}, {}},
      {"the bulletin on the game's file system", {{".", {900 * mib, -1, 1}}, {"/bbs/text", {900 * mib, -1, 1}}},
       {},
       {"ok    game directory /srv/flanbash: 900 MiB free on its file system"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunSpoiled([&](FakeFiles&, FakeFileView& view) { view.room = c.room; }), c.fixes.empty() ? 0 : 1)
        << out.str();
    const std::vector<std::string> fixes = Lines("FIX");
    ASSERT_EQ(fixes.size(), c.fixes.size()) << out.str();
    for (size_t i = 0; i < fixes.size(); ++i) EXPECT_TRUE(fixes[i].starts_with(c.fixes[i])) << fixes[i];
    std::vector<std::string> oks;
    for (const std::string& line : Lines("ok    "))
      if (line.find(" free on its file system") != std::string::npos) oks.push_back(line);
    // An empty list means that the ok lines are not looked at, not that there must be none. With
    // the game directory full, for instance, the case says nothing about the bulletin directory.
    if (!c.oks.empty()) {
      EXPECT_EQ(oks, c.oks) << out.str();
    }
  }
}

// With several nodes the game directory must give its group to what is
// made in it, which is looked at before a file of the wrong group exists;
// a mend names the game's group and never asks a user to join root's
// group or another user's own.
TEST_F(Check, ASharedGameDirectoryNeedsItsSetGroupIdBitAndMendsNameTheGamesGroup) {
  // Sets up a game directory of root's, shared by group 200, flanbash. The members are pairs of
  // user and group: 1000, the user the check runs as, and 1001, jane, both belong to the shared
  // group. Group 100, bbs, is the first user's own. A case changes single facts after calling
  // this, so that its own values stand.
  auto shared = [](FakeFileView& view, unsigned mode) {
    view.facts["."] = {FileKind::kDirectory, 0, mode, 0, 200};
    view.group_names = {{0, "root"}, {100, "bbs"}, {200, "flanbash"}, {1001, "jane"}};
    view.members.insert({1000, 200});
    view.members.insert({1001, 200});
  };
  struct {
    const char* name;
    std::function<void(FakeFiles&, FakeFileView&)> spoil;
    // Compared from the first word to the last, because the mend is the point of this test: a
    // command with the wrong group in it would be followed by a sysop working as root.
    std::string want;  // the one FIX line, whole
  } cases[] = {
      {"no set-group-ID bit",
       [&](FakeFiles&, FakeFileView& view) { shared(view, 0775); },
       "FIX   game directory /srv/flanbash: shared by its group flanbash, but without the set-group-ID bit (mode 0775): a "
       "file a node's door or flaninst creates there gets that user's own group, which the other nodes' users cannot "
       "write, and their calls end with error 70 (permission denied). Mend: it belongs to user 0 (root): as root, chmod "
       "g+ws /srv/flanbash."},
      {"a game directory of root's group",
       [&](FakeFiles&, FakeFileView& view) {
         shared(view, 0755);
         // The directory now belongs to root's own group. Giving that group the right to write
         // would mean taking the nodes' users into it, so the mend hands the directory to flanbash
         // first and only then sets g+ws.
         view.facts["."].group = 0;
       },
       "FIX   game directory /srv/flanbash: its group root (the other nodes' users) cannot write in it (mode 0755): their "
       "saves end with error 70 (permission denied). Mend: it belongs to user 0 (root): as root, chgrp flanbash "
       "/srv/flanbash && chmod g+ws /srv/flanbash."},
      {"a history file of another node user's own group",
       [&](FakeFiles& disk, FakeFileView& view) {
         shared(view, 02775);
         // The mode 0664 is as it should be; the group 1001, which is jane's own, is what keeps
         // the other nodes out. The mend is therefore chgrp alone, without a chmod.
         view.facts["FLAN3.HST"] = {FileKind::kRegular, static_cast<long long>(disk.files["FLAN3.HST"].size()), 0664, 1001, 1001};
       },
       "FIX   /srv/flanbash/FLAN3.HST: it belongs to the group jane, not the game's group flanbash: the other nodes' "
       "calls that write it end with error 70 (permission denied). Mend: it belongs to user 1001 (jane): as that user "
       "or as root, chgrp flanbash /srv/flanbash/FLAN3.HST."},
      {"root's history file this user cannot write",
       [&](FakeFiles& disk, FakeFileView& view) {
         shared(view, 02775);
         // Both the group, root's, and the mode 0644 are wrong, so one of the two commands would
         // not be enough. chgrp comes before chmod, so that the right to write is never given to
         // the old group.
         view.facts["FLAN3.HST"] = {FileKind::kRegular, static_cast<long long>(disk.files["FLAN3.HST"].size()), 0644, 0, 0};
         view.unwritable.insert("FLAN3.HST");
       },
       "FIX   /srv/flanbash/FLAN3.HST: this user cannot write it: calls that add to it end with error 70 (permission "
       "denied). Mend: it belongs to user 0 (root): as root, chgrp flanbash /srv/flanbash/FLAN3.HST && chmod g+w "
       "/srv/flanbash/FLAN3.HST."},
      {"a user not in the game's group",
       [&](FakeFiles& disk, FakeFileView& view) {
         shared(view, 02775);
         // Taken out again after shared() has put it in. Group write alone would not help a user
         // who is not in the group, so the mend has two parts, the chmod and joining flanbash.
         // Joining can be advised here because the file is already in the game's group.
         view.members.erase({1000, 200});
         view.facts["FLAN3.HST"] = {FileKind::kRegular, static_cast<long long>(disk.files["FLAN3.HST"].size()), 0644, 0, 200};
         view.unwritable.insert("FLAN3.HST");
       },
       "FIX   /srv/flanbash/FLAN3.HST: this user cannot write it: calls that add to it end with error 70 (permission "
       "denied). Mend: it belongs to user 0 (root): as root, chmod g+w /srv/flanbash/FLAN3.HST, and add this user to "
       "the group flanbash (as root, adduser bbs flanbash; the shared group of docs/sysop-setup.md)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunSpoiled(c.spoil), 1) << out.str();
    // (Where the directory's group cannot create them, the lock files
    // and holds to come are named after it.)
    ASSERT_FALSE(Lines("FIX").empty()) << out.str();
    EXPECT_EQ(Lines("FIX").front(), c.want) << out.str();
  }
  // The shared directory with nothing spoiled has no fault, which shows that the cases' own
  // changes cause the lines above.
  EXPECT_EQ(RunSpoiled([&](FakeFiles&, FakeFileView& view) { shared(view, 02775); }), 0) << out.str();
}

// A bad item of flan.cfg is named with its text, and every other setting,
// the drop file and the game files are still checked.
TEST_F(Check, ABadItemOfTheConfigurationIsNamedAndTheRestStillChecked) {
  struct {
    const char* name;
    // What follows the ninth line of flan.cfg, that is items 10 to 12. They may stand on a line
    // each or be parted by commas on one line, and the tests use both forms.
    std::string items;
    // The kind of damage decides the error: text that is no number, as "abc" or "4x", is error 13,
    // while an item that is not there is error 62. In the second case items 11 and 12 are good and
    // must not be named along with item 10.
    std::vector<std::string> fixes;
  } cases[] = {
      {"item 11 no number", "4\r\nabc\r\nNO\r\n",
       {"FIX   item 11, Minimum players (1-20): \"abc\": calls end with error 13 (bad data) at step 102 (items 10 to 12 "
        "of flan.cfg). Mend: flaninst --min-players VALUE."}},
      {"items 10 and 12 on one line, 10 bad", "4x,2,NO\r\n",
       {"FIX   item 10, Throw range: \"4x\": calls end with error 13 (bad data) at step 102"}},
      {"item 12 missing", "4\r\n2\r\n",
       {"FIX   item 12, Port rate (NO = the caller's rate): \"\": calls end with error 62 (input past end of file) at "
        "step 102"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunSpoiled([&](FakeFiles& disk, FakeFileView&) {
                // The first nine lines stay good, so the drop-file and bulletin directories can
                // still be read from them. The checks listed at the end of the loop depend on
                // that.
                disk.Put("flan.cfg", FirstLines(Config("/bbs/node1", "/bbs/text", "4"), 9) + c.items);
              }),
              1);
    const std::vector<std::string> fixes = Lines("FIX");
    ASSERT_EQ(fixes.size(), c.fixes.size()) << out.str();
    for (size_t i = 0; i < fixes.size(); ++i) EXPECT_TRUE(fixes[i].starts_with(c.fixes[i])) << fixes[i];
    // One line from each later part of the check: the settings, the drop file, the roster and the
    // bulletin directory. Each has to be there once, which shows that a bad item does not stop the
    // run before them.
    for (const char* checked : {"ok    line 2, Drop-file directory: \"/bbs/node1\"", "ok    drop file /bbs/node1/DOOR32.SYS",
                                "ok    /srv/flanbash/players.txt", "ok    bulletin directory /bbs/text: writable"})
      EXPECT_EQ(Lines(checked).size(), 1u) << checked << "\n" << out.str();
  }
}

// The settings file beside flan.cfg: read as the door reads it, each line
// the door ignores named, the drop file read with it; in a group-shared
// game directory, one a node's user could change is named.
TEST_F(Check, TheSettingsFileIsReadAsTheDoorReadsItAndKeptTheSysops) {
  const std::string door_sys = [] {
    std::string text;
    for (int n = 1; n <= 36; ++n) text += (n == 1 ? "COM1:" : n == 10 ? "PAT REAL" : n == 19 ? "30" : n == 36 ? "Pie Face" : "") + std::string("\r\n");
    return text;
  }();
  // A game directory shared by group 200, of which jane, user 1001, is a member. She stands for a
  // node's user who could change how the other nodes' calls go.
  auto shared = [](FakeFileView& view) {
    view.facts["."] = {FileKind::kDirectory, 0, 02775, 0, 200};
    view.group_names = {{200, "flanbash"}};
    view.members.insert({1001, 200});
  };
  struct {
    const char* name;
    std::function<void(FakeFiles&, FakeFileView&)> spoil;
    // All lines that mention the settings file are compared, whatever their verdict, so a case
    // must list a note as well as the ok line before it. A FIX line goes first, since the loop
    // takes the expected exit status from the first entry.
    std::vector<std::string> lines;  // the settings file's lines and the drop file's, as they begin
  } cases[] = {
      {"none", [](FakeFiles&, FakeFileView&) {},
       {"ok    /srv/flanbash/flanbash.conf: none: every setting keeps its usual value, doorsys-handle no (DOOR.SYS's "
        "name from line 10, the real name)"}},
      {"the handle of DOOR.SYS",
       [&](FakeFiles& disk, FakeFileView&) {
         // DOOR32.SYS has to go, so that DOOR.SYS is the one drop file there and the setting has
         // something to act on.
         disk.files.erase("/bbs/node1/DOOR32.SYS");
         disk.Put("/bbs/node1/DOOR.SYS", door_sys);
         disk.Put("flanbash.conf", "doorsys-handle = yes\n");
       },
       {"ok    /srv/flanbash/flanbash.conf: read as the door reads it: doorsys-handle yes (DOOR.SYS's name from line "
        "36, the handle)"}},
      {"a line the door ignores", [](FakeFiles& disk, FakeFileView&) { disk.Put("flanbash.conf", "# x\ndoorsys_handle = yes\n"); },
       {"FIX   /srv/flanbash/flanbash.conf line 2: \"doorsys_handle = yes\": no setting has the key \"doorsys_handle\": "
        "the door goes on as if the line were not there. Mend: write it as doorsys-handle = yes (or no)"}},
      {"one the door cannot read",
       [](FakeFiles& disk, FakeFileView&) {
         disk.Put("flanbash.conf", "doorsys-handle = yes\n");
         // The text is good, but reading it fails with EACCES, which the door's own numbering
         // calls error 70. Calls end on a settings file that cannot be read, unlike on a line in
         // it that is not understood, which the door passes over.
         disk.fail_read["flanbash.conf"] = EACCES;
       },
       {"FIX   /srv/flanbash/flanbash.conf: calls end with error 70 (permission denied) at step 131"}},
      {"its group may write it, and a node's user owns it",
       [&](FakeFiles& disk, FakeFileView& view) {
         shared(view);
         disk.Put("flanbash.conf", "doorsys-handle = no\n");
         // The owner, jane, and the mode 0664 are each a way for others to change the file, and
         // the one note names both. It stays a note, with exit status 0, because the door reads
         // the file all the same. The size 20 is the length of the text put above.
         view.facts["flanbash.conf"] = {FileKind::kRegular, 20, 0664, 1001, 200};
       },
       {"ok    /srv/flanbash/flanbash.conf: read as the door reads it",
        "note  /srv/flanbash/flanbash.conf: it belongs to user 1001 (jane), and /srv/flanbash/flanbash.conf's group may "
        "write it (mode 0664): that user, or any member of the group, can change how every node's call reads its drop "
        "file. Mend: as root, chown root /srv/flanbash/flanbash.conf && chmod go-w /srv/flanbash/flanbash.conf"}},
      {"root's, written by its owner alone",
       [&](FakeFiles& disk, FakeFileView& view) {
         shared(view);
         disk.Put("flanbash.conf", "doorsys-handle = no\n");
         // The group is still 200, but root owns the file and 0644 leaves writing to the owner, so
         // the ok line stands alone.
         view.facts["flanbash.conf"] = {FileKind::kRegular, 20, 0644, 0, 200};
       },
       {"ok    /srv/flanbash/flanbash.conf: read as the door reads it"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool fault = c.lines.front().starts_with("FIX");
    EXPECT_EQ(RunSpoiled(c.spoil), fault ? 1 : 0) << out.str();
    std::vector<std::string> got;
    std::istringstream text(out.str());
    for (std::string line; std::getline(text, line);)
      if (line.find("flanbash.conf") != std::string::npos) got.push_back(line);
    ASSERT_EQ(got.size(), c.lines.size()) << out.str();
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_TRUE(got[i].starts_with(c.lines[i])) << got[i];
    EXPECT_EQ(Lines("FIX").size(), fault ? 1u : 0u) << out.str();
  }
  // The drop file is read as the door reads it with the file.
  EXPECT_EQ(RunSpoiled(cases[1].spoil), 0) << out.str();
  EXPECT_EQ(Lines("ok    drop file /bbs/node1/DOOR.SYS: caller \"Pie Face\"").size(), 1u) << out.str();
}

// The port's hashes are its user's alone: one its group may read is named,
// with chmod as a mend only once every name of it is listed as the port's;
// one this user cannot read is as it should be; a clash between the port
// and the board is named for root.
TEST_F(Check, ThePortsFilesAreItsUsersAloneAndClashesAreNamed) {
  // One caller in the port's list, so the single row for Ann Able in vouchers.txt below is enough
  // to have all the names listed.
  const std::string hashes = "\"Ann Able\",\"$h\"\r\n";
  const SpoiledCase cases[] = {
      {"private",
       [&](FakeFiles& disk, FakeFileView& view) {
         disk.Put("passwords.txt", hashes);
         view.facts["passwords.txt"] = {FileKind::kRegular, 20, 0600, 1000, 100};
       },
       "ok    /srv/flanbash/passwords.txt: readable by its owner alone", ""},
      {"left 0660 by an older door, its names not yet listed",
       [&](FakeFiles& disk, FakeFileView& view) {
         disk.Put("passwords.txt", hashes);
         // The names are not in vouchers.txt yet, so the mend leaves the change to the port's next
         // login and offers no chmod. The next case adds them and then gets the command.
         view.facts["passwords.txt"] = {FileKind::kRegular, 20, 0660, 1000, 100};
       },
       "FIX   /srv/flanbash/passwords.txt: its group or others may read it: a member of the group can copy what it holds",
       "Mend: the port's next login makes it its user's alone (0600)."},
      {"left 0660, its names listed",
       [&](FakeFiles& disk, FakeFileView& view) {
         disk.Put("passwords.txt", hashes);
         disk.Put("vouchers.txt", "\"Ann Able\",\"PORT\"\r\n");
         view.facts["passwords.txt"] = {FileKind::kRegular, 20, 0660, 1000, 100};
       },
       "FIX   /srv/flanbash/passwords.txt: its group or others may read it", "or now, as root: chmod 600 passwords.txt."},
      {"the port user's, as a member sees it",
       [&](FakeFiles& disk, FakeFileView& view) {
         // The file is empty and that does not matter: this user cannot look into it. For one of
         // the port's private files that is the wanted state, so it is a note, where the same on
         // players.id or kolor.txt is a fault.
         disk.Put("logins.txt", "");
         view.unreadable.insert("logins.txt");
       },
       "note  /srv/flanbash/logins.txt: this user cannot read it: it is the port's user's alone", ""},
      {"the ssh callers' keys, private",
       [&](FakeFiles& disk, FakeFileView& view) {
         disk.Put("ssh_keys.txt", "\"Ann Able\",\"SHA256:a\"\r\n");
         view.facts["ssh_keys.txt"] = {FileKind::kRegular, 20, 0600, 1000, 100};
       },
       "ok    /srv/flanbash/ssh_keys.txt: readable by its owner alone", ""},
      {"the keys, writable by the group",
       [&](FakeFiles& disk, FakeFileView& view) {
         disk.Put("ssh_keys.txt", "\"Ann Able\",\"SHA256:a\"\r\n");
         // For the keys, the right to write weighs as much as the right to read: someone who can
         // add a key could come in as another caller. The line says that no key in such a file is
         // accepted, and chmod is offered without asking for the names to be listed.
         view.facts["ssh_keys.txt"] = {FileKind::kRegular, 20, 0660, 1000, 100};
       },
       "FIX   /srv/flanbash/ssh_keys.txt: its group or others may read or write it: no key in it lets a caller in",
       "or now, as root: chmod 600 ssh_keys.txt."},
      {"a clash",
       [](FakeFiles& disk, FakeFileView&) { disk.Put("vouchers.txt", "\"Cy Crumb\",\"PORT\",\"BBS\"\r\n"); },
       "note  /srv/flanbash/vouchers.txt: a caller of the BBS as \"Cy Crumb\" was sent back: the name is the PORT's",
       "flaninst --remove-port-name"},
  };
  // ExpectSpoiled looks at the last line on the named file and does not count faults elsewhere,
  // which suits files that are judged together with others.
  for (const auto& c : cases) ExpectSpoiled(c);
}

// The boards' files: the list the rlogin calls read through the group, by
// the door's own reader; the secrets' hashes private, as the port's are;
// the names boards' callers chose, read. No boards: no line.
TEST_F(Check, TheBoardsFilesAreReadableByTheGroupAndTheirHashesPrivate) {
  const std::string boards = "\"CRUMB\",\"Crumb Castle\",\"127.0.0.1\",60,0\r\n";
  const SpoiledCase cases[] = {
      {"a board", [&](FakeFiles& disk, FakeFileView&) { disk.Put("boards.txt", boards); },
       "ok    /srv/flanbash/boards.txt: 1 board, read as the door reads them", ""},
      {"the list its group cannot read",
       [&](FakeFiles& disk, FakeFileView& view) {
         // The list holds no secret and calls have to read it through the group, so 0600 is a
         // fault here and the mend opens the file to 644. For board_keys.txt the same mode is the
         // right one.
         disk.Put("boards.txt", boards);
         view.facts["boards.txt"] = {FileKind::kRegular, 40, 0600, 0, 100};
       },
       "FIX   /srv/flanbash/boards.txt: its group cannot read it (mode 0600)", "chmod 644 /srv/flanbash/boards.txt"},
      {"the list the group may change",
       [&](FakeFiles& disk, FakeFileView& view) {
         disk.Put("boards.txt", boards);
         // The directory goes to group 200 as well, so the list is in the game's own group and the
         // group's right to write is all there is to remark on. The door still reads the list, so
         // this is a note.
         view.facts["."] = {FileKind::kDirectory, 0, 02775, 0, 200};
         view.facts["boards.txt"] = {FileKind::kRegular, 40, 0664, 0, 200};
       },
       "note  /srv/flanbash/boards.txt: its group may write it (mode 0664): that user, or any member of the group, can "
       "change which addresses a board calls from",
       "chmod go-w /srv/flanbash/boards.txt"},
      {"the list this user cannot read",
       [&](FakeFiles& disk, FakeFileView& view) {
         disk.Put("boards.txt", boards);
         // The rest of the node is whole, and calls that do not come from a board are not touched
         // by this; the line says so by naming the boards' calls.
         view.unreadable.insert("boards.txt");
       },
       "FIX   /srv/flanbash/boards.txt: this user cannot read it: every board's call ends with error 70", ""},
      {"a row cut short", [](FakeFiles& disk, FakeFileView&) { disk.Put("boards.txt", "\"CRUMB\",\"Crumb\r\n"); },
       "FIX   /srv/flanbash/boards.txt: every board's call ends with error 62", "flaninst"},
      {"private hashes",
       [](FakeFiles& disk, FakeFileView& view) {
         disk.Put("board_keys.txt", "\"CRUMB\",\"ab\"\r\n");
         // Mode 0600 and owner 1000 are the wanted state. The next case sets no facts and so keeps
         // the fake's usual 0664, which lets the group read the hashes.
         view.facts["board_keys.txt"] = {FileKind::kRegular, 20, 0600, 1000, 100};
       },
       "ok    /srv/flanbash/board_keys.txt: readable by its owner alone", ""},
      {"hashes the group may read",
       [](FakeFiles& disk, FakeFileView&) { disk.Put("board_keys.txt", "\"CRUMB\",\"ab\"\r\n"); },
       "FIX   /srv/flanbash/board_keys.txt: its group or others may read it: a member of the group can copy what it holds",
       "chmod 600 /srv/flanbash/board_keys.txt"},
      {"the port user's hashes, as a member sees them",
       [](FakeFiles& disk, FakeFileView& view) {
         disk.Put("board_keys.txt", "");
         // As with logins.txt among the port's files, a member who cannot read the hashes sees a
         // note and not a fault.
         view.unreadable.insert("board_keys.txt");
       },
       "note  /srv/flanbash/board_keys.txt: this user cannot read it: it is the port's user's alone", ""},
      {"the chosen names",
       [](FakeFiles& disk, FakeFileView&) { disk.Put("board_names.txt", "\"[CRUMB]Ann Able\",\"Ann B\"\r\n"); },
       "ok    /srv/flanbash/board_names.txt: 1 name boards' callers chose", ""},
      {"the last calls",
       [](FakeFiles& disk, FakeFileView&) { disk.Put("board_last.txt", "\"CRUMB\",\"01-04-2027 13:05:00\"\r\n"); },
       "ok    /srv/flanbash/board_last.txt: the last calls of 1 board, read as the door reads them", ""},
      {"last calls the group cannot read",
       [](FakeFiles& disk, FakeFileView& view) {
         disk.Put("board_last.txt", "");
         // An empty list of last calls is good in itself; the mode alone is at fault. The mend
         // adds only g+r, since the file has to be read by the group and is not one to keep
         // private.
         view.facts["board_last.txt"] = {FileKind::kRegular, 0, 0600, 1000, 100};
       },
       "FIX   /srv/flanbash/board_last.txt: its group cannot read it (mode 0600)", "chmod g+r /srv/flanbash/board_last.txt"},
      {"a last call cut short", [](FakeFiles& disk, FakeFileView&) { disk.Put("board_last.txt", "\"CRUMB\"\r\n"); },
       "FIX   /srv/flanbash/board_last.txt: every board's call ends with error 62", "remove it"},
      {"a chosen name cut short",
       [](FakeFiles& disk, FakeFileView&) { disk.Put("board_names.txt", "\"[CRUMB]Ann Able\"\r\n"); },
       "FIX   /srv/flanbash/board_names.txt: a board's call ends with error 62", ""},
  };
  for (const auto& c : cases) ExpectSpoiled(c);
  EXPECT_EQ(RunSpoiled([](FakeFiles&, FakeFileView&) {}), 0) << out.str();
  // The start of the path covers boards.txt, board_keys.txt, board_names.txt and board_last.txt at
  // once: a node without boards must not be told about files it does not need.
  EXPECT_EQ(out.str().find("/srv/flanbash/board"), std::string::npos) << out.str();
}

// Covers two rules about the arguments. --check refuses other options beside it, with exit status
// 2, except --config, which names the file to read. That file is then looked for as the door does
// it, and the steps below follow each other: each run depends on the files the one before left.
TEST_F(Check, GoesAloneAndReadsTheConfigurationTheDoorWouldBeNamed) {
  EXPECT_EQ(Run({"--check", "--show"}), 2);
  EXPECT_EQ(Run({"--check", "--range", "4"}), 2);
  // The door takes the file of the name as written, else one in another
  // case, and so does the check.
  env.disk().Put("NODE2.CFG", env.disk().Get("flan.cfg"));
  // With flan.cfg gone, a check that fell back to it would fail instead of passing by luck. Only
  // NODE2.CFG is left, so asking for node2.cfg has to find it by its name in another case.
  env.disk().files.erase("flan.cfg");
  EXPECT_EQ(Run({"--check", "--config", "node2.cfg"}), 0) << out.str();
  // Both spellings now exist. The run fails on the short file, which shows that the name as
  // written wins over the one in another case.
  env.disk().Put("node2.cfg", "too short\r\n");
  EXPECT_EQ(Run({"--check", "--config", "node2.cfg"}), 1) << out.str();
  EXPECT_NE(out.str().find("FIX   /srv/flanbash/node2.cfg: calls end with error 62"), std::string::npos) << out.str();
  // Without --config the name is flan.cfg, which was erased above, and NODE2.CFG is not taken in
  // its place.
  EXPECT_EQ(Run({"--check"}), 1);
  EXPECT_NE(out.str().find("FIX   /srv/flanbash/flan.cfg: the door cannot open it"), std::string::npos) << out.str();
}

// What every node's call trusts no other user to have changed: flan.cfg
// (its lines 4 and 5 say where each call writes the hero bulletin) is a
// note while the door goes on reading it; a bulletin's place a call
// refuses is a fault, with why.
TEST_F(Check, WhatOtherUsersMayChangeOfTheSettingsAndTheBulletinsPlaceIsNamed) {
  // Shares the game directory through group 200 and sets flan.cfg's owner and mode, the two things
  // the cases differ in. The size follows the contents on the disk.
  const auto shared = [](FakeFiles& disk, FakeFileView& view, unsigned owner, unsigned mode) {
    view.facts["."] = {FileKind::kDirectory, 0, 02775, 0, 200};
    view.facts["flan.cfg"] = {FileKind::kRegular, static_cast<long long>(disk.files["flan.cfg"].size()), mode, owner, 200};
  };
  // The end that the notes on an owner and on a mode have in common: either way another user could
  // change the file, and the mend takes both ways away.
  const std::string anyone = ": that user, or any member of the group, can point every node's hero bulletin at a file "
                             "of another node's user (the door goes on reading it). Mend: as root, chown root "
                             "/srv/flanbash/flan.cfg && chmod go-w /srv/flanbash/flan.cfg";
  struct {
    const char* name;
    std::function<void(FakeFiles&, FakeFileView&)> spoil;
    std::string note;  // the flan.cfg note as it begins, or none
    // A note and a fault are kept apart because the exit status follows the fault alone: a case
    // with only a note wants 0.
    std::string fix;   // the FIX line as it begins, or none
  } cases[] = {
      {"root's flan.cfg that only root may write", [&](FakeFiles& d, FakeFileView& v) { shared(d, v, 0, 0644); }, "", ""},
      {"a member's flan.cfg", [&](FakeFiles& d, FakeFileView& v) { shared(d, v, 1001, 0644); },
       "note  /srv/flanbash/flan.cfg: it belongs to user 1001 (jane)" + anyone, ""},
      {"root's flan.cfg the group may write", [&](FakeFiles& d, FakeFileView& v) { shared(d, v, 0, 0664); },
       "note  /srv/flanbash/flan.cfg: its group may write it (mode 0664)" + anyone, ""},
      {"a member's link to root's file",
       [&](FakeFiles& d, FakeFileView& v) {
         // The facts of flan.cfg are those of the link itself, which is jane's, and those of
         // /etc/flan.cfg are the target's, which is root's with mode 0644. The target is in order;
         // the trouble is that the link's owner can point it elsewhere. The mend therefore makes
         // the link anew as root and leaves the file alone.
         shared(d, v, 1001, 0777);
         v.facts["flan.cfg"].kind = FileKind::kLink;
         d.Put("/etc/flan.cfg", d.files["flan.cfg"]);
         v.links["flan.cfg"] = "/etc/flan.cfg";
         v.facts["/etc/flan.cfg"] = {FileKind::kRegular, 100, 0644, 0, 0};
       },
       "note  /srv/flanbash/flan.cfg: the link /srv/flanbash/flan.cfg belongs to user 1001 (jane): that user, or any "
       "member of the group, can point every node's hero bulletin at a file of another node's user (the door goes on "
       "reading it). Mend: as root, ln -sfn /etc/flan.cfg /srv/flanbash/flan.cfg.",
       ""},
      {"a bulletin directory of another user's",
       [](FakeFiles&, FakeFileView& v) { v.facts["/bbs/text"] = {FileKind::kDirectory, 0, 0775, 1001, 100}; }, "",
       "FIX   hero bulletin /bbs/text/HEROS.ANS: no call writes the hero bulletin there: its directory belongs to user "
       "1001, neither root nor the game directory's owner (user 1000), and it is not the game directory (the call goes "
       "on; flan.err gets error 70 at step 257). Mend: give the directory to root or to the game directory's owner (as "
       "root, chown 1000 /bbs/text, its group keeping its write), or put the bulletin in the game directory"},
      {"a link at the bulletin's name",
       [](FakeFiles&, FakeFileView& v) { v.links["/bbs/text/HEROS.ANS"] = "/home/ann/notes"; }, "",
       "FIX   hero bulletin /bbs/text/HEROS.ANS: no call writes the hero bulletin there: it is a symbolic link, which "
       "the door never writes through (the call goes on; flan.err gets error 54 at step 257). Mend: remove it (rm "
       "/bbs/text/HEROS.ANS)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Calls still read such a flan.cfg, so a note leaves the status at 0. A bulletin's place that
    // calls refuse gives 1, even though the call itself goes on.
    EXPECT_EQ(RunSpoiled(c.spoil), c.fix.empty() ? 0 : 1) << out.str();
    const std::vector<std::string> notes = Lines(kConfigNote), fixes = Lines("FIX");
    ASSERT_EQ(notes.size(), c.note.empty() ? 0u : 1u) << out.str();
    if (!c.note.empty()) {
      EXPECT_TRUE(notes[0].starts_with(c.note)) << notes[0];
    }
    ASSERT_EQ(fixes.size(), c.fix.empty() ? 0u : 1u) << out.str();
    if (!c.fix.empty()) {
      EXPECT_TRUE(fixes[0].starts_with(c.fix)) << fixes[0];
    }
  }
}

// The score bulletins' directory as each call will find it: off (a note),
// missing, another user's, not writable, or good.
TEST_F(Check, TheStandingsDirectoryIsOneACallMayWrite) {
  struct {
    const char* name;
    // A case sets only the state of the directory; the loop writes the setting that names it. The
    // missing one does nothing, because SetUp does not know /srv/web.
    std::function<void(FakeFileView&)> place;  // of /srv/web, which flanbash.conf names
    std::string line;
  } cases[] = {
      {"missing", [](FakeFileView&) {}, "FIX   standings directory /srv/web: there is none: each call logs error 76"},
      {"another user's", [](FakeFileView& v) { v.facts["/srv/web"] = {FileKind::kDirectory, 0, 0775, 1001, 100}; },
       "FIX   standings directory /srv/web: it belongs to user 1001"},
      {"not writable", [](FakeFileView& v) {
         // The directory is root's, which the check accepts as an owner, so the one fault left is
         // that this user cannot write in it.
         v.facts["/srv/web"] = {FileKind::kDirectory, 0, 0755, 0, 100};
         v.unwritable.insert("/srv/web");
       },
       "FIX   standings directory /srv/web: this user cannot write it"},
      {"root's", [](FakeFileView& v) { v.facts["/srv/web"] = {FileKind::kDirectory, 0, 0775, 0, 100}; },
       "ok    standings directory /srv/web: each completed call writes the score bulletins"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool fault = c.line.starts_with("FIX");
    EXPECT_EQ(RunSpoiled([&](FakeFiles& disk, FakeFileView& view) {
                // Written anew in each case, as RunSpoiled empties the disk first and the node of
                // SetUp has no settings file.
                disk.Put("flanbash.conf", "standings-dir = /srv/web\n");
                c.place(view);
              }),
              fault ? 1 : 0)
        << out.str();
    EXPECT_NE(out.str().find(c.line), std::string::npos) << out.str();
  }
  // With no settings file standings-dir has no value. Leaving the score bulletins off is the
  // sysop's choice, so the status is 0 and a note says it.
  EXPECT_EQ(RunSpoiled([](FakeFiles&, FakeFileView&) {}), 0);
  EXPECT_NE(out.str().find("note  score bulletins: standings-dir is off"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace flan::testing
