// The roster for one call: the load's results and daily ration, the merging
// save (arithmetic, the caller's row, a newcomer whose slot another line
// took, the throw log that follows the caller), and failed saves.
#include <gtest/gtest.h>

#include <functional>

#include "door/base/door_error.h"
#include "gamefiles/roster.h"
#include "play/call_roster.h"
#include "support/fake_env.h"
#include "support/roster_text.h"
#include "support/expect_error.h"

namespace flan::testing {
namespace {

// A game directory in memory with one call's state.
class RosterCall : public ::testing::Test {
 protected:
  // Starts each load with a fresh CallState, so the caller, throw log and pies of an earlier load
  // can't leak into the next. The roster is not cleared here: tests that load several times rely
  // on the load to replace its rows.
  void Load(const std::string& caller, int today = 15) {
    call = CallState{};
    call.CallerName = caller;
    LoadCallRoster(env.disk(), today, call, roster);
  }
  std::string File() { return env.disk().Get(kRosterFile); }
  // Reads the rows back from the file rather than from `roster`, so a check through it sees what
  // was stored, not what the call holds in memory.
  RosterRows FileRows() { return ParseRoster(File(), 0); }

  FakeEnv env;
  CallState call;
  PlayerRoster roster;
};

// A missing file is no error at load. The load itself writes 20 free rows, 16 bytes each: an empty
// quoted name (2), six zeros with their commas (12) and CR LF (2). FreeSlot is then 1, the lowest.
TEST_F(RosterCall, MissingFileStartsANewGame) {
  Load("Jane Doe");
  EXPECT_EQ(File(), Roster({}));
  EXPECT_EQ(File().size(), 20u * 16u);
  EXPECT_EQ(call.CallerSlot, 0);
  EXPECT_EQ(call.FreeSlot, 1);
  EXPECT_EQ(call.ActivePlayers, 0);
  EXPECT_FALSE(call.GameWon);
  EXPECT_EQ(call.PiesInHand, 0);
}

// FreeSlot is the lowest unnamed slot, while CallerSlot and WinnerSlot take the highest match.
// With Jane in slots 1 and 3 and slot 2 free, the caller is 3, the free slot 2, and both rows
// count as active. Names must match in case, and a win needs at least 500 points.
TEST_F(RosterCall, LoadFindsCallerFreeSlotAndWinner) {
  struct {
    const char* name;
    std::vector<std::string> rows;
    int caller, free, active;
    bool won;
    int winner;
  } cases[] = {
      {"caller in slot 2", {Row("A", "100,0,0,0,0,0"), Row("Jane Doe", "100,0,0,0,0,0")}, 2, 3, 2, false, 0},
      {"name in two slots: the higher", {Row("Jane Doe", "1,0,0,0,0,0"), kFree, Row("Jane Doe", "1,0,0,0,0,0")}, 3, 2, 2, false, 0},
      {"case counts", {Row("jane doe", "1,0,0,0,0,0")}, 0, 2, 1, false, 0},
      {"499 is no win", {Row("A", "499,0,0,0,0,0")}, 0, 2, 1, false, 0},
      {"500 wins", {Row("A", "500,0,0,0,0,0")}, 0, 2, 1, true, 1},
      {"two winners: the higher", {Row("A", "600,0,0,0,0,0"), Row("B", "500,0,0,0,0,0")}, 0, 3, 2, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.disk().Put(kRosterFile, Roster(c.rows));
    Load("Jane Doe");
    EXPECT_EQ(call.CallerSlot, c.caller);
    EXPECT_EQ(call.FreeSlot, c.free);
    EXPECT_EQ(call.ActivePlayers, c.active);
    EXPECT_EQ(call.GameWon, c.won);
    EXPECT_EQ(call.WinnerSlot, c.winner);
  }
  // With all 20 slots named, FreeSlot is 0, which stands for no slot; real slots count from 1.
  std::vector<std::string> full(20, Row("X", "1,0,0,0,0,0"));
  env.disk().Put(kRosterFile, Roster(full));
  Load("Jane Doe");
  EXPECT_EQ(call.FreeSlot, 0);
  EXPECT_EQ(call.ActivePlayers, 20);
}

// On a new day the caller gets 15 pies plus the stored adjustment, and yesterday's rest is
// dropped: 15 - 10 = 5, 15 + 10 = 25. On the same day the pies left are kept and the adjustment is
// not applied again, so 4 with -5 stays 4. Only the day number is compared, and a stored 0 matches
// no day of the month.
TEST_F(RosterCall, DailyRation) {
  struct {
    const char* name;
    std::string numbers;  // points, pies left, last day, steal, adjustment, trap
    int today;
    double pies;
  } cases[] = {
      {"new day", "100,3,14,0,0,0", 15, 15},
      {"same day keeps what was left", "100,3,15,0,0,0", 15, 3},
      {"same day of a later month", "100,4,21,0,-5,0", 21, 4},
      {"new day after two thefts", "100,3,14,0,-10,0", 15, 5},
      {"new day after two failed thefts", "100,3,14,0,10,0", 15, 25},
      {"day 0 after too few players", "100,0,0,0,0,0", 15, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.disk().Put(kRosterFile, Roster({Row("Jane Doe", c.numbers)}));
    Load("Jane Doe", c.today);
    EXPECT_EQ(call.PiesInHand, c.pies);
  }
  // The file still holds only Jane's row from the last case, so this caller has no slot and gets
  // no ration.
  Load("Someone Else");
  EXPECT_EQ(call.PiesInHand, 0);
}

// The save takes the file as it is now and adds only what this call changed since its load. Points
// and adjustments are merged that way in every row. The caller's pies, day, theft and trap come
// from this call, while other players' come from the file.
TEST_F(RosterCall, SaveAddsThisCallsChangesToWhatAnotherLineSaved) {
  env.disk().Put(kRosterFile, Roster({Row("Jane Doe", "100,15,14,0,0,0"), Row("Bob Roe", "200,9,15,1,0,3"),
                                      Row("Ann Poe", "150,0,15,0,-5,0")}));
  Load("Jane Doe");
  // This call: Jane hits Bob twice, ducks once from Ann, steals from Ann.
  roster[1].PlayerPoints += 15;
  // Two hits at -5 each for Bob. Jane's 15 is two hits at +10 less 5 for the duck, and Ann gains
  // that 5.
  roster[2].PlayerPoints -= 10;
  roster[3].PlayerPoints += 5;
  roster[3].PieAdjustment -= 5;
  roster[1].LastPlayDay = 15;
  roster[1].StealAttempted = 1;
  roster[1].TrapTarget = 2;
  call.PiesInHand = 4;
  // Meanwhile another line: Bob +10 to 210, lowered Ann's adjustment,
  // moved Bob's trap and pies.
  env.disk().Put(kRosterFile, Roster({Row("Jane Doe", "95,15,14,0,5,0"), Row("Bob Roe", "210,2,15,1,0,1"),
                                      Row("Ann Poe", "145,0,15,0,-10,0")}));
  SaveResult result = SaveCallRoster(env.disk(), roster, call);
  EXPECT_EQ(result.caller_slot, 1);
  EXPECT_FALSE(result.moved);
  // Jane: 95 + 15 = 110, with her 4 pies from PiesInHand and the adjustment of 5 the other line
  // wrote. Bob: 210 - 10 = 200, keeping the other line's 2 pies and trap 1. Ann: 145 + 5 = 150,
  // and her adjustment is -10 - 5 = -15.
  EXPECT_EQ(File(), Roster({Row("Jane Doe", "110,4,15,1,5,2"), Row("Bob Roe", "200,2,15,1,0,1"),
                            Row("Ann Poe", "150,0,15,0,-15,0")}));
  // The merged rows also replace those in memory, so the call goes on from 200, not from its own
  // 190.
  EXPECT_EQ(roster[2].PlayerPoints, 200);
  EXPECT_TRUE(env.disk().locks_taken.count(kRosterLockFile));
  // A second save of the same call adds nothing twice.
  SaveCallRoster(env.disk(), roster, call);
  // The save moves the base for the differences to the merged values. Were the base left at the
  // load's 100, Jane's 15 would be added a second time.
  EXPECT_EQ(FileRows()[1].PlayerPoints, 110);
  EXPECT_EQ(FileRows()[2].PlayerPoints, 200);
}

TEST_F(RosterCall, MergeArithmeticPlusTenHereMinusFiveElsewhere) {
  env.disk().Put(kRosterFile, Roster({Row("Bob Roe", "100,0,0,0,0,0")}));
  Load("");
  roster[1].PlayerPoints += 10;
  env.disk().Put(kRosterFile, Roster({Row("Bob Roe", "95,0,0,0,0,0")}));
  SaveCallRoster(env.disk(), roster, call);
  EXPECT_EQ(FileRows()[1].PlayerPoints, 105);
}

// CallerSlot is 0 here, so the 9 pies belong to no row and the caller's name is not added.
TEST_F(RosterCall, OnlookerStoresOnlyTheMergedRows) {
  env.disk().Put(kRosterFile, Roster({Row("Bob Roe", "100,5,15,0,0,0")}));
  Load("Jane Doe");
  call.PiesInHand = 9;
  SaveCallRoster(env.disk(), roster, call);
  EXPECT_EQ(File(), Roster({Row("Bob Roe", "100,5,15,0,0,0")}));
}

TEST_F(RosterCall, NewcomerWhoseSlotAnotherLineTookMovesToTheLowestFreeSlot) {
  env.disk().Put(kRosterFile, Roster({Row("Bob Roe", "100,5,15,0,0,0")}));
  Load("Jane Doe");
  ASSERT_EQ(call.FreeSlot, 2);
  // Joining in memory, then a throw at Bob, a trap for herself, and a
  // throw logged against her own slot.
  call.CallerSlot = 2;
  // The row is in the file's order: name, points, pies left, last day, steal, adjustment, trap.
  roster[2] = {"Jane Doe", 100, 15, 15, 0, 0, 0};
  roster[2].PlayerPoints += 10;
  roster[1].PlayerPoints -= 5;
  roster[2].TrapTarget = 2;
  call.ThrowLog = {{1, kStraightHit}, {2, kMissed}};
  call.ThrowCount = 2;
  call.PiesInHand = 13;
  // Another line's newcomer took slot 2 and saved first, and was hit
  // since; slot 3 still holds what was written to its last player.
  env.disk().Put(kRosterFile, Roster({Row("Bob Roe", "100,5,15,0,0,0"), Row("Ann Poe", "100,15,15,0,0,0")}));
  env.disk().Put("FLAN2.HST", "Bob  hit you right on the face. Hahahahaha....\r\n");
  env.disk().Put("FLAN3.HST", "for the last player of slot 3\r\n");
  // Slot 2 now bears another name, so Jane's row goes to slot 3 and her +10 must not reach Ann's
  // points. Everything that named her old slot follows: her trap on herself and the second throw's
  // victim change from 2 to 3, while Bob's slot 1 stays.
  SaveResult result = SaveCallRoster(env.disk(), roster, call);
  EXPECT_EQ(result.caller_slot, 3);
  EXPECT_TRUE(result.moved);
  EXPECT_EQ(result.joined_slot, 3);
  // The joined slot's history is deleted, or Jane would read lines meant for its last player. Slot
  // 2's file is now Ann's and must survive.
  EXPECT_EQ(env.disk().Get("FLAN3.HST"), "<missing>");
  EXPECT_EQ(env.disk().Get("FLAN2.HST"), "Bob  hit you right on the face. Hahahahaha....\r\n");
  EXPECT_EQ(File(), Roster({Row("Bob Roe", "95,5,15,0,0,0"), Row("Ann Poe", "100,15,15,0,0,0"),
                            Row("Jane Doe", "110,13,15,0,0,3")}));
  EXPECT_EQ(call.CallerSlot, 3);
  ASSERT_EQ(call.ThrowLog.size(), 2u);
  EXPECT_EQ(call.ThrowLog[0].victim, 1);
  EXPECT_EQ(call.ThrowLog[1].victim, 3);
  EXPECT_EQ(roster[3].PlayerName, "Jane Doe");
  EXPECT_EQ(roster[2].PlayerName, "Ann Poe");
}

// A newcomer is matched by name against the file at save. Since the other line already stored her,
// only her change since joining counts: 95 + 10 = 105. She did not join in this save, so
// joined_slot is 0 and the history stays.
TEST_F(RosterCall, SameNewcomerJoiningOnTwoLinesIsCountedOnce) {
  env.disk().Put(kRosterFile, Roster({Row("Bob Roe", "100,5,15,0,0,0")}));
  Load("Jane Doe");
  call.CallerSlot = 2;
  roster[2] = {"Jane Doe", kNewcomerPoints, 15, 15, 0, 0, 0};
  roster[2].PlayerPoints += 10;
  // Her other line joined her into slot 2 too and lost 5 there: the slot's
  // history file is hers since that save.
  env.disk().Put(kRosterFile, Roster({Row("Bob Roe", "100,5,15,0,0,0"), Row("Jane Doe", "95,14,15,0,0,0")}));
  env.disk().Put("FLAN2.HST", "Bob  hit you right on the face. Hahahahaha....\r\n");
  SaveResult result = SaveCallRoster(env.disk(), roster, call);
  EXPECT_EQ(result.caller_slot, 2);
  EXPECT_FALSE(result.moved);
  EXPECT_EQ(result.joined_slot, 0);
  EXPECT_EQ(FileRows()[2].PlayerPoints, 105);
  EXPECT_EQ(env.disk().Get("FLAN2.HST"), "Bob  hit you right on the face. Hahahahaha....\r\n");
}

// When the last free slot is gone at save, the newcomer becomes an onlooker with slot 0. The throw
// at her own slot 20 is dropped from the log, since that slot is now someone else's; the throw at
// slot 1 is kept.
TEST_F(RosterCall, NewcomerIsNotStoredWhenNoSlotIsLeft) {
  std::vector<std::string> nineteen(19, Row("X", "100,0,0,0,0,0"));
  env.disk().Put(kRosterFile, Roster(nineteen));
  Load("Jane Doe");
  call.CallerSlot = call.FreeSlot;
  roster[20] = {"Jane Doe", 100, 15, 15, 0, 0, 0};
  call.ThrowLog = {{20, kMissed}, {1, kMissed}};
  std::vector<std::string> full(20, Row("X", "100,0,0,0,0,0"));
  full[19] = Row("Late Comer", "100,15,15,0,0,0");
  env.disk().Put(kRosterFile, Roster(full));
  env.disk().Put("FLAN20.HST", "the late comer's\r\n");
  SaveResult result = SaveCallRoster(env.disk(), roster, call);
  EXPECT_EQ(result.caller_slot, 0);
  EXPECT_EQ(result.joined_slot, 0);
  EXPECT_EQ(env.disk().Get("FLAN20.HST"), "the late comer's\r\n");
  EXPECT_EQ(File(), Roster(full));
  EXPECT_EQ(call.CallerSlot, 0);
  ASSERT_EQ(call.ThrowLog.size(), 1u);
  EXPECT_EQ(call.ThrowLog[0].victim, 1);
}

// A failed save must leave both the rows and PointsAtLoad as they were, so the call's +10 is still
// there as a difference. A file missing at save is an error, unlike at load, where it starts a new
// game.
TEST_F(RosterCall, FailedSaveChangesNeitherTheFileNorTheCall) {
  const std::string before = Roster({Row("Jane Doe", "100,15,14,0,0,0")});
  struct {
    const char* name;
    std::function<void()> fault;
    int number, step;
  } cases[] = {
      {"damaged at save", [&] { env.disk().Put(kRosterFile, "\"Jane Doe\",1,2\r\n"); }, kReadPastEnd, 206},
      {"unreadable", [&] { env.disk().fail_read[kRosterFile] = EACCES; }, kPermissionDenied, 205},
      {"disk full", [&] { env.disk().fail_write[kRosterFile] = ENOSPC; }, kDiskFull, 207},
      {"removed by the sysop", [&] { env.disk().files.erase(kRosterFile); }, kFileNotFound, 205},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.disk().Put(kRosterFile, before);
    // The fixture's disk is shared by all cases, so the last case's fault is cleared before the
    // load.
    env.disk().fail_read.clear();
    env.disk().fail_write.clear();
    Load("Jane Doe");
    roster[1].PlayerPoints += 10;
    c.fault();
    // Taken after the fault, because two of the faults change or remove the file themselves.
    const std::string file_before = File();
    EXPECT_TRUE(FailsWith(c.number, c.step, [&] { SaveCallRoster(env.disk(), roster, call); }));
    EXPECT_EQ(File(), file_before);
    EXPECT_EQ(roster[1].PlayerPoints, 110);
    EXPECT_EQ(roster.PointsAtLoad[1], 100);
  }
}

// A damaged file is not treated as a missing one: the load fails and writes no new game over it.
// Bad contents fail at step 202, a failed read at step 201, with the error number chosen by its
// cause.
TEST_F(RosterCall, DamagedOrUnreadableFileAtLoadFailsAndIsLeftAlone) {
  env.disk().Put(kRosterFile, "\"Jane Doe\",100\r\n");
  EXPECT_TRUE(FailsWith(kReadPastEnd, 202, [&] { Load("Jane Doe"); }));
  EXPECT_EQ(File(), "\"Jane Doe\",100\r\n");
  struct {
    int errno_value, number;
  } cases[] = {
      {EACCES, kPermissionDenied},
      {kNotARegularFile, kBadFileMode},  // a FIFO or a device
      {ELOOP, kBadFileMode},             // a symbolic link
      {kFileTooLarge, kFileTooLong},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.errno_value);
    env.disk().fail_read[kRosterFile] = c.errno_value;
    EXPECT_TRUE(FailsWith(c.number, 201, [&] { Load("Jane Doe"); }));
  }
}

// Rows near the limit of what the load takes once came back from a save
// past it, and every later call failed with error 13.
TEST_F(RosterCall, SaveHoldsEveryNumberInsideWhatTheLoadTakes) {
  // Numbers are held at 2147483647 and -2147483647 instead of wrapping: 2147483640 + 10 is stored
  // as 2147483647. The new day's 15 pies plus the largest adjustment stop there too. Trap 21 is
  // beyond the 20 slots and becomes 0, no trap.
  struct {
    const char* name;
    std::string row;  // slot 1, "Jane Doe", as the file holds it at load
    std::function<void(PlayerRoster&, CallState&)> call_changes;
    PlayerRow want;
  } cases[] = {
      {"points past the top", "2147483640,3,15,0,0,0", [](PlayerRoster& r, CallState&) { r[1].PlayerPoints += 10; },
       {"Jane Doe", 2147483647, 3, 15, 0, 0, 0}},
      {"points past the bottom", "-2147483640,3,15,0,0,0",
       [](PlayerRoster& r, CallState&) { r[1].PlayerPoints -= 20; }, {"Jane Doe", -2147483647, 3, 15, 0, 0, 0}},
      {"adjustment past the top", "100,3,15,0,2147483645,0",
       [](PlayerRoster& r, CallState&) { r[1].PieAdjustment += 5; }, {"Jane Doe", 100, 3, 15, 0, 2147483647, 0}},
      {"a new day's pies past the top", "100,3,14,0,2147483647,0", [](PlayerRoster&, CallState&) {},
       {"Jane Doe", 100, 2147483647, 14, 0, 2147483647, 0}},
      {"trap on no slot", "100,3,15,0,0,0", [](PlayerRoster& r, CallState&) { r[1].TrapTarget = 21; },
       {"Jane Doe", 100, 3, 15, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.disk().Put(kRosterFile, Roster({Row("Jane Doe", c.row)}));
    Load("Jane Doe");
    c.call_changes(roster, call);
    SaveCallRoster(env.disk(), roster, call);
    // Loading again proves that the load accepts what the save wrote, and the comparison then uses
    // the row as stored.
    Load("Jane Doe");
    EXPECT_EQ(roster[1], c.want) << File().substr(0, 40);
  }
}

}  // namespace
}  // namespace flan::testing
