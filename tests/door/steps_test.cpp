// The two guards that give a failure its step number.
#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>

#include "door/base/steps.h"
#include "support/expect_error.h"

namespace flan::testing {
namespace {

// Throws from small lambdas inside each guard and checks what comes out: a foreign exception
// turned into a DoorError with the guard's step, or a failure that already has its own meaning
// left as it was. Work that succeeds passes through, return value included.
TEST(GuardUnexpectedFailures, UnnumberedFailuresTakeTheStageAndNumberedOnesPassThrough) {
  auto number = [](auto&& thrower) {
    try {
      GuardUnexpectedFailures(402, thrower);
    } catch (const DoorError& e) {
      // Packs both numbers into one, so error 7 at step 402 reads 7402; 0 means nothing was
      // thrown.
      return e.number * 1000 + e.step;
    }
    return 0;
  };
  EXPECT_EQ(number([] { throw std::bad_alloc(); }), 7402);
  EXPECT_EQ(number([] { throw std::out_of_range("x"); }), 17402);
  EXPECT_EQ(number([] { Fail(62, 202); }), 62202);
  EXPECT_EQ(number([] {}), 0);
  EXPECT_THROW(GuardUnexpectedFailures(402, [] { throw DoorExit{ExitReason::kCarrierLost}; }), DoorExit);
}

TEST(GuardFileErrors, FileErrorsTakeTheStepAndTheNumberOfTheirErrno) {
  struct {
    const char* name;
    int errno_value;
    bool writing;
    int number;
  } cases[] = {
      {"missing file while reading", ENOENT, false, kFileNotFound},
      {"missing directory while writing", ENOENT, true, kPathNotFound},
      {"permission", EACCES, false, kPermissionDenied},
      {"disk full", ENOSPC, true, kDiskFull},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // ENOENT is tried twice because its number depends on the writing flag: file not found when
    // reading, path not found when writing.
    EXPECT_TRUE(FailsWith(c.number, 207, [&] {
      GuardFileErrors(207, c.writing, [&] { throw FileError{c.errno_value, "players.txt"}; });
    }));
  }
  EXPECT_EQ(GuardFileErrors(207, false, [] { return 5; }), 5);
  EXPECT_THROW(GuardFileErrors(207, false, [] { Fail(62, 202); }), DoorError);
}

}  // namespace
}  // namespace flan::testing
