// One call per player at a time (gamefiles/call_hold.h): a slot's hold on
// the real files, with its note, refused to a second call of the slot while
// it lasts, and what the calls on now are; the faults a hold meets (how a
// call uses its hold is in tests/play/joining_test.cpp).
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "gamefiles/call_hold.h"
#include "gamefiles/steps.h"
#include "platform/posix_files.h"
#include "support/expect_error.h"
#include "support/fake_env.h"
#include "support/temp_dir_fixture.h"

namespace flan::testing {
namespace {

using CallHoldOnDisk = InTempDirectory;

TEST_F(CallHoldOnDisk, ASlotsHoldNotesWhenItsCallBeganAndTurnsASecondCallAway) {
  PosixFiles files, other_line;
  EXPECT_EQ(FindCallsOnNow(files), CallsOnNow{});
  std::unique_ptr<FileLock> jane = HoldSlotForCall(files, 2, "06-15-2026 12:00:17");
  ASSERT_NE(jane, nullptr);
  EXPECT_TRUE(std::filesystem::exists("CALL2.LCK"));
  EXPECT_EQ(HoldSlotForCall(other_line, 2, "06-15-2026 12:01:00"), nullptr) << "one player on two lines";
  std::unique_ptr<FileLock> bo = HoldSlotForCall(other_line, 20, "06-15-2026 12:02:00");
  ASSERT_NE(bo, nullptr) << "another player's slot";

  const CallsOnNow on = FindCallsOnNow(other_line);
  for (int slot = 1; slot <= kRosterSlots; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(on[slot], slot == 2 ? "06-15-2026 12:00:17" : slot == 20 ? "06-15-2026 12:02:00" : std::optional<std::string>{});
  }
  // The end of the call lets the next one in.
  jane.reset();
  EXPECT_EQ(FindCallsOnNow(other_line)[2], std::nullopt);
  EXPECT_NE(HoldSlotForCall(other_line, 2, "06-15-2026 12:05:00"), nullptr);
}

// Files whose hold of one slot this user may not look at.
class HoldsHidden : public FakeFiles {
 public:
  std::optional<std::string> HeldNote(const std::string& path) override {
    if (path == "CALL3.LCK") throw FileError{EACCES, path};
    return FakeFiles::HeldNote(path);
  }
};

TEST(CallHold, NoSlotOutsideTheRosterAndAHoldFileThatCannotBeOpenedEndsTheCall) {
  FakeFiles disk;
  for (int slot : {0, 21, -1})
    EXPECT_TRUE(FailsWith(kCannotContinue, kStepRosterSlot, [&] { HoldSlotForCall(disk, slot, "x"); })) << slot;
  EXPECT_TRUE(disk.holds.empty());
  disk.fail_lock["CALL2.LCK"] = EACCES;
  EXPECT_TRUE(FailsWith(kPermissionDenied, kHoldOfCall.step, [&] { HoldSlotForCall(disk, 2, "x"); }));
  EXPECT_EQ(kHoldOfCall.step, 216);

  // The calls on now: a hold that cannot be looked at tells nothing.
  HoldsHidden hidden;
  hidden.busy_holds = {{"CALL1.LCK", "06-15-2026 11:58:00"}, {"CALL3.LCK", "06-15-2026 11:59:00"}};
  const CallsOnNow on = FindCallsOnNow(hidden);
  EXPECT_EQ(on[1], "06-15-2026 11:58:00");
  EXPECT_EQ(on[3], std::nullopt);
}

}  // namespace
}  // namespace flan::testing
