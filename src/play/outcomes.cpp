/*
 * Keeps the scoring rows in a function-local static, so a returned reference stays valid after the
 * call.
 */
#include "play/outcomes.h"

namespace flan {

const OutcomeRow& Outcome(int code) {
  static const OutcomeRow kRows[] = {
      {"Ducked      ", -5, 5},
      {"Missed      ", 0, 0},
      {"Straight Hit", 10, -5},
  };
  if (code == kMissed) return kRows[1];
  if (code == kStraightHit) return kRows[2];
  return kRows[0];
}

}  // namespace flan
