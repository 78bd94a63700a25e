// Step numbers of the screens at the two ends of a call, and the guard that
// gives a stage of the call its step number. A failure that the game files
// or the door did not number themselves (memory running out, a broken
// invariant) is reported with the stage it happened in, so that flan.err
// says where the call broke; docs/steps-play.md lists the numbers.
// Failures with a number of their own keep it.
#pragma once

#include <exception>
#include <new>

#include "door/door_error.h"

namespace flan {

enum ScreenStep : int {
  kStepTitle = 401,         // the title screen and its question
  kStepWinnerScreen = 402,  // the winner's screen
  kStepGameOver = 403,      // the leader, the hall of fame, the bulletin
  kStepHelp = 404,          // the five help screens
};

// Runs `action`; an unexpected exception from it becomes the DoorError of
// `step`. DoorError and DoorExit pass through unchanged.
template <typename Action>
void AtStage(int step, Action&& action) {
  try {
    action();
  } catch (const std::bad_alloc&) {
    Fail(kOutOfMemory, step);
  } catch (const std::exception&) {
    Fail(kCannotContinue, step);
  }
}

}  // namespace flan
