// A fixture for whole calls in-process: a FakeEnv with a game directory in
// memory, verbs to write flan.cfg (config_text.h) and the drop file, and a way to run the
// door with a flow of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "door/session/door.h"
#include "support/config_text.h"
#include "support/fake_env.h"
#include "support/sample_files.h"
#include "support/vt_screen.h"

namespace flan::testing {

// Runs a step that must end the call; returns how it ended (a failure of
// the test when it returned).
inline ExitReason EndOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const DoorExit& exit) {
    return exit.reason;
  }
  ADD_FAILURE() << "the step returned";
  return ExitReason::kErrorTrap;
}

class DoorFixture : public ::testing::Test {
 protected:
  // flan.cfg of `config_lines` at `path`.
  void WriteConfig(const std::string& path = "flan.cfg") { env.disk().Put(path, ConfigText(config_lines)); }

  // A DORINFO1.DEF in the configured directory (C:\DOOR -> "C:/DOOR").
  void WriteDropFile(const std::string& port = "COM1", const std::string& rate = "2400 BAUD,N,8,1",
                     const std::string& first = "JANE", const std::string& last = "DOE",
                     const std::string& graphics = "2", const std::string& minutes = "30") {
    env.disk().Put("C:/DOOR/dorinfo1.def",
                   DorinfoText({.board = "Dux BBS", .sysop_first = "SYSOP", .sysop_last = "", .port = port, .rate = rate,
                                .first = first, .last = last, .town = "Town", .graphics = graphics, .minutes = minutes}));
  }

  // Runs a call with `flow` as the game.
  ExitReason Run(std::vector<std::string> args, const std::function<void(Door&)>& flow = {}) {
    return RunDoor(ParseCommandLine(args), env, [&](Door& door) {
      door_ = &door;
      if (flow) flow(door);
    });
  }

  const std::string& Local() { return env.keyboard().output; }
  const std::string& Caller() { return env.caller().output; }

  // The local screen as a terminal shows it.
  std::string LocalScreen() {
    VtScreen vt;
    vt.Feed(Local());
    return vt.Dump();
  }

  FakeEnv env;
  // What WriteConfig writes: the drop file in C:\DOOR, the hero bulletin
  // C:\BULL\HERO.ANS; a test changes the lines it is about.
  ConfigLines config_lines{.bbs_name = "Dux BBS", .drop_dir = "C:\\DOOR", .bulletin = "Y", .bulletin_dir = "C:\\BULL",
                           .bulletin_file = "HERO.ANS", .line6 = "6", .line7 = "7", .local_name = "Sysop Name",
                           .line9 = "9", .range = "10", .min_players = "2"};
  Door* door_ = nullptr;
};

}  // namespace flan::testing
