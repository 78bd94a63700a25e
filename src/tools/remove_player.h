// flaninst --remove-player: takes players off the roster of the running
// game, as a sysop frees slots of players who stopped calling (twenty fill
// a game) or takes out a troublesome one. It asks, then has the game files
// do it (gamefiles/sysop_changes.h) and says what was done. A slot named
// that is free already is taken for a removal to finish (a run killed
// midway, or stopped by a held lock): its number and history file go too.
// A free slot with nothing of a player left (no history file, no trap set
// for it, no removal marked unfinished in players.id) is said to be empty
// and left as it is.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/tool_io.h"

namespace flan {
class Files;
}  // namespace flan

namespace flan::tools {

// The slot (1..20) a letter names as --show prints it, "A" to "T" in either
// case; nullopt for anything else.
std::optional<int> SlotOfLetter(const std::string& letter);

// Removes the players of `slots` (each 1..20, from SlotOfLetter) after
// `confirm` said yes to the question it is given. Returns an exit status:
// kBadUsage with nothing written for a missing roster, kNotDone when the
// answer is no or a slot changed while it was asked, kDone when done or
// when every slot named is empty.
int RemovePlayers(const std::vector<int>& slots, ToolStreams io, Files& files, const Confirmation& confirm);

}  // namespace flan::tools
