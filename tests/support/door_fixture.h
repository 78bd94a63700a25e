// A fixture for whole calls in-process: a FakeEnv with a game directory in
// memory, verbs to write flan.cfg and the drop file, and a way to run the
// door with a flow of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "door/session/door.h"
#include "support/fake_env.h"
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
  // flan.cfg with the given items 10 to 12.
  void WriteConfig(const std::string& bbs = "Dux BBS", const std::string& items = "10\r\n2\r\nNO\r\n",
                   const std::string& path = "flan.cfg") {
    env.disk().Put(path, bbs + "\r\nC:\\DOOR\r\nY\r\nC:\\BULL\r\nHERO.ANS\r\n6\r\n7\r\nSysop Name\r\n9\r\n" +
                             items);
  }

  // A DORINFO1.DEF in the configured directory (C:\DOOR -> "C:/DOOR").
  void WriteDropFile(const std::string& port = "COM1", const std::string& rate = "2400 BAUD,N,8,1",
                     const std::string& first = "JANE", const std::string& last = "DOE",
                     const std::string& graphics = "2", const std::string& minutes = "30") {
    std::vector<std::string> lines = {"Dux BBS", "SYSOP", "", port, rate, "0", first, last, "Town",
                                      graphics, "100", minutes, ""};
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    env.disk().Put("C:/DOOR/dorinfo1.def", text);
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
  Door* door_ = nullptr;
};

}  // namespace flan::testing
