// Snide remarks: on the way out of the throwing loop the caller may leave
// remarks of up to five lines of 40 characters for any player, one after
// the other (five in a call at most), each appended to the addressee's
// history file. The lettered target list drawn here stays on the right half
// of the screen for the trap offer that follows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "play/game.h"

namespace flan {

inline constexpr int kRemarkLines = 5;
// Remarks one call may leave: after the fifth the remarks are over, as if
// the caller had pressed "0". Without a limit one caller could fill another
// player's history file.
inline constexpr int kRemarksPerCall = 5;
inline constexpr size_t kRemarkWidth = 40;
// How far back from the 41st character a wrap looks for a blank.
inline constexpr size_t kWrapReach = 15;
// Cursor left, a blank over the character, cursor left again.
inline constexpr char kEraseSequence[] = "\x1b[D \x1b[D";

// One remark line that ran to 41 characters: cuts the word after the last
// blank among the last 15 positions off `line` and returns it (empty when
// the 41st character is the blank or no blank is that close).
std::string WrapRemarkLine(std::string& line);

// Whether the editor takes a key into the remark text. Control bytes,
// byte 127, the double quote and the named keys are refused: a remark is
// shown on another caller's terminal later.
bool IsRemarkCharacter(Key key);

// The lettered list of every named slot with its points, from row 2 on.
void ShowTargetList(Game& game);

// The offer and, when taken, the remarks until the caller presses "0" or
// has saved kRemarksPerCall of them.
// Returns on both ways out with the target list on the screen.
void OfferSnideRemarks(Game& game);

}  // namespace flan
