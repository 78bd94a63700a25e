// The roster lock (gamefiles/roster_lock.h), the one road by which
// players.txt and players.id change: the numbers it writes, the flush after
// it is let go, and twenty lines saving at once in real processes, killed at
// random moments too.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <iostream>
#include <random>
#include <sstream>

#include "gamefiles/lock_files.h"
#include "gamefiles/many_lines.h"
#include "gamefiles/roster.h"
#include "gamefiles/roster_identity.h"
#include "gamefiles/roster_lock.h"
#include "support/fake_env.h"
#include "support/roster_text.h"

namespace flan::testing {
namespace {

namespace fs = std::filesystem;

// Temporary files of the roster's replace in the game directory.
int Temporaries() {
  int n = 0;
  for (const auto& e : fs::directory_iterator("."))
    n += e.path().filename().string().starts_with(std::string(kRosterFile) + ".tmp");
  return n;
}

// A new game's number, removals marked and then numbered, each kept in
// players.id for the next writer.
TEST(RosterLock, NumbersOfANewGameAndOfRemovedSlotsAreStored) {
  FakeEnv env;
  {
    RosterLock lock(env.disk());
    EXPECT_EQ(lock.NewGameNumber().game, 1);
    lock.MarkRemovals({4, 6});
    EXPECT_TRUE(lock.ReadNumbers().removing[4]);
    EXPECT_EQ(lock.ReadNumbers().slot[4], 0);
    const RosterIdentity renumbered = lock.NewSlotNumbers({4});
    EXPECT_EQ(renumbered.slot[4], 1);
    EXPECT_FALSE(renumbered.removing[4]);
    EXPECT_TRUE(renumbered.removing[6]);
    EXPECT_FALSE(lock.NewGameNumber().removing[6]) << "a new game ends the old game's removals";
  }
  const RosterIdentity stored = ReadRosterIdentity(env.disk());
  EXPECT_EQ(stored.game, 2);
  EXPECT_EQ(stored.slot[4], 1);
  EXPECT_EQ(stored.slot[3], 0);
}

// A save's lock covers the re-read, the merge and the written file, and is
// let go before the flush of the directory, which the save still waits for
// before it returns: lines saving at once queue only for the lock.
TEST(RosterLock, TheDirectoryIsFlushedAfterTheLockIsLetGo) {
  FakeFiles disk;
  disk.Put(kRosterFile, Roster({Row("Jane Doe", "100,15,14,0,0,0")}));
  PlayerRoster roster;
  LoadRoster(disk, 15, "Jane Doe", roster);
  disk.events.clear();
  SaveRoster(disk, roster, 1, 15);
  const std::string lock = kRosterLockFile, file = kRosterFile;
  EXPECT_EQ(disk.events, (std::vector<std::string>{"lock " + lock, "unflushed " + file, "unlock " + lock, "flush " + file}));

}

TEST_F(ManyLines, TwentyLinesSavingTwoHundredTimesLoseNoPoints) {
  RosterRows start{};
  for (int n = 1; n <= kRosterSlots; ++n) start[n] = {"Player " + std::to_string(n), 1000, 0, 14, 0, 0, 0};
  files.Replace(kRosterFile, FormatRoster(start));
  std::vector<pid_t> pids;
  for (int id = 1; id <= 20; ++id)
    pids.push_back(Start({"roster", std::to_string(id), "200", std::to_string(id * 7919)}, "out" + std::to_string(id)));
  std::array<long long, kRosterSlots + 1> points{}, adjustments{};
  for (int id = 1; id <= 20; ++id) {
    ASSERT_EQ(Wait(pids[id - 1]), 0) << "worker " << id;
    std::istringstream out(Slurp("out" + std::to_string(id)));
    int slot;
    long long p, a;
    while (out >> slot >> p >> a) {
      points[slot] += p;
      adjustments[slot] += a;
    }
  }
  RosterRows end = ParseRoster(*files.Read(kRosterFile), 0);
  for (int n = 1; n <= kRosterSlots; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(end[n].PlayerName, start[n].PlayerName);
    EXPECT_EQ(end[n].PlayerPoints, 1000 + points[n]);
    EXPECT_EQ(end[n].PieAdjustment, adjustments[n]);
    EXPECT_EQ(end[n].LastPlayDay, 15);  // every caller's own row came from its call
  }
}

TEST_F(ManyLines, SavesKilledAtRandomMomentsLeaveACompletedSave) {
  files.Replace(kRosterFile, EmptyRosterText());
  std::mt19937 random(42);
  double last = 0;
  int progressed = 0;
  // The kill comes at a random moment within `window` microseconds after
  // the worker's start-up; the window widens while kills keep coming before
  // the first save is done (a slow disk, a loaded machine).
  unsigned window = 6000;
  for (int round = 0; round < 300; ++round) {
    fs::remove("worker.ready");
    pid_t pid = Start({"saves"});
    for (int i = 0; i < 100000 && !fs::exists("worker.ready"); ++i) usleep(100);
    usleep(500 + random() % window);
    kill(pid, SIGKILL);
    ASSERT_EQ(Wait(pid), -SIGKILL);
    std::optional<std::string> text = files.Read(kRosterFile);
    ASSERT_TRUE(text) << "round " << round;
    RosterRows rows = ParseRoster(*text, 0);
    ASSERT_EQ(*text, FormatRoster(rows)) << "round " << round;
    // Every completed save added 1 point and -7 pies to every row.
    double k = rows[1].PlayerPoints;
    for (int n = 1; n <= kRosterSlots; ++n) {
      ASSERT_EQ(rows[n].PlayerPoints, k) << "round " << round << " slot " << n;
      ASSERT_EQ(rows[n].PieAdjustment, -7 * k) << "round " << round << " slot " << n;
    }
    ASSERT_GE(k, last);
    // Each save clears what killed saves left: only this round's kill may
    // have left a temporary file.
    ASSERT_LE(Temporaries(), 1) << "round " << round;
    progressed += k > last;
    if (k == last && window < 200000) window *= 2;
    last = k;
  }
  EXPECT_GT(progressed, 100) << "few kills came after a completed save";
  PlayerRoster roster;
  LoadRoster(files, 15, "", roster);
  SaveRoster(files, roster, 0, 0);
  EXPECT_EQ(Temporaries(), 0);
  std::cout << "[ figures  ] " << last << " saves completed in 300 killed runs\n";
}

}  // namespace
}  // namespace flan::testing
