// The title screen at the start of every call, its instructions question
// and the five help screens that state the rules.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "door/session/door.h"
#include "screens/colours.h"

namespace flan {

inline constexpr int kTitlePieces = 9;
inline constexpr int kHelpScreens = 5;

// The title picture as the nine pieces it is sent in: fixed ANSI text in its
// own colours, black background first and a reset last.
std::vector<std::string> TitleDrawing();

// Help screen `n` (1 to 5): the frame with its heading and the screen's
// text, as the pieces it is sent in.
std::vector<std::string> HelpDrawing(int n);

// Clears the screen, draws the title and asks whether instructions are
// needed, running `drawn` (when given) once the question is drawn, before
// the answer is waited for; on "Y" shows the help screens in the help
// colour pair (when the call uses colour) until the caller quits with "Q"
// or has seen all five.
void ShowTitle(Door& door, const CallColours& call, const std::function<void()>& drawn = {});

}  // namespace flan
