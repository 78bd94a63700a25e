// The table of lock files and holds: each row's files come back to the row
// by name (flaninst --check finds a file's steps so), the lists the check
// looks over, and a lock taken by its row fails at the row's steps.
#include "gamefiles/lock_files.h"

#include <gtest/gtest.h>

#include <set>

#include "support/expect_error.h"
#include "support/fake_env.h"

namespace flan::testing {
namespace {

TEST(LockFiles, EachFileIsNamedByOneRowAndFoundByItsName) {
  struct {
    const LockFile* row;
    int slot;
    const char* want;
  } cases[] = {
      {&kLockOfRoster, 0, "players.lck"},   {&kLockOfBulletin, 0, "bulletin.lck"}, {&kLockOfHistory, 1, "FLAN1.LCK"},
      {&kLockOfHistory, 20, "FLAN20.LCK"},  {&kLockOfVouchers, 0, "vouchers.lck"}, {&kLockOfPasswords, 0, "passwords.lck"},
      {&kHoldOfCall, 2, "CALL2.LCK"},       {&kHoldOfCall, 12, "CALL12.LCK"},     {&kLockOfBoardLast, 0, "board_last.lck"},
      {&kHoldOfBoardCalls, 0, "board_calls.lck"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(LockFileName(*c.row, c.slot), c.want);
    EXPECT_EQ(LockFileOf(c.want), c.row);
  }
  EXPECT_EQ(HistoryLockName(7), "FLAN7.LCK");
  EXPECT_EQ(CallHoldName(7), "CALL7.LCK");
  for (const char* none : {"FLAN0.LCK", "FLAN21.LCK", "CALL.LCK", "players.txt", "FLAN1.HST"}) {
    SCOPED_TRACE(none);
    EXPECT_EQ(LockFileOf(none), nullptr);
  }
}

TEST(LockFiles, TheCheckLooksAtWhatEveryNodesCallsTake) {
  const std::vector<std::string> locks = NodeLockFileNames(LockKind::kLock);
  const std::set<std::string> distinct(locks.begin(), locks.end());
  EXPECT_EQ(distinct.size(), locks.size());
  EXPECT_EQ(locks.size(), 23u);  // players.lck, bulletin.lck, FLAN1.LCK to FLAN20.LCK, vouchers.lck
  EXPECT_EQ(locks.front(), "players.lck");
  EXPECT_TRUE(distinct.count("vouchers.lck"));
  // Only the port's calls and root take the passwords' lock.
  EXPECT_FALSE(distinct.count("passwords.lck"));
  EXPECT_FALSE(distinct.count("board_last.lck"));
  const std::vector<std::string> holds = NodeLockFileNames(LockKind::kHold);
  ASSERT_EQ(holds.size(), 20u);
  EXPECT_EQ(holds.front(), "CALL1.LCK");
  EXPECT_EQ(holds.back(), "CALL20.LCK");
}

TEST(LockFiles, ALockTakenByItsRowFailsAtTheRowsSteps) {
  for (const LockFile* row : kLockFiles) {
    if (row->kind != LockKind::kLock) continue;
    SCOPED_TRACE(row->name);
    const std::string name = LockFileName(*row, 3);
    FakeEnv env;
    EXPECT_NE(TakeLock(env.disk(), *row, 3), nullptr);
    EXPECT_TRUE(env.disk().locks_taken.count(name));
    env.disk().fail_lock[name] = ETIMEDOUT;
    EXPECT_TRUE(FailsWith(kFileAlreadyOpen, row->wait_step, [&] { TakeLock(env.disk(), *row, 3); }));
    env.disk().fail_lock[name] = EACCES;
    EXPECT_TRUE(FailsWith(kPermissionDenied, row->step, [&] { TakeLock(env.disk(), *row, 3); }));
  }
}

}  // namespace
}  // namespace flan::testing
