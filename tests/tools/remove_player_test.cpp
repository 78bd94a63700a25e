// flaninst --remove-player in-process on the fake game directory: what it
// frees (the rows, their history files, the traps set for them, the slots'
// numbers) and what it refuses with status 2 and nothing written.
#include <gtest/gtest.h>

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
  // A lower-case letter is accepted and shown as slot B.
  EXPECT_EQ(Run({"--remove-player", "b"}, "n\n"), 1);
  EXPECT_NE(out.str().find("Remove Bo Peep (slot B, 450 points) from the game"), std::string::npos) << out.str();
  EXPECT_EQ(env.disk().Get("players.txt"), kStart);

  ASSERT_EQ(Run({"--remove-player", "b", "C"}, "y\n"), 0) << err.str();
  // The last number of a row is the slot a trap is set for. Ann and Di both held 2, Bo's slot, and
  // go to 0; Cy's trap for Ann goes with his row. The others do not move up: Di stays in the
  // fourth slot.
  EXPECT_EQ(env.disk().Get("players.txt"),
            Roster({Row("Ann", "300,3,21,1,0,0"), kFree, kFree, Row("Di", "20,1,19,0,0,0")}));
  EXPECT_EQ(env.disk().Get("FLAN2.HST"), "<missing>");
  EXPECT_EQ(env.disk().Get("FLAN4.HST"), "kept\r\n");
  EXPECT_TRUE(env.disk().locks_taken.count("players.lck"));
  EXPECT_TRUE(env.disk().locks_taken.count("FLAN2.LCK"));
  const RosterIdentity identity = ReadRosterIdentity(env.disk());
  // Indexed from 1, so slot[2] is B. The number rises for the freed slots only; Ann's stays 0.
  EXPECT_EQ(identity.slot[2], 1);
  EXPECT_EQ(identity.slot[3], 1);
  EXPECT_EQ(identity.slot[1], 0);
  EXPECT_NE(out.str().find("Removed Bo Peep from slot B, the history file FLAN2.HST and 2 traps set for them."),
            std::string::npos)
      << out.str();
  // Cy had no history file: the message does not claim one was removed.
  EXPECT_NE(out.str().find("Removed Cy from slot C and 0 traps set for them (there was no history file)."),
            std::string::npos)
      << out.str();
}

TEST_F(RemovePlayer, BadLettersAFreeSlotAndAMissingRosterWriteNothing) {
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
      {"a free slot", {"--remove-player", "A", "E", "--yes"}, true, "slot E is free: nobody to remove"},
      {"no roster", {"--remove-player", "A", "--yes"}, false, "there is no players.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.roster) env.disk().files.erase("players.txt");
    // Taken after the roster may have been erased, so the missing-roster case also proves that no
    // new file appears.
    const auto before = env.disk().files;
    // The "y" is there so that a question wrongly asked would be agreed to and show up as a
    // change. With A and the free slot E together the whole request is refused, and Ann stays too.
    EXPECT_EQ(Run(c.args, "y\n"), 2);
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("Nothing was written."), std::string::npos) << err.str();
    EXPECT_TRUE(env.disk().files == before);
    // Puts the roster back for the next case, which may follow one that erased it.
    env.disk().Put("players.txt", kStart);
  }
}

}  // namespace
}  // namespace flan::testing
