// The game's and the slots' numbers in players.id: the file's form, and what
// they keep a call of an ended game, or of a removed player, from writing:
// its save, its row, its history entries.
#include <gtest/gtest.h>

#include "gamefiles/history.h"
#include "gamefiles/roster.h"
#include "gamefiles/roster_identity.h"
#include "gamefiles/roster_lock.h"
#include "gamefiles/sysop_changes.h"
#include "support/expect_error.h"
#include "support/fake_env.h"
#include "support/roster_text.h"

namespace flan::testing {
namespace {

TEST(RosterIdentityFile, NumbersComeBackAndADamagedFileFails) {
  RosterIdentity identity;
  identity.game = 7;
  identity.slot[1] = 3;
  identity.slot[20] = 2147483647;
  const std::string text = FormatRosterIdentity(identity);
  EXPECT_EQ(text.substr(0, 9), "7\r\n3\r\n0\r\n");
  EXPECT_EQ(ParseRosterIdentity(text, 254), identity);
  EXPECT_TRUE(FailsWith(kReadPastEnd, 254, [&] { ParseRosterIdentity("7\r\n3\r\n", 254); }));
  EXPECT_TRUE(FailsWith(kBadData, 254, [&] { ParseRosterIdentity("7\r\n1.5\r\n" + text, 254); }));
  // Slots whose removal is unfinished: one line after the numbers.
  RosterIdentity removing = identity;
  removing.removing[2] = removing.removing[17] = true;
  EXPECT_EQ(FormatRosterIdentity(removing), text + "2,17\r\n");
  EXPECT_EQ(ParseRosterIdentity(text + "2,17\r\n", 254), removing);
  EXPECT_TRUE(FailsWith(kBadData, 254, [&] { ParseRosterIdentity(text + "21\r\n", 254); }));

  FakeEnv env;
  EXPECT_EQ(ReadRosterIdentity(env.disk()), RosterIdentity{});  // no file: a directory of before
}

// Two calls on the fake game directory: Ann of slot 1, Bob of slot 2, Cy
// of slot 3 whose trap is set for Bob.
class TwoGames : public ::testing::Test {
 protected:
  TwoGames() {
    env.disk().Put(kRosterFile, FormatRoster(RowsOf({{1, "Ann Ace", 100, 15, 14},
                                                     {2, "Bob Bee", 100, 15, 14},
                                                     {3, "Cy Sea", 100, 15, 14, 0, 2}})));
  }
  // A call's load: the slot it found for `name`.
  int Load(PlayerRoster& roster, const std::string& name) {
    return LoadRoster(env.disk(), 15, name, roster).caller_slot;
  }
  // flaninst --remove-player of one slot's player.
  void RemoveFromRoster(int slot) {
    const std::string name = ParseRoster(env.disk().Get(kRosterFile), 0)[slot].PlayerName;
    ASSERT_EQ(RemovePlayers(env.disk(), {{slot, name}}).removed.size(), 1u);
  }
  // A newcomer's whole call: load, join the free slot, save.
  void NewcomerJoins(const std::string& name, double points) {
    PlayerRoster roster;
    const LoadResult found = LoadRoster(env.disk(), 15, name, roster);
    ASSERT_GT(found.free_slot, 0);
    roster[found.free_slot] = {name, points, 15, 15, 0, 0, 0};
    SaveRoster(env.disk(), roster, found.free_slot, 15);
  }
  FakeEnv env;
};

// The sysop starts a new game while Ann's call runs, and a newcomer plays
// the first call of it: Ann's save must not merge into the new game.
TEST_F(TwoGames, ACallOfTheOldGameNeverSavesIntoTheNewOne) {
  for (bool by_flaninst : {true, false}) {
    SCOPED_TRACE(by_flaninst ? "flaninst --new-game" : "players.txt deleted by hand");
    PlayerRoster ann;
    ASSERT_EQ(Load(ann, "Ann Ace"), 1);
    ann[2].PlayerPoints -= 5;  // a hit on Bob
    ann[1].PlayerPoints += 10;
    ann[1].TrapTarget = 2;
    if (by_flaninst)
      ASSERT_TRUE(StartNewGame(env.disk(), {"06-15-26"}).started);
    else
      env.disk().files.erase(kRosterFile);
    NewcomerJoins("New Comer", 120);
    const std::string new_game = env.disk().Get(kRosterFile);
    EXPECT_TRUE(FailsWith(kFileNotFound, 205, [&] { SaveRoster(env.disk(), ann, 1, 5); }));
    EXPECT_EQ(env.disk().Get(kRosterFile), new_game);
    // Nor do its history entries land in the new game's files.
    EXPECT_FALSE(AppendEntryIfStillThere(env.disk(), ann.IdentityAtLoad, 1, ThrowLine("Ann", kMissed)));
    EXPECT_EQ(env.disk().Get(HistoryFileName(1)), "<missing>");
    // Back to the two-player game for the next round.
    env.disk().Put(kRosterFile, FormatRoster(RowsOf({{1, "Ann Ace", 100, 15, 14}, {2, "Bob Bee", 100, 15, 14}})));
  }
}

// The sysop removes Bob while Bob's and Cy's calls run; a newcomer takes
// Bob's slot and saves first.
TEST_F(TwoGames, ARemovedPlayersCallNeverWritesItsRowAndWhatOthersAimAtTheSlotLandsNowhere) {
  PlayerRoster bob, cy;
  ASSERT_EQ(Load(bob, "Bob Bee"), 2);
  ASSERT_EQ(Load(cy, "Cy Sea"), 3);
  bob[2].PlayerPoints += 10;
  bob[2].TrapTarget = 1;
  cy[2].PlayerPoints -= 5;       // Cy hit Bob...
  cy[2].PieAdjustment -= 5;      // ...and stole from him
  cy[3].PlayerPoints += 10;
  cy[1].PlayerPoints -= 5;       // and hit Ann
  RemoveFromRoster(2);
  EXPECT_FALSE(AppendEntryIfStillThere(env.disk(), cy.IdentityAtLoad, 2, ThrowLine("Cy", kStraightHit)));
  EXPECT_TRUE(AppendEntryIfStillThere(env.disk(), cy.IdentityAtLoad, 1, ThrowLine("Cy", kStraightHit)));
  NewcomerJoins("New Comer", 100);
  const PlayerRow newcomer = ParseRoster(env.disk().Get(kRosterFile), 0)[2];
  ASSERT_EQ(newcomer.PlayerName, "New Comer");

  const std::string before = env.disk().Get(kRosterFile);
  EXPECT_TRUE(FailsWith(kFileNotFound, 209, [&] { SaveRoster(env.disk(), bob, 2, 3); }));
  EXPECT_EQ(env.disk().Get(kRosterFile), before);

  const SaveResult saved = SaveRoster(env.disk(), cy, 3, 9);
  EXPECT_TRUE(saved.freed[2]);
  EXPECT_FALSE(saved.freed[1]);
  const RosterRows rows = ParseRoster(env.disk().Get(kRosterFile), 0);
  EXPECT_EQ(rows[2], newcomer);
  EXPECT_EQ(rows[3].PlayerPoints, 110);
  EXPECT_EQ(rows[3].TrapTarget, 0) << "Cy's trap for Bob would catch the newcomer";
  EXPECT_EQ(rows[1].PlayerPoints, 95);
  EXPECT_EQ(env.disk().Get(HistoryFileName(2)), "<missing>");
  // After the save the newcomer is Cy's to aim at.
  EXPECT_TRUE(AppendEntryIfStillThere(env.disk(), cy.IdentityAtLoad, 2, ThrowLine("Cy", kMissed)));
}

}  // namespace
}  // namespace flan::testing
