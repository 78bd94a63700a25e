// The arrival cartoon, drawn in the shaded corner under the board's left
// panel before the first throw: a sleeping face is told to wake up, opens
// an eye and is hit by a pie flying in from the left; a gloat follows and
// then the warning of how many traps wait for the caller. It reads no keys;
// its pauses run on the door's clock, so a hang-up ends them at once.
#pragma once

#include <string>

#include "play/game.h"

namespace flan {

// Seconds of each of the cartoon's three pauses.
inline constexpr double kArrivalPause = 3;
// How long each frame of the flying pie stays: about what a 9600 bit/s
// line took to carry one. On a slower line the line itself sets the pace;
// on a fast one the flight would otherwise be over before it is seen.
inline constexpr double kPieFrameSeconds = 0.08;
// Column values of the pie's first and last frames.
inline constexpr int kPieFirstColumn = 10;
inline constexpr int kPieLastColumn = 25;

// Row 18 + k (k = 0..5) of a pie frame, as written at the frame's column.
std::string PieFrameRow(int k);

// The whole cartoon with the warning for call.TrapsSetForCaller; returns
// with rows 20 and 21 shaded again from column value 5 on.
void ArrivalAnimation(Game& game);

}  // namespace flan
