// The sysop's changes of the game (gamefiles/sysop_changes.h) on the fake
// game directory: a new game records its master and takes the roster away;
// a removal frees its slots in the lock's order, and one killed or stopped
// at any of its writes is finished by the next run (flaninst's questions
// and reports of them are in tests/tools).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>

#include "door/base/items.h"
#include "gamefiles/hall_of_fame.h"
#include "gamefiles/roster.h"
#include "gamefiles/roster_identity.h"
#include "gamefiles/sysop_changes.h"
#include "support/expect_error.h"
#include "support/fake_env.h"
#include "support/fame_text.h"
#include "support/roster_text.h"

namespace flan::testing {
namespace {

TEST(StartNewGame, RecordsTheMasterOnTopAndRemovesTheRoster) {
  struct {
    const char* name;
    std::string roster;
    std::optional<std::string> fame;
    std::string want_top;
    std::string want_last;
  } cases[] = {
      {"won: the winner on top, the oldest of ten drops",
       Roster({Playing("Ann", 300), Playing("Bo", 505), Playing("Cy", 90)}), TenGames(), "\"Bo\",\"12-22-26\"",
       "\"Master 9\",\"08-01-26\""},
      {"two at 500: the door's winner, the higher slot", Roster({Playing("Ann", 520), Playing("Bo", 505)}), TenGames(),
       "\"Bo\",\"12-22-26\"", "\"Master 9\",\"08-01-26\""},
      {"not won: the leader", Roster({Playing("Ann", 300), Playing("Bo", 450)}), TenGames(), "\"Bo\",\"12-22-26\"",
       "\"Master 9\",\"08-01-26\""},
      {"no hall of fame yet", Roster({Playing("Ann", 500)}), std::nullopt, "\"Ann\",\"12-22-26\"", "\"\",\"\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFiles disk;
    disk.Put("players.txt", c.roster);
    if (c.fame) disk.Put("hiscores.txt", *c.fame);
    ASSERT_TRUE(StartNewGame(disk, {"12-22-26"}).started);
    std::vector<std::string> lines = SplitLines(disk.Get("hiscores.txt"));
    ASSERT_EQ(lines.size(), 10u) << disk.Get("hiscores.txt");
    EXPECT_EQ(lines.front(), c.want_top);
    EXPECT_EQ(lines.back(), c.want_last);
    EXPECT_NO_THROW(ParseHallOfFame(disk.Get("hiscores.txt")));
    EXPECT_EQ(disk.Get("players.txt"), "<missing>");
    EXPECT_TRUE(disk.locks_taken.count("players.lck"));
    // The next game's number: a call of this game then saves nothing.
    EXPECT_EQ(ReadRosterIdentity(disk).game, 1);
  }
}

// Ann (A) and Di (D) set traps for Bo (B); Cy (C) for Ann.
const std::string kStart = Roster({Row("Ann", "300,3,21,1,0,2"), Row("Bo Peep", "450,7,21,1,-5,1"),
                                   Row("Cy", "90,0,20,0,0,1"), Row("Di", "20,1,19,0,0,2")});
const std::string kBosHistory = "Ann  hit you right on the face. Hahahahaha....\r\n";

TEST(RemovePlayers, FreesTheSlotsTheirHistoryAndTheTrapsSetForThemInTheLocksOrder) {
  FakeFiles disk;
  disk.Put("players.txt", kStart);
  disk.Put("FLAN2.HST", kBosHistory);
  disk.Put("FLAN4.HST", "kept\r\n");
  const RemovalDone done = RemovePlayers(disk, {{2, "Bo Peep"}, {3, "Cy"}});
  EXPECT_EQ(disk.Get("players.txt"), Roster({Row("Ann", "300,3,21,1,0,0"), kFree, kFree, Row("Di", "20,1,19,0,0,0")}));
  ASSERT_EQ(done.removed.size(), 2u);
  EXPECT_EQ(done.removed[0].name, "Bo Peep");
  EXPECT_EQ(done.removed[0].traps, 2);
  EXPECT_TRUE(done.removed[0].had_history);
  EXPECT_FALSE(done.removed[1].had_history);
  EXPECT_EQ(disk.Get("FLAN2.HST"), "<missing>");
  EXPECT_EQ(disk.Get("FLAN4.HST"), "kept\r\n");
  EXPECT_TRUE(disk.locks_taken.count("players.lck"));
  EXPECT_TRUE(disk.locks_taken.count("FLAN2.LCK"));
  // players.id marks both slots before the rows and takes their new
  // numbers after them, in one write.
  const auto& e = disk.events;
  EXPECT_EQ(std::count(e.begin(), e.end(), "replace players.id"), 2);
  const auto rows_written = std::find(e.begin(), e.end(), "unflushed players.txt");
  EXPECT_LT(std::find(e.begin(), e.end(), "replace players.id"), rows_written);
  EXPECT_NE(std::find(rows_written, e.end(), "replace players.id"), e.end());
  const RosterIdentity identity = ReadRosterIdentity(disk);
  EXPECT_EQ(identity.slot[2], 1);
  EXPECT_EQ(identity.slot[3], 1);
  EXPECT_EQ(identity.slot[1], 0);
}

// Bo's call runs while the sysop removes him. The first run dies at each
// of its writes in turn (the roster, players.id, the history file), or a
// history lock held past the wait stops it; the same removal asked again
// (of the slot as the roster holds it then) finishes: the slot is free,
// its number changed, its history gone, the traps at it cleared, and Bo's
// running call saves nothing.
TEST(RemovePlayers, ARunKilledOrStoppedMidwayIsFinishedByTheNextRun) {
  struct {
    const char* name;
    std::function<void(FakeFiles&)> stop;
  } cases[] = {
      {"killed at the mark in players.id", [](FakeFiles& disk) { disk.fail_write["players.id"] = EIO; }},
      {"killed at the roster's write", [](FakeFiles& disk) { disk.fail_write["players.txt"] = EIO; }},
      // The row is free then, and without a history file only the mark
      // tells that the new number is still due.
      {"killed at the new number in players.id", [](FakeFiles& disk) { disk.fail_later_write["players.id"] = {1, EIO}; }},
      {"killed at the history file", [](FakeFiles& disk) { disk.fail_write["FLAN2.HST"] = EIO; }},
      {"stopped by a held history lock", [](FakeFiles& disk) { disk.fail_lock["FLAN2.LCK"] = ETIMEDOUT; }},
  };
  for (const auto& c : cases)
  for (bool history : {false, true}) {
    SCOPED_TRACE(std::string(c.name) + (history ? "" : ", no history file"));
    FakeFiles disk;
    disk.Put("players.txt", kStart);
    if (history) disk.Put("FLAN2.HST", kBosHistory);
    PlayerRoster bo;
    ASSERT_EQ(LoadRoster(disk, 21, "Bo Peep", bo).caller_slot, 2);
    bo[2].PlayerPoints += 10;
    c.stop(disk);
    EXPECT_THROW(RemovePlayers(disk, {{2, "Bo Peep"}}), DoorError);

    const std::string left = ParseRoster(disk.Get("players.txt"), 0)[2].PlayerName;
    const RemovalDone done = RemovePlayers(disk, {{2, left}});
    ASSERT_EQ(done.removed.size(), 1u);
    const RosterRows rows = ParseRoster(disk.Get("players.txt"), 0);
    EXPECT_EQ(rows[2], PlayerRow{});
    EXPECT_EQ(rows[1].TrapTarget, 0);
    EXPECT_EQ(rows[4].TrapTarget, 0);
    EXPECT_GE(ReadRosterIdentity(disk).slot[2], 1);
    EXPECT_EQ(disk.Get("FLAN2.HST"), "<missing>");
    const std::string after = disk.Get("players.txt");
    EXPECT_TRUE(FailsWith(kFileNotFound, 209, [&] { SaveRoster(disk, bo, 2, 7); }));
    EXPECT_EQ(disk.Get("players.txt"), after);
    EXPECT_FALSE(ReadRosterIdentity(disk).removing[2]);
  }
}

}  // namespace
}  // namespace flan::testing
