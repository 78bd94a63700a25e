// Step numbers of the screens (4xx); how steps are numbered and guarded is
// in door/base/steps.h, and docs/steps.md lists every number.
#pragma once

#include "door/base/steps.h"

namespace flan {

enum ScreenStep : int {
  kStepTitle = 401,         // the title screen and its question
  kStepWinnerScreen = 402,  // the winner's screen
  kStepGameOver = 403,      // the leader, the hall of fame, the bulletin
  kStepHelp = 404,          // the five help screens
};

}  // namespace flan
