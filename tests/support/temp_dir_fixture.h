// A test that runs in a fresh temporary directory of its own: the current
// directory while the test runs, given back and removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace flan::testing {

class InTempDirectory : public ::testing::Test {
 protected:
  InTempDirectory() : dir_(temp_.path()), old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_);
  }
  ~InTempDirectory() override { std::filesystem::current_path(old_); }

  TempDir temp_;
  std::filesystem::path dir_;  // the temporary directory
  std::filesystem::path old_;  // the current directory before the test
};

}  // namespace flan::testing
