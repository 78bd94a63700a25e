// Throwing pies: the loop on the play board in which every letter costs a
// pie and draws a duck, a miss or a straight hit, and the end of the turn,
// which saves the roster and tells every victim what happened.
#pragma once

#include <string>
#include <string_view>

#include "play/game.h"

namespace flan {

// floor(r x range) + 1 for a random r in [0, 1); a range below 1 counts as 1.
double ThrowDraw(double r, double range);
// The outcome of a draw: 1 ducked, 2 missed, 3 or more a straight hit.
int OutcomeOfDraw(double draw);
// The board's 3-character points text of a throw's outcome (a trap: "-20").
std::string ThrowPointsText(int code);

// One throw at slot `victim`: a pie, a draw, the caption, the board and the points.
void Throw(Game& game, int victim);

// The throwing loop: runs until the caller presses "0".
void StartPlay(Game& game);

// The end of a completed turn: LastPlayDay, the merging save, one throw
// line per throw in the victims' history files, then game over.
[[noreturn]] void EndTurn(Game& game);

}  // namespace flan
