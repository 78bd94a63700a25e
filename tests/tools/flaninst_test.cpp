// flaninst in-process on the fake game directory: the flan.cfg it writes as
// the door reads it back, values it refuses, what it keeps and asks before
// replacing, and the end of a game in the hall of fame.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "door/session/door.h"
#include "door/base/items.h"
#include "door/setup/settings_file.h"
#include "gamefiles/boards.h"
#include "gamefiles/colour_scheme.h"
#include "gamefiles/hall_of_fame.h"
#include "gamefiles/passwords.h"
#include "gamefiles/roster.h"
#include "gamefiles/roster_identity.h"
#include "gamefiles/vouchers.h"
#include "support/fake_env.h"
#include "support/fame_text.h"
#include "support/fake_file_view.h"
#include "tools/flaninst.h"
#include "support/config_text.h"
#include "support/door_settings.h"
#include "support/sample_files.h"
#include "support/roster_text.h"

namespace flan::testing {
namespace {

using tools::RunFlaninst;

// A flan.cfg an earlier flaninst wrote.
const ConfigLines kOldLines{.bbs_name = "Old BBS", .bulletin_file = "B.ANS", .local_name = "Me", .min_players = "2"};
const std::string kOldConfig = ConfigText(kOldLines);

class Flaninst : public ::testing::Test {
 protected:
  // Empties both output streams first, so the checks after a run see that run's text alone, while
  // the disk keeps its files. Without answers the input is at its end from the start, so a run
  // that must succeed that way cannot depend on a reply.
  int Run(const std::vector<std::string>& args, const std::string& answers = "") {
    std::istringstream in(answers);
    out.str("");
    err.str("");
    return RunFlaninst(args, {in, out, err}, env.disk(), view, env.clock(),
                       [&](const std::string& dir) { return directories.count(dir) > 0; });
  }
  std::string Cfg() { return env.disk().Get("flan.cfg"); }

  // Must stay declared before view, whose initialiser takes this object's disk; members are built
  // in declaration order.
  FakeEnv env;
  FakeFileView view{env.disk()};
  // Looked up by exact string. "/bbs/node1/" with its slash is not in the set, so the option
  // passes only if the slash is taken off before the lookup.
  std::set<std::string> directories = {".", "/bbs/node1", "C:\\BULL"};
  std::ostringstream out, err;
};

TEST_F(Flaninst, OptionsGiveAConfigurationTheDoorReadsBackToTheSameSettings) {
  ASSERT_EQ(Run({"--bbs-name", "Crumb Castle", "--drop-dir", "/bbs/node1/", "--bulletin", "y", "--bulletin-dir",
                 "C:\\BULL", "--bulletin-file", "HEROS.ANS", "--local-name", "Big Cheese", "--range", "5",
                 "--min-players", "3", "--rate", "19200"}),
            0)
      << err.str();
  const std::string text = Cfg();
  EXPECT_EQ(text, ConfigText({.bbs_name = "Crumb Castle", .drop_dir = "/bbs/node1", .bulletin = "Y",
                              .bulletin_dir = "C:\\BULL", .local_name = "Big Cheese", .range = "5", .min_players = "3",
                              .rate = "19200"}));
  EXPECT_EQ(DoorReads(text), SettingsText({"Crumb Castle", "/bbs/node1", "Y", "C:\\BULL", "HEROS.ANS",
                                           "Big Cheese", 5, 3, "19200"}));
  // A new game directory gets the sample colour scheme and an empty hall
  // of fame, both as the door reads them.
  EXPECT_EQ(env.disk().Get("kolor.txt"), SampleFile("kolor.txt"));
  EXPECT_NO_THROW(ParseColourScheme(env.disk().Get("kolor.txt")));
  EXPECT_EQ(ParseHallOfFame(env.disk().Get("hiscores.txt"))[10].FameName, std::string(24, ' '));
}

TEST_F(Flaninst, BadOptionValuesAreRefusedWithStatusTwoAndNothingWritten) {
  struct {
    std::vector<std::string> args;
    // A fragment looked for in err, not the whole message, so the wording around it may change.
    std::string message;
  } cases[] = {
      {{"--range", "0"}, "whole number of at least 1"},
      {{"--range", "2.5"}, "whole number of at least 1"},
      {{"--range", "many"}, "whole number of at least 1"},
      {{"--min-players", "21"}, "from 1 to 20"},
      {{"--min-players", "0"}, "from 1 to 20"},
      {{"--rate", "2401"}, "NO or one of 300"},
      {{"--bulletin", "maybe"}, "Answer Y"},
      {{"--drop-dir", "/no/such/dir"}, "There is no directory /no/such/dir"},
      {{"--drop-dir", "/no/such/door32.sys"}, "There is no directory /no/such for the drop file"},
      {{"--bulletin-dir", "/gone"}, "There is no directory /gone"},
      {{"--bbs-name", " "}, "cannot be empty"},
      {{"--bbs-name", "Two\nLines"}, "Control characters"},
      {{"--range"}, "--range needs a value"},
      {{"--colour", "red"}, "unknown option --colour"},
      {{"--show", "--range", "4"}, "settings go without --show"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.message);
    EXPECT_EQ(Run(c.args), 2);
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    // The disk is shared by the whole table, so a case that wrote something would make the later
    // ones fail here as well. It also means the successful runs have to come after the loop.
    EXPECT_TRUE(env.disk().files.empty()) << "something was written";
  }
  // With the bulletin switched off its directory is not looked for.
  EXPECT_EQ(Run({"--bulletin", "N", "--bulletin-dir", "/gone"}), 0) << err.str();
  // Line 2 may name the drop file itself, which the BBS writes only for a
  // call: its directory is what must be there.
  EXPECT_EQ(Run({"--yes", "--drop-dir", "/bbs/node1/DOOR32.SYS"}), 0) << err.str();
  // The name is stored whole, with the file part, although the check looked at /bbs/node1. The run
  // before this one left a flan.cfg behind, which is why --yes is passed.
  EXPECT_EQ(ParseDoorConfig(Cfg()).DropFileDir, "/bbs/node1/DOOR32.SYS");
}

TEST_F(Flaninst, KeepsTheUnusedLinesAndAsksBeforeReplacingAFile) {
  ConfigLines old_lines = kOldLines;
  old_lines.line6 = "C:\\DOOR";
  old_lines.line7 = "line seven";
  old_lines.line9 = "line nine";
  old_lines.items_on_one_line = true;
  const std::string old_cfg = ConfigText(old_lines);
  env.disk().Put("flan.cfg", old_cfg);
  env.disk().Put("kolor.txt", "mine");
  // Answered no: nothing changes.
  EXPECT_EQ(Run({"--bbs-name", "New BBS"}, "n\n"), 1);
  EXPECT_NE(out.str().find("flan.cfg exists and would be replaced."), std::string::npos) << out.str();
  EXPECT_EQ(Cfg(), old_cfg);

  EXPECT_EQ(Run({"--bbs-name", "New BBS"}, "y\n"), 0) << err.str();
  ConfigLines new_lines = old_lines;
  new_lines.bbs_name = "New BBS";
  new_lines.items_on_one_line = false;
  EXPECT_EQ(Cfg(), ConfigText(new_lines));
  EXPECT_EQ(env.disk().Get("kolor.txt"), "mine");

  // --yes asks nothing.
  EXPECT_EQ(Run({"--yes", "--range", "6"}), 0) << err.str();
  EXPECT_EQ(ParseDoorConfig(Cfg()).ThrowRange, 6);
  EXPECT_EQ(out.str().find("(Y/N)"), std::string::npos) << out.str();
}

// One line or item the door cannot read takes the usual value; the board's
// other settings stay, given as options or offered by the questions.
TEST_F(Flaninst, ABadItemOfTheOldFileLosesOnlyThatItem) {
  const std::string head =
      FirstLines(ConfigText({.bbs_name = "Crumb Castle", .drop_dir = "/bbs/node1", .bulletin_dir = "C:\\BULL",
                             .bulletin_file = "PIES.ANS", .line6 = "six", .line7 = "seven", .local_name = "Cook",
                             .line9 = "nine"}),
                 9);
  struct {
    const char* name;
    std::string old_cfg;
    std::string items;  // items 10 to 12 as written
    std::string said;
  } cases[] = {
      {"item 11 no number", head + "5\r\nabc\r\n2400\r\n", "5\r\n2\r\n2400\r\n", "item 11 (\"abc\") becomes 2"},
      {"item 10 no number, on one line", head + "x9 , 3,9600\r\n", "4\r\n2\r\n9600\r\n",
       "item 10 (\"x9\") becomes 4"},
      {"item 12 missing", head + "5\r\n3\r\n", "5\r\n2\r\nNO\r\n", "item 12 (missing) becomes NO"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.disk().Put("flan.cfg", c.old_cfg);
    ASSERT_EQ(Run({"--config", "flan.cfg", "--min-players", "2", "--yes"}), 0) << err.str();
    EXPECT_EQ(Cfg(), head + c.items);
    EXPECT_NE(out.str().find(c.said + "; every other setting is kept from the file."), std::string::npos) << out.str();
  }
  // The questions offer what the file holds, and the usual value for the
  // item it lacks.
  env.disk().Put("flan.cfg", head + "5\r\nabc\r\n2400\r\n");
  ASSERT_EQ(Run({}, "\n\n\n\n\n\n\n\n\n\ny\n"), 0) << err.str();
  EXPECT_NE(out.str().find("BBS name [Crumb Castle]: "), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("Drop-file directory [/bbs/node1]: "), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("Minimum players (1-20) [2]: "), std::string::npos) << out.str();
  EXPECT_EQ(Cfg(), head + "5\r\n2\r\n2400\r\n");
}

TEST_F(Flaninst, QuestionsShowTheCurrentValueAndAskAgainAfterABadAnswer) {
  ConfigLines old_lines = kOldLines;
  old_lines.bulletin = "Y";
  env.disk().Put("flan.cfg", ConfigText(old_lines));
  // Enter keeps a value; a bad throw range and rate are asked again.
  const std::string answers = "Pie Palace\n\n\n\n\n\n0\n7\n\nfast\n2400\n\ny\n";
  ASSERT_EQ(Run({}, answers), 0) << err.str();
  EXPECT_NE(out.str().find("BBS name [Old BBS]: "), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("Throw range [4]: The throw range must be a whole number of at least 1.\nThrow range [4]: "),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("The port rate must be NO or one of"), std::string::npos);
  DoorConfig c = ParseDoorConfig(Cfg());
  EXPECT_EQ(c.BbsName, "Pie Palace");
  EXPECT_EQ(c.LocalName, "Me");
  EXPECT_EQ(c.ThrowRange, 7);
  EXPECT_EQ(c.PortRate, "2400");

  // Input that ends before the last answer writes nothing.
  const std::string before = Cfg();
  EXPECT_EQ(Run({}, "Other\n"), 1);
  EXPECT_EQ(Cfg(), before);
}

TEST_F(Flaninst, NewGameAsksFirstAndKeepsTheHistoryUnlessTold) {
  env.disk().Put("players.txt", Roster({Playing("Ann", 500)}));
  env.disk().Put("hiscores.txt", TenGames());
  env.disk().Put("FLAN1.HST", "entry\r\n");
  EXPECT_EQ(Run({"--new-game"}, "\n"), 1);
  EXPECT_EQ(env.disk().Get("players.txt"), Roster({Playing("Ann", 500)}));
  EXPECT_EQ(env.disk().Get("hiscores.txt"), TenGames());

  EXPECT_EQ(Run({"--new-game", "--yes"}), 0) << err.str();
  EXPECT_EQ(env.disk().Get("FLAN1.HST"), "entry\r\n");

  env.disk().Put("players.txt", Roster({Playing("Bo", 120)}));
  EXPECT_EQ(Run({"--new-game", "--yes", "--clear-history"}), 0) << err.str();
  EXPECT_EQ(env.disk().Get("FLAN1.HST"), "<missing>");
  EXPECT_TRUE(env.disk().locks_taken.count("FLAN1.LCK"));
}

// A cron job's new game: only a won game ends, and the status says which.
TEST_F(Flaninst, NewGameIfWonEndsOnlyAWonGameAndSaysSoInItsStatus) {
  struct {
    const char* name;
    std::optional<std::string> roster;
    std::function<void(FakeFiles&)> meanwhile;  // before flaninst takes the lock
    int status;
  } cases[] = {
      {"won", Roster({Playing("Ann", 300), Playing("Bo", 505)}), {}, 0},
      {"running", Roster({Playing("Ann", 300), Playing("Bo", 499)}), {}, 3},
      {"no roster", std::nullopt, {}, 3},
      {"won, but started anew meanwhile", Roster({Playing("Bo", 505)}),
       [](FakeFiles& disk) { disk.files.erase("players.txt"); }, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.disk().files.clear();
    env.fake_clock().Set(9, 0, 0, 22, 12, 2026);
    env.disk().Put("hiscores.txt", TenGames());
    env.disk().Put("FLAN1.HST", "entry\r\n");
    if (c.roster) env.disk().Put("players.txt", *c.roster);
    if (c.meanwhile) env.disk().before_lock["players.lck"] = [&] { c.meanwhile(env.disk()); };
    const auto before = env.disk().files;
    EXPECT_EQ(Run({"--new-game", "--if-won", "--clear-history", "--yes"}), c.status) << err.str();
    if (c.status == 0) {
      EXPECT_EQ(env.disk().Get("players.txt"), "<missing>");
      EXPECT_EQ(SplitLines(env.disk().Get("hiscores.txt")).front(), "\"Bo\",\"12-22-26\"");
      EXPECT_EQ(env.disk().Get("FLAN1.HST"), "<missing>");
      EXPECT_EQ(ReadRosterIdentity(env.disk()).game, 1);
    } else {
      EXPECT_NE(out.str().find("The game is not won: nothing was done"), std::string::npos) << out.str();
      if (!c.meanwhile) {
        EXPECT_TRUE(env.disk().files == before) << "something was written";
      }
      EXPECT_EQ(env.disk().Get("FLAN1.HST"), "entry\r\n");
      EXPECT_EQ(env.disk().Get("hiscores.txt"), TenGames());
    }
  }
  EXPECT_EQ(Run({"--if-won"}), 2);
  EXPECT_NE(err.str().find("--if-won goes with --new-game"), std::string::npos) << err.str();
}

// A port player who forgot the password: root removes it, asked first, and
// the name's next call on the port chooses one; other names keep theirs.
// The name is found by its look-alike key, as a sysop types it.
TEST_F(Flaninst, ForgetPasswordRemovesOnlyThatNamesPasswordAfterAsking) {
  view.user_id = 0;
  const std::string both = FormatPasswords({{"Ann Able", "$h1"}, {"Bob Baker", "$h2"}});
  env.disk().Put("passwords.txt", both);
  EXPECT_EQ(Run({"--forget-password", "Ann Able"}, "n\n"), 1);
  EXPECT_EQ(env.disk().Get("passwords.txt"), both);
  EXPECT_EQ(Run({"--forget-password", " ann  ABLE"}, "y\n"), 0) << err.str();
  EXPECT_NE(out.str().find("Forgot the password of \"Ann Able\""), std::string::npos) << out.str();
  // The name stays without a hash: the port's, not a BBS caller's.
  EXPECT_EQ(env.disk().Get("passwords.txt"), FormatPasswords({{"Ann Able", ""}, {"Bob Baker", "$h2"}}));
  EXPECT_TRUE(env.disk().locks_taken.count("passwords.lck"));
  // Nothing left to forget, or no such name: nothing done, status 1.
  EXPECT_EQ(Run({"--forget-password", "Ann Able", "--yes"}), 1);
  EXPECT_NE(out.str().find("\"Ann Able\" has no password of the port to forget"), std::string::npos) << out.str();
  EXPECT_EQ(Run({"--forget-password", "cora crumb", "--yes"}), 1);
  EXPECT_NE(out.str().find("No name of the port is \"cora crumb\""), std::string::npos) << out.str();
  EXPECT_EQ(Run({"--forget-password", "Bob Baker", "--show"}), 2);
  EXPECT_EQ(Run({"--forget-password"}), 2);
  env.disk().Put("passwords.txt", "\"Bob Baker\"");
  EXPECT_EQ(Run({"--forget-password", "Bob Baker", "--yes"}), 1);
  EXPECT_NE(err.str().find("at step 271 (passwords.txt holds a row cut short)"), std::string::npos) << err.str();
}

// The keys an ssh caller tied to the name stand for its password: they go
// with it, and with the name taken from the port; other names keep theirs.
TEST_F(Flaninst, ForgettingThePasswordOrTheNameForgetsItsKeys) {
  view.user_id = 0;
  env.disk().Put("passwords.txt", FormatPasswords({{"Ann Able", "$h1"}, {"Bob Baker", "$h2"}}));
  const std::string bobs = "\"Bob Baker\",\"SHA256:b\"\r\n";
  env.disk().Put("ssh_keys.txt", "\"Ann Able\",\"SHA256:a1\"\r\n" + bobs + "\"Ann Able\",\"SHA256:a2\"\r\n");
  EXPECT_EQ(Run({"--forget-password", "ann able", "--yes"}), 0) << err.str();
  EXPECT_NE(out.str().find("Forgot the password of \"Ann Able\" and its 2 keys"), std::string::npos) << out.str();
  EXPECT_EQ(env.disk().Get("ssh_keys.txt"), bobs);
  EXPECT_EQ(Run({"--remove-port-name", "Bob Baker", "--yes"}), 0) << err.str();
  EXPECT_EQ(env.disk().Get("ssh_keys.txt"), "");
}

// The hashes are the port user's alone: a member of the nodes' group who
// runs a verb that changes them is told to run it as root, and nothing
// changes; --show by a member says what it cannot read.
TEST_F(Flaninst, VerbsThatChangeHashesNeedRootAndShowSaysWhatItCannotRead) {
  const std::string one = FormatPasswords({{"Ann Able", "$h1"}});
  env.disk().Put("passwords.txt", one);
  for (const char* verb : {"--forget-password", "--remove-port-name"}) {
    SCOPED_TRACE(verb);
    EXPECT_EQ(Run({verb, "Ann Able", "--yes"}), 1);
    EXPECT_NE(err.str().find("run it as root (sudo /usr/games/flaninst " + std::string(verb) + " \"Ann Able\")"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(env.disk().Get("passwords.txt"), one);
  }
  env.disk().Put("players.txt", Roster({Playing("Ann Able", 120)}));
  env.disk().Put("vouchers.txt", "\"Ann Able\",\"PORT\"\r\n\"Cy Crumb\",\"PORT\",\"BBS\"\r\n\"Al\x8C\",\"BBS\"\r\n"
                                 "\"ALI\",\"PORT\"\r\n");
  env.disk().fail_read["passwords.txt"] = EACCES;
  ASSERT_EQ(Run({"--show"}), 0);
  for (const char* line : {"Players of the port (a name and a password): \"Ann Able\" \"Cy Crumb\" \"ALI\".\n",
                           "Clash: a caller of the BBS as \"Cy Crumb\" was sent back: the name is the port's",
                           "Look alike: \"Al\x8C\" \"ALI\" (only the exact name is its player).\n",
                           "passwords.txt (the port's password hashes) is the port's user's alone: this user cannot read it"})
    EXPECT_NE(out.str().find(line), std::string::npos) << line << "\n" << out.str();
}

// The boards a game serves: root adds one and reads its secret once, on a
// line of its own; only the secret's hash is kept, in a private file; a new
// secret replaces the old; a removal asks first. Others may not; bad
// values change nothing.
TEST_F(Flaninst, BoardsAreAddedWithASecretShownOnceAndRemovedAfterAsking) {
  env.disk().Put("players.txt", Roster({Playing("Ann Able", 120)}));
  const std::vector<std::string> add = {"--add-board", "crumb", "--name", "Crumb Castle", "--from",
                                        "127.0.0.1,2001:db8::/32", "--minutes", "30"};
  EXPECT_EQ(Run(add), 1);
  EXPECT_NE(err.str().find("run it as root"), std::string::npos) << err.str();
  EXPECT_EQ(env.disk().Get("boards.txt"), "<missing>");
  view.user_id = 0;
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"--add-board", "c", "--name", "C", "--from", "127.0.0.1"},
           {"--add-board", "CRUMB!", "--name", "C", "--from", "127.0.0.1"},
           {"--add-board", "CRUMB", "--name", "C", "--from", "127.0.0.1/40"},
           {"--add-board", "CRUMB", "--name", "C", "--from", "127.0.0.1", "--minutes", "0"},
           {"--add-board", "CRUMB", "--name", "C", "--from", "127.0.0.1", "--calls", "1000"},
           {"--add-board", "CRUMB", "--name", "C", "--from", "127.0.0.1", "--calls", "0"},
           {"--set-board", "CRUMB"},
           {"--set-board", "CRUMB", "--calls", "x"},
           {"--new-secret", "CRUMB", "--calls", "5"},
           {"--add-board", "CRUMB", "--from", "127.0.0.1"},
           {"--add-board", "CRUMB", "--name", "Say \"hi\"", "--from", "127.0.0.1"},
           {"--new-secret", "CRUMB", "--name", "C"},
           {"--remove-board", "CRUMB", "--show"}}) {
    SCOPED_TRACE(bad[1]);
    EXPECT_EQ(Run(bad), 2);
  }
  EXPECT_EQ(env.disk().Get("boards.txt"), "<missing>");

  ASSERT_EQ(Run(add), 0) << err.str();
  EXPECT_EQ(env.disk().Get("boards.txt"), "\"CRUMB\",\"Crumb Castle\",\"127.0.0.1,2001:db8::/32\",30,20\r\n");
  // Root's list, which no member of the group may change.
  EXPECT_NE(std::find(env.disk().events.begin(), env.disk().events.end(), "settings boards.txt"),
            env.disk().events.end());
  const auto SecretShown = [&] {
    const std::string text = out.str();
    const size_t at = text.find("The secret of CRUMB");
    const size_t start = text.find('\n', at) + 1;
    return text.substr(start, text.find('\n', start) - start);
  };
  const std::string secret = SecretShown();
  EXPECT_GE(secret.size(), 20u) << out.str();
  EXPECT_TRUE(BoardSecretMatches(env.disk(), "CRUMB", secret));
  EXPECT_EQ(env.disk().Get("board_keys.txt").find(secret), std::string::npos);
  EXPECT_NE(std::find(env.disk().events.begin(), env.disk().events.end(), "private board_keys.txt"),
            env.disk().events.end());
  EXPECT_EQ(Run(add), 1);  // the tag is taken
  EXPECT_NE(err.str().find("serves a board CRUMB already"), std::string::npos) << err.str();

  ASSERT_EQ(Run({"--new-secret", "Crumb"}), 0) << err.str();
  const std::string next = SecretShown();
  EXPECT_NE(next, secret);
  EXPECT_FALSE(BoardSecretMatches(env.disk(), "CRUMB", secret));
  EXPECT_TRUE(BoardSecretMatches(env.disk(), "CRUMB", next));

  ASSERT_EQ(Run({"--show"}), 0);
  EXPECT_NE(out.str().find("Board CRUMB: Crumb Castle, from 127.0.0.1,2001:db8::/32, 30 minutes a call, at most 20 calls "
                           "at once (0 on now), last call never."),
            std::string::npos)
      << out.str();
  // Only what is given changes; the secret stays.
  ASSERT_EQ(Run({"--set-board", "crumb", "--calls", "2", "--from", "127.0.0.1"}), 0) << err.str();
  EXPECT_EQ(env.disk().Get("boards.txt"), "\"CRUMB\",\"Crumb Castle\",\"127.0.0.1\",30,2\r\n");
  EXPECT_TRUE(BoardSecretMatches(env.disk(), "CRUMB", next));
  EXPECT_EQ(Run({"--set-board", "DUX", "--calls", "2"}), 1);  // no such board
  // The calls keep the last call and hold their places: --show reads both.
  NoteBoardLastCall(env.disk(), "CRUMB", "01-04-2027 13:05:00");
  const auto place = TakeBoardPlace(env.disk(), "CRUMB", 2);
  ASSERT_EQ(Run({"--show"}), 0);
  EXPECT_NE(out.str().find("Board CRUMB: Crumb Castle, from 127.0.0.1, 30 minutes a call, at most 2 calls at once (1 on "
                           "now), last call 01-04-2027 13:05:00."),
            std::string::npos)
      << out.str();
  EXPECT_EQ(Run({"--remove-board", "CRUMB"}, "n\n"), 1);
  EXPECT_TRUE(BoardSecretMatches(env.disk(), "CRUMB", next));
  EXPECT_EQ(Run({"--remove-board", "CRUMB", "--yes"}), 0);
  EXPECT_EQ(env.disk().Get("boards.txt"), "");
  EXPECT_FALSE(BoardSecretMatches(env.disk(), "CRUMB", next));
  EXPECT_EQ(env.disk().Get("board_last.txt"), "") << "a board added again under the tag would show this call";
  EXPECT_EQ(Run({"--new-secret", "CRUMB"}), 1);  // no such board
}

// --show puts each player's board beside the name, from who vouched for
// it; the BBS's and the port's names have nothing beside them.
TEST_F(Flaninst, ShowPutsEachPlayersBoardBesideTheName) {
  env.disk().Put("players.txt", Roster({Playing("Ann Able", 120), Playing("Bo Bee", 80), Playing("Cy Crumb", 60),
                                        Playing("Di Gone", 40)}));
  env.disk().Put("vouchers.txt",
                 "\"Ann Able\",\"BOARD CRUMB\"\r\n\"Bo Bee\",\"BBS\"\r\n\"Cy Crumb\",\"PORT\"\r\n"
                 "\"Di Gone\",\"BOARD GONE\"\r\n");
  env.disk().Put("boards.txt", "\"CRUMB\",\"Crumb Castle\",\"127.0.0.1\",60,0\r\n");
  ASSERT_EQ(Run({"--show"}), 0) << err.str();
  const auto RowOf = [&](const std::string& name) {
    const std::string text = out.str();
    const size_t at = text.find(name);
    return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
  };
  EXPECT_TRUE(RowOf("Ann Able").ends_with("[CRUMB] Crumb Castle")) << out.str();
  EXPECT_TRUE(RowOf("Di Gone").ends_with("[GONE]")) << out.str();
  for (const char* name : {"Bo Bee", "Cy Crumb"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(RowOf(name).find('['), std::string::npos) << out.str();
    EXPECT_FALSE(RowOf(name).ends_with(" ")) << out.str();
  }
}

// Root takes a name from the port for the board's caller of that name: its
// password and voucher go; the roster's row stays.
TEST_F(Flaninst, RemovePortNameGivesTheNameToTheBoard) {
  view.user_id = 0;
  env.disk().Put("passwords.txt", FormatPasswords({{"Ann Able", "$h1"}, {"Bob Baker", "$h2"}}));
  env.disk().Put("vouchers.txt", "\"Ann Able\",\"PORT\",\"BBS\"\r\n\"Bob Baker\",\"PORT\"\r\n");
  env.disk().Put("players.txt", Roster({Playing("Ann Able", 120)}));
  EXPECT_EQ(Run({"--remove-port-name", "ann able"}, "n\n"), 1);
  EXPECT_EQ(Run({"--remove-port-name", "ann able"}, "y\n"), 0) << err.str();
  EXPECT_EQ(env.disk().Get("passwords.txt"), FormatPasswords({{"Bob Baker", "$h2"}}));
  EXPECT_EQ(env.disk().Get("vouchers.txt"), "\"Bob Baker\",\"PORT\"\r\n");
  EXPECT_EQ(VoucherOf(env.disk(), "Ann Able"), "BBS");
  EXPECT_EQ(Run({"--remove-port-name", "Ann Able", "--yes"}), 1);
  EXPECT_EQ(Run({"--remove-port-name", "Bob Baker", "--check"}), 2);
}

// A cron line or a sysop in the wrong directory: a directory that holds
// none of a game's files is named, and nothing is written there.
TEST_F(Flaninst, ADirectoryWithoutAGameIsNamedAndLeftAlone) {
  view.current_directory = "/root";
  const std::vector<std::string> commands[] = {
      {"--show"},
      {"--new-game", "--if-won", "--yes"},
      {"--remove-player", "A", "--yes"},
      {"--forget-password", "Ann Able", "--yes"},
      {"--remove-port-name", "Ann Able", "--yes"},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    env.disk().files.clear();
    EXPECT_EQ(Run(args), 1);
    EXPECT_NE(err.str().find("flaninst: /root holds no game: there is no flan.cfg in it, nor any other file of a "
                             "game (players.txt, kolor.txt, hiscores.txt...). Run flaninst in the game directory"),
              std::string::npos)
        << err.str();
    EXPECT_TRUE(env.disk().files.empty()) << "something was written";
    // A game directory without its flan.cfg (one configuration file per
    // node) is a game directory.
    env.disk().Put("KOLOR.TXT", SampleFile("kolor.txt"));
    // The port's verbs find no such name there (and want root): status 1.
    const int status = Run(args);
    if (!args[0].ends_with("password") && !args[0].ends_with("port-name")) {
      EXPECT_NE(status, 1) << err.str();
    }
    EXPECT_EQ(err.str().find("holds no game"), std::string::npos) << err.str();
  }
  // Setting a game up there says where it goes.
  env.disk().files.clear();
  ASSERT_EQ(Run({"--yes"}), 0) << err.str();
  EXPECT_NE(out.str().find("Wrote flan.cfg (a new file in /root).\n"), std::string::npos) << out.str();
}

TEST_F(Flaninst, NewGameSaysItWaitsOnlyWhenACallHoldsTheRosterLock) {
  for (bool busy : {false, true}) {
    SCOPED_TRACE(busy ? "a call is saving" : "no call");
    env.disk().Put("players.txt", Roster({Playing("Ann", 500)}));
    env.disk().busy_locks.clear();
    if (busy) env.disk().busy_locks.insert("players.lck");
    ASSERT_EQ(Run({"--new-game", "--yes"}), 0) << err.str();
    EXPECT_EQ(out.str().find("Waiting for calls that are saving the roster") != std::string::npos, busy) << out.str();
    EXPECT_EQ(env.disk().Get("players.txt"), "<missing>");
  }
}

TEST_F(Flaninst, ALinkedConfigurationIsWrittenThroughTheLinkOrRefused) {
  const std::string old_cfg = kOldConfig;
  env.disk().Put("flan.cfg", old_cfg);  // what the link reads as
  env.disk().Put("/srv/shared.cfg", old_cfg);
  view.links["flan.cfg"] = "/srv/shared.cfg";
  ASSERT_EQ(Run({"--yes", "--bbs-name", "New BBS"}), 0) << err.str();
  EXPECT_EQ(ParseDoorConfig(env.disk().Get("/srv/shared.cfg")).BbsName, "New BBS");
  EXPECT_EQ(Cfg(), old_cfg) << "the link itself was written over";
  EXPECT_TRUE(env.disk().temporaries_removed.count("/srv/shared.cfg"));

  // A link that names nothing: nothing is written, and the sysop is told.
  view.links["flan.cfg"] = "/srv/gone.cfg";
  EXPECT_EQ(Run({"--yes", "--bbs-name", "Newer BBS"}), 1);
  EXPECT_NE(err.str().find("flan.cfg is a symbolic link to a file that is not there"), std::string::npos) << err.str();
  EXPECT_EQ(env.disk().Get("/srv/gone.cfg"), "<missing>");
  EXPECT_EQ(ParseDoorConfig(env.disk().Get("/srv/shared.cfg")).BbsName, "New BBS");
}

// A member of the nodes' group may replace flan.cfg by a link of their own
// (or point a link on the way, in a directory the group writes): root's
// flaninst then writes nothing anywhere, asked or not. The sysop's own
// links, or root's, are followed, and the question names their file.
TEST_F(Flaninst, NoWriteGoesThroughAnotherUsersLink) {
  const std::string cfg = kOldConfig;
  const std::string victim = "root:x:0:0\r\n";
  view.user_id = 0;
  view.user_names[1001] = "mallory";
  struct {
    const char* name;
    std::map<std::string, std::string> links;
    unsigned first_owner, second_owner;
    bool refused;
  } cases[] = {
      {"a member's link", {{"flan.cfg", "/etc/shadow"}}, 1001, 1001, true},
      {"root's link to a member's", {{"flan.cfg", "common.cfg"}, {"common.cfg", "/etc/shadow"}}, 0, 1001, true},
      {"root's link to root's", {{"flan.cfg", "common.cfg"}, {"common.cfg", "/etc/shadow"}}, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.disk().Put("/etc/shadow", victim);
    env.disk().Put("flan.cfg", cfg);
    view.links = c.links;
    view.facts.clear();
    FileFacts link;
    link.kind = FileKind::kLink;
    link.owner = c.first_owner;
    view.facts["flan.cfg"] = link;
    link.owner = c.second_owner;
    view.facts["common.cfg"] = link;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--bbs-name", "Owned"},
                                                  std::vector<std::string>{"--yes", "--bbs-name", "Owned"}}) {
      const int status = Run(args, "y\n");
      if (c.refused) {
        EXPECT_EQ(status, 1);
        EXPECT_EQ(env.disk().Get("/etc/shadow"), victim);
        EXPECT_NE(err.str().find("which belongs to user 1001 (mallory)"), std::string::npos) << err.str();
        EXPECT_EQ(out.str().find("Replace"), std::string::npos) << out.str();
      } else {
        EXPECT_EQ(status, 0) << err.str();
        EXPECT_EQ(ParseDoorConfig(env.disk().Get("/etc/shadow")).BbsName, "Owned");
        if (args.front() != "--yes") {
          EXPECT_NE(out.str().find("Replace flan.cfg (the file its link names, /etc/shadow)?"), std::string::npos)
              << out.str();
        }
      }
    }
  }
}

// flan.cfg says where every node's call writes the bulletin: whoever writes
// it, it becomes writable by its owner alone.
TEST_F(Flaninst, TheConfigurationIsWrittenForItsOwnerAlone) {
  ASSERT_EQ(Run({"--yes"}), 0) << err.str();
  EXPECT_NE(std::find(env.disk().events.begin(), env.disk().events.end(), "settings flan.cfg"),
            env.disk().events.end());
  EXPECT_NE(std::find(env.disk().events.begin(), env.disk().events.end(), "replace kolor.txt"),
            env.disk().events.end());
}

// flaninst --config and the door's command tail name one file: the name as
// written when it is there, else the one found in another case.
TEST_F(Flaninst, TheConfigurationWrittenIsTheOneTheDoorReads) {
  const std::string old_cfg = kOldConfig;
  struct {
    const char* name;
    std::vector<std::string> there;
    const char* written;
  } cases[] = {
      {"the name as written", {"cfg/node.cfg"}, "cfg/node.cfg"},
      {"only another case", {"cfg/NODE.CFG"}, "cfg/NODE.CFG"},
      {"both", {"cfg/node.cfg", "cfg/NODE.CFG"}, "cfg/node.cfg"},
      {"neither", {}, "cfg/node.cfg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.disk().files.clear();
    for (const std::string& path : c.there) env.disk().Put(path, old_cfg);
    ASSERT_EQ(Run({"--config", "cfg/node.cfg", "--yes", "--bbs-name", "New BBS"}), 0) << err.str();
    EXPECT_EQ(ParseDoorConfig(env.disk().Get(c.written)).BbsName, "New BBS");
    std::optional<std::string> door_reads = ReadConfigText(env.disk(), ConfigPathForTail("cfg/node.cfg"));
    ASSERT_TRUE(door_reads);
    EXPECT_EQ(ParseDoorConfig(*door_reads).BbsName, "New BBS");
  }
}

// A setting flan.cfg has no line for goes into the settings file beside the
// configuration file, which the door reads back; its other lines stay, a
// bad value writes nothing, and the file is its owner's alone to write.
TEST_F(Flaninst, DoorSysHandleGoesIntoTheSettingsFileBesideTheConfiguration) {
  const std::string old_cfg = kOldConfig;
  env.disk().Put("flan.cfg", old_cfg);
  EXPECT_EQ(Run({"--doorsys-handle", "maybe"}), 2);
  EXPECT_NE(err.str().find("--doorsys-handle takes yes or no, not \"maybe\""), std::string::npos) << err.str();
  EXPECT_EQ(env.disk().Get("flanbash.conf"), "<missing>");

  // Alone it asks no questions and leaves flan.cfg as it was.
  ASSERT_EQ(Run({"--doorsys-handle", "YES"}), 0) << err.str();
  EXPECT_EQ(Cfg(), old_cfg);
  EXPECT_NE(out.str().find("Wrote flanbash.conf (doorsys-handle = yes)."), std::string::npos) << out.str();
  EXPECT_TRUE(ParseSettingsFile(env.disk().Get("flanbash.conf")).settings.DoorSysHandle);
  EXPECT_TRUE(ParseSettingsFile(env.disk().Get("flanbash.conf")).faults.empty()) << env.disk().Get("flanbash.conf");
  EXPECT_NE(std::find(env.disk().events.begin(), env.disk().events.end(), "settings flanbash.conf"),
            env.disk().events.end());

  env.disk().Put("flanbash.conf", "# mine\ndoorsys-handle = yes\nstandings-dir = /srv/x\n");
  ASSERT_EQ(Run({"--doorsys-handle", "n"}), 0) << err.str();
  EXPECT_EQ(env.disk().Get("flanbash.conf"), "# mine\ndoorsys-handle = no\nstandings-dir = /srv/x\n");
  ASSERT_EQ(Run({"--doorsys-handle", "no"}), 0) << err.str();
  EXPECT_NE(out.str().find("flanbash.conf is unchanged."), std::string::npos) << out.str();

  // Beside another configuration file, which is where the door looks.
  env.disk().Put("cfg/node2.cfg", old_cfg);
  ASSERT_EQ(Run({"--config", "cfg/node2.cfg", "--yes", "--doorsys-handle", "yes"}), 0) << err.str();
  EXPECT_TRUE(ParseSettingsFile(env.disk().Get("cfg/flanbash.conf")).settings.DoorSysHandle);
  EXPECT_FALSE(ParseSettingsFile(env.disk().Get("flanbash.conf")).settings.DoorSysHandle);
}

// The score bulletins' directory is a setting of the settings file: a
// directory that is there, or off; a bad one writes nothing.
TEST_F(Flaninst, StandingsDirGoesIntoTheSettingsFile) {
  env.disk().Put("flan.cfg", "Old BBS\r\n.\r\nN\r\n.\r\nB.ANS\r\n\r\n\r\nMe\r\n\r\n4\r\n2\r\nNO\r\n");
  directories.insert("bulletins");
  struct {
    std::string value;
    int status;
    std::string conf;  // flanbash.conf afterwards
  } cases[] = {
      {"nowhere", 2, "<missing>"},
      {"", 2, "<missing>"},
      {"bulletins/", 0, "standings-dir = bulletins\n"},
      {"OFF", 0, "standings-dir = off\n"},
      {"a\tb", 2, "standings-dir = off\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Run({"--standings-dir", c.value}), c.status) << err.str();
    const std::string conf = env.disk().Get("flanbash.conf");
    EXPECT_TRUE(c.conf == "<missing>" ? conf == c.conf : conf.ends_with(c.conf)) << conf;
  }
  // The door reads "off" as no directory.
  EXPECT_EQ(ParseSettingsFile(env.disk().Get("flanbash.conf")).settings.StandingsDir, "");
  // Asked among the questions, the file's value in brackets.
  ASSERT_EQ(Run({}, "\n\n\n\n\n\n\n\n\nbulletins\ny\n"), 0) << err.str();
  EXPECT_NE(out.str().find("Score bulletins' directory (off = none) [off]: "), std::string::npos) << out.str();
  EXPECT_EQ(ParseSettingsFile(env.disk().Get("flanbash.conf")).settings.StandingsDir, "bulletins");
}

// --write-standings writes the four bulletins now, and the hero bulletin
// where flan.cfg asks for it; it goes alone, and a place a call could not
// write to is refused in words, with nothing written there.
TEST_F(Flaninst, WriteStandingsWritesTheBulletinsNow) {
  env.disk().Put("flan.cfg", "BBS\r\n.\r\nY\r\nC:\\BULL\r\nHERO.ANS\r\n\r\n\r\nMe\r\n\r\n4\r\n2\r\nNO\r\n");
  env.disk().Put("hiscores.txt", TenGames());
  env.disk().Put("players.txt", Roster({Playing("Ann", 300)}));
  EXPECT_EQ(Run({"--write-standings", "bulletins", "--yes"}), 2);
  ASSERT_EQ(Run({"--write-standings", "bulletins"}), 0) << err.str();
  for (const char* name : {"standings.ans", "standings.txt", "standings.html", "standings.json"})
    EXPECT_NE(env.disk().Get(std::string("bulletins/") + name), "<missing>") << name;
  EXPECT_NE(env.disk().Get("bulletins/standings.json").find("\"Ann\""), std::string::npos);
  EXPECT_EQ(env.disk().Get("C:/BULL/HERO.ANS").size(), 1680u);
  EXPECT_NE(out.str().find("Wrote the hero bulletin C:/BULL/HERO.ANS."), std::string::npos) << out.str();

  env.disk().places["/home/ann"] = PlaceFacts{1001, 1000, false, FileKind::kMissing};
  EXPECT_EQ(Run({"--write-standings", "/home/ann"}), 1);
  EXPECT_NE(err.str().find("flaninst: the score bulletins in /home/ann were not written: standings.ans its directory "
                           "belongs to user 1001"),
            std::string::npos)
      << err.str();
  EXPECT_EQ(env.disk().Get("/home/ann/standings.ans"), "<missing>");

  // Without a directory, the one of flanbash.conf (the nightly care's).
  env.disk().Put("flanbash.conf", "standings-dir = web\n");
  ASSERT_EQ(Run({"--write-standings"}), 0) << err.str();
  EXPECT_NE(env.disk().Get("web/standings.html"), "<missing>");
  env.disk().Put("flanbash.conf", "standings-dir = off\n");
  ASSERT_EQ(Run({"--write-standings"}), 0) << err.str();
  EXPECT_NE(out.str().find("The score bulletins are off"), std::string::npos) << out.str();
}

TEST_F(Flaninst, ShowListsThePlayersTheLeaderAndWhetherTheGameIsWon) {
  env.disk().Put("players.txt",
                 Roster({Playing("Ann", 300), Row("Bo Peep", "450,7,21,1,-5,1"), kFree, Playing("Di", 20)}));
  ASSERT_EQ(Run({"--show"}), 0) << err.str();
  const std::string s = out.str();
  EXPECT_NE(s.find("B  2  Bo Peep                        450      7   21      -5  A\n"), std::string::npos) << s;
  EXPECT_NE(s.find("D  4  Di"), std::string::npos) << s;
  EXPECT_EQ(s.find("C  3"), std::string::npos) << s;
  EXPECT_NE(s.find("3 of 20 slots taken."), std::string::npos) << s;
  EXPECT_NE(s.find("Leader: Bo Peep with 450 points."), std::string::npos) << s;
  EXPECT_NE(s.find("The game is not won yet"), std::string::npos) << s;
  EXPECT_NE(s.find("Nobody is in a call now.\n"), std::string::npos) << s;

  // Bo's call on another line holds his slot; one of a player removed
  // since holds slot C.
  env.disk().busy_holds = {{"CALL2.LCK", "06-15-2026 11:58:00"}, {"CALL3.LCK", "06-15-2026 11:59:30"}};
  ASSERT_EQ(Run({"--show"}), 0) << err.str();
  EXPECT_NE(out.str().find("In a call now: Bo Peep (slot B) since 06-15-2026 11:58:00.\n"
                           "In a call now: a player no longer on the roster (slot C) since 06-15-2026 11:59:30.\n"),
            std::string::npos)
      << out.str();
  EXPECT_EQ(out.str().find("Nobody is in a call"), std::string::npos) << out.str();
  env.disk().busy_holds.clear();

  env.disk().Put("players.txt", Roster({Playing("Ann", 500)}));
  ASSERT_EQ(Run({"--show"}), 0);
  EXPECT_NE(out.str().find("The game is won by Ann"), std::string::npos) << out.str();

  // The door reads players.txt by its exact name: a PLAYERS.TXT beside no
  // players.txt is no roster of a call, nor of flaninst's.
  env.disk().files.erase("players.txt");
  env.disk().Put("flan.cfg", "");
  env.disk().Put("PLAYERS.TXT", Roster({Playing("Ann", 500)}));
  ASSERT_EQ(Run({"--show"}), 0);
  EXPECT_NE(out.str().find("No game yet"), std::string::npos) << out.str();
  EXPECT_EQ(Run({"--new-game", "--yes"}), 0);
  EXPECT_EQ(env.disk().Get("PLAYERS.TXT"), Roster({Playing("Ann", 500)}));
}

}  // namespace
}  // namespace flan::testing
