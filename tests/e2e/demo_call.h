// A scripted call of the built program on a pseudo-terminal, and the
// sysop's short call in the demo game: a newcomer who reads the help,
// joins, throws nothing and leaves.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dropped_typing.h"
#include "support/pty_process.h"

namespace flan::testing {

// A prompt and the keys that answer it.
struct Step {
  std::string prompt;
  const char* keys;
};

// Waits for each prompt in turn and answers it with its keys.
inline void Play(PtyProcess& door, const std::vector<Step>& script) {
  for (const Step& step : script) {
    SCOPED_TRACE(step.prompt);
    // The cartoon takes ten seconds before the throws.
    ASSERT_TRUE(door.WaitFor(step.prompt, 20)) << door.Output();
    door.Type(step.keys);
  }
}

inline const std::vector<Step> kDemoNewcomersCall = {
    {"Please type your First name : ", "demo\r"},
    {"Now type your last name please : ", "player\r"},
    {"Do I have it right (y/n) ", "y\r"},
    {"Do you want color : ", "y\r"},
    {"Do You Need Instructions (Y/N)? :", "y"},
    {"Flanbash's Help Screen #1", " "},
    {"Flanbash's Help Screen #2", "q"},
    {"Do you want to register to Play : ", "y"},
    {"Hit any key", " "},
    {"Steal any Pies:", "n"},
    {kCartoonEnd, "a"},
    {" 1   Lola Meringue", "0"},
    {"to any of the players ? (Y/N) ", "n"},
    {"Get the last laugh!", "a"},
};

}  // namespace flan::testing
