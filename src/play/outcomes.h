// The fixed tables of throw outcomes: what each ending of a throw is called
// on the board and what it does to the thrower's and the victim's points.
// The victim's sentence for each outcome lives with the history entries
// (gamefiles/history.h), which write it.
#pragma once

#include <string_view>

#include "play/call_state.h"

namespace flan {

struct OutcomeRow {
  std::string_view ResultLabel;  // 12 characters
  double ThrowerPoints;
  double VictimPoints;
};

// Row of outcome kDucked, kMissed or kStraightHit; any other code (a trap
// throw included) is scored as a duck.
const OutcomeRow& Outcome(int code);

// Clears a result label on the board.
inline constexpr std::string_view kBlankLabel = "            ";
// What a thrower loses instead of the duck's 5 points when the victim's
// trap is set for them.
inline constexpr double kTrapThrowerPoints = -20;

}  // namespace flan
