// The winner's screen: once some player holds 500 points the game is over,
// and every call sees only this cup with the winner's name in it before it
// returns to the BBS.
#pragma once

#include <string>
#include <vector>

#include "door/session/door.h"
#include "gamefiles/roster.h"
#include "screens/colours.h"

namespace flan {

inline constexpr int kCupPieces = 12;

// The cup drawing as the twelve pieces it is sent in: fixed ANSI text that
// places every run itself, carries its own colours and ends with a reset.
std::vector<std::string> CupDrawing();

// Shows the cup with the name of `winner_slot` on row 8 from screen column
// 34, waits for a key and returns to the BBS.
[[noreturn]] void WinnerScreen(Door& door, const CallColours& colours, int winner_slot, const PlayerRoster& roster);

}  // namespace flan
