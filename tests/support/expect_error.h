// Assertions on failures: `FailsWith(number, step, action)` is true when
// `action` throws the DoorError of that number and step, and says what
// happened instead when it is not:
//
//   EXPECT_TRUE(FailsWith(kDiskFull, 211, [&] { AppendEntry(files, 3, lines); }));
//
// `FailsWithErrno(errno_value, action)` is the same for a FileError.
#pragma once

#include <gtest/gtest.h>

#include "door/base/door_error.h"
#include "env/env.h"

namespace flan::testing {

template <typename Action>
::testing::AssertionResult FailsWith(int number, int step, Action&& action) {
  try {
    action();
  } catch (const DoorError& e) {
    if (e.number == number && e.step == step) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "failed with error " << e.number << " at step " << e.step
                                         << ", not error " << number << " at step " << step;
  }
  return ::testing::AssertionFailure() << "did not fail; expected error " << number << " at step " << step;
}

template <typename Action>
::testing::AssertionResult FailsWithErrno(int errno_value, Action&& action) {
  try {
    action();
  } catch (const FileError& e) {
    if (e.errno_value == errno_value) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "failed with errno " << e.errno_value << ", not " << errno_value;
  }
  return ::testing::AssertionFailure() << "did not fail; expected errno " << errno_value;
}

}  // namespace flan::testing
