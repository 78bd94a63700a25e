// The game directory of the remote calls end to end: the test BBS's
// flan.cfg (drop file in the game directory, no hero bulletin) and a roster
// of two players, MARY SMITH on slot A and JOE CALLER on slot B; Joe's day
// is 0, so every call of his is a new day's, with the theft offer.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/config_text.h"
#include "support/pty_process.h"
#include "support/sample_files.h"
#include "support/roster_text.h"

namespace flan::testing {

inline const std::string kConfig = ConfigText();
inline const std::string kRoster = Roster({Row("MARY SMITH", "120,15,1,0,0,0"), Row("JOE CALLER", "100,15,0,0,0,0")});

// A fresh game directory with the files above and the sample colour scheme
// and hall of fame.
class TwoPlayerGame : public ::testing::Test {
 protected:
  TwoPlayerGame() {
    dir_.Write("flan.cfg", kConfig);
    dir_.Write("players.txt", kRoster);
    CopyColoursAndFame(dir_);
  }
  TempDir dir_;
};

}  // namespace flan::testing
