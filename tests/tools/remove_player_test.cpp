// flaninst --remove-player in-process on the fake game directory: what it
// asks and says, a removal stopped midway and finished by a second run, an
// empty slot, and what it refuses with status 2 and nothing written (the
// removal's writes are in tests/gamefiles/sysop_changes_test.cpp).
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sstream>

#include "gamefiles/roster.h"
#include "gamefiles/roster_identity.h"
#include "support/fake_env.h"
#include "support/fake_file_view.h"
#include "support/roster_text.h"
#include "tools/flaninst.h"

namespace flan::testing {
namespace {

// Runs --remove-player against a roster in which players have set traps for one another, and
// compares the disk before and after. The constructor puts the starting files in place for each
// test; Run empties the output streams but leaves the disk, so successive runs build on each
// other. The tests separate a refused question (status 1), a removal (status 0) and a bad request
// (status 2), and the first and last of these must leave the files as they were.
class RemovePlayer : public ::testing::Test {
 protected:
  // Uses kStart and env although they are declared further down: members are initialised before
  // the constructor body runs.
  RemovePlayer() {
    env.disk().Put("players.txt", kStart);
    env.disk().Put("FLAN2.HST", "Ann  hit you right on the face. Hahahahaha....\r\n");
    env.disk().Put("FLAN4.HST", "kept\r\n");
  }
  // Reports every directory as present, so a refusal here cannot come from a directory check.
  int Run(const std::vector<std::string>& args, const std::string& answers = "") {
    std::istringstream in(answers);
    out.str("");
    err.str("");
    return tools::RunFlaninst(args, {in, out, err}, env.disk(), view, env.clock(),
                              [](const std::string&) { return true; });
  }

  // Ann (A) and Di (D) set traps for Bo (B); Cy (C) for Ann.
  const std::string kStart = Roster({Row("Ann", "300,3,21,1,0,2"), Row("Bo Peep", "450,7,21,1,-5,1"),
                                     Row("Cy", "90,0,20,0,0,1"), Row("Di", "20,1,19,0,0,2")});
  FakeEnv env;
  FakeFileView view{env.disk()};
  std::ostringstream out, err;
};

TEST_F(RemovePlayer, FreesTheSlotsTheirHistoryAndTheTrapsSetForThem) {
  EXPECT_EQ(Run({"--remove-player", "b"}, "n\n"), 1);
  EXPECT_NE(out.str().find("Remove Bo Peep (slot B, 450 points) from the game"), std::string::npos) << out.str();
  EXPECT_EQ(env.disk().Get("players.txt"), kStart);

  ASSERT_EQ(Run({"--remove-player", "b", "C"}, "y\n"), 0) << err.str();
  EXPECT_EQ(env.disk().Get("players.txt"),
            Roster({Row("Ann", "300,3,21,1,0,0"), kFree, kFree, Row("Di", "20,1,19,0,0,0")}));
  EXPECT_EQ(env.disk().Get("FLAN2.HST"), "<missing>");
  EXPECT_EQ(ReadRosterIdentity(env.disk()).slot[2], 1);
  EXPECT_NE(out.str().find("Removed Bo Peep from slot B, the history file FLAN2.HST and 2 traps set for them."),
            std::string::npos)
      << out.str();
  // Cy had no history file: the message does not claim one was removed.
  EXPECT_NE(out.str().find("Removed Cy from slot C and 0 traps set for them (there was no history file)."),
            std::string::npos)
      << out.str();
}

// A run stopped midway (each stop is in tests/gamefiles/
// sysop_changes_test.cpp) says so and asks to be run again; the run again
// says what it finished.
TEST_F(RemovePlayer, ARunStoppedMidwaySaysSoAndTheNextRunWhatItFinished) {
  env.disk().fail_write["players.id"] = EIO;
  EXPECT_EQ(Run({"--remove-player", "B", "--yes"}), 1);
  EXPECT_NE(err.str().find("run this again"), std::string::npos) << err.str();
  env.disk().fail_later_write["players.id"] = {1, EIO};
  EXPECT_EQ(Run({"--remove-player", "B", "--yes"}), 1);
  EXPECT_NE(err.str().find("run this again"), std::string::npos) << err.str();
  EXPECT_EQ(ParseRoster(env.disk().Get("players.txt"), 0)[2], PlayerRow{});

  ASSERT_EQ(Run({"--remove-player", "B", "--yes"}), 0) << err.str();
  EXPECT_NE(out.str().find("Finished freeing slot B: a new number, the history file FLAN2.HST removed."),
            std::string::npos)
      << out.str();
  EXPECT_EQ(env.disk().Get("FLAN2.HST"), "<missing>");
}

// A free slot is empty when nothing of a player is left in it: then it is
// named as such and nothing is written; with anything left the removal is
// finished as after a run that stopped.
TEST_F(RemovePlayer, AnEmptySlotIsSaidToBeEmptyAndAnythingLeftIsFreed) {
  struct {
    const char* name;
    std::function<void(FakeFiles&)> left;
    bool empty;
  } cases[] = {
      {"never had a player", [](FakeFiles&) {}, true},
      {"its history file", [](FakeFiles& disk) { disk.Put("FLAN5.HST", "old\r\n"); }, false},
      {"a trap set for it",
       [&](FakeFiles& disk) {
         disk.Put("players.txt", Roster({Row("Ann", "300,3,21,1,0,5"), Row("Bo Peep", "450,7,21,1,-5,1"),
                                         Row("Cy", "90,0,20,0,0,1"), Row("Di", "20,1,19,0,0,2")}));
       },
       false},
      {"a removal marked and not finished",
       [](FakeFiles& disk) {
         RosterIdentity identity;
         identity.removing[5] = true;
         disk.Put("players.id", FormatRosterIdentity(identity));
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.disk().files.erase("players.id");
    env.disk().files.erase("FLAN5.HST");
    env.disk().Put("players.txt", kStart);
    c.left(env.disk());
    env.disk().events.clear();
    const auto before = env.disk().files;
    ASSERT_EQ(Run({"--remove-player", "E"}, "y\n"), 0) << err.str();
    const bool said_empty = out.str().find("Slot E holds no player and nothing of one") != std::string::npos;
    EXPECT_EQ(said_empty, c.empty) << out.str();
    if (c.empty) {
      EXPECT_TRUE(env.disk().files == before) << "something was written";
      EXPECT_TRUE(env.disk().events.empty());
      continue;
    }
    EXPECT_NE(out.str().find("Finished freeing slot E: a new number"), std::string::npos) << out.str();
    EXPECT_EQ(env.disk().Get("FLAN5.HST"), "<missing>");
    for (const PlayerRow& row : ParseRoster(env.disk().Get("players.txt"), 0)) EXPECT_NE(row.TrapTarget, 5);
    const RosterIdentity identity = ReadRosterIdentity(env.disk());
    EXPECT_EQ(identity.slot[5], 1);
    EXPECT_FALSE(identity.removing[5]);
  }
  // Beside a player, an empty slot is named and the player removed.
  env.disk().files.erase("players.id");
  ASSERT_EQ(Run({"--remove-player", "E", "B", "--yes"}), 0) << err.str();
  EXPECT_NE(out.str().find("Slot E holds no player"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("Removed Bo Peep from slot B"), std::string::npos) << out.str();
  EXPECT_EQ(ReadRosterIdentity(env.disk()).slot[5], 0);
}

TEST_F(RemovePlayer, ALetterGivenTwiceRemovesOnce) {
  ASSERT_EQ(Run({"--remove-player", "b", "B", "--yes"}), 0) << err.str();
  EXPECT_EQ(ReadRosterIdentity(env.disk()).slot[2], 1);
  const std::string said = out.str();
  EXPECT_EQ(said.find("Removed Bo Peep"), said.rfind("Removed Bo Peep")) << said;
  EXPECT_EQ(said.find("slot B, 450 points"), std::string::npos) << "asked with --yes: " << said;
}

TEST_F(RemovePlayer, BadLettersAndAMissingRosterWriteNothing) {
  struct {
    const char* name;
    std::vector<std::string> args;
    bool roster;
    std::string message;
  } cases[] = {
      {"no letter", {"--remove-player"}, true, "needs the letter of a slot"},
      {"no letter before the next option", {"--remove-player", "--yes"}, true, "needs the letter of a slot"},
      {"past T", {"--remove-player", "U"}, true, "slot letters A to T"},
      {"a digit", {"--remove-player", "2"}, true, "slot letters A to T"},
      {"two letters in one", {"--remove-player", "AB"}, true, "slot letters A to T"},
      {"with --show", {"--remove-player", "A", "--show"}, true, "goes without --show"},
      {"no roster", {"--remove-player", "A", "--yes"}, false, "there is no players.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.roster) env.disk().files.erase("players.txt");
    const auto before = env.disk().files;
    EXPECT_EQ(Run(c.args, "y\n"), 2);
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("Nothing was written."), std::string::npos) << err.str();
    EXPECT_TRUE(env.disk().files == before);
    env.disk().Put("players.txt", kStart);
  }
}

}  // namespace
}  // namespace flan::testing
