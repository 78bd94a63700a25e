// What one call writes into the players' history files. Every entry of the
// play steps goes through here, so that one call can put no more than a
// bounded number of bytes into any one player's file: a caller with a big
// stash of pies, or a script, would otherwise grow another player's file
// without end; and an entry for a player whom the sysop removed during the
// call, or from a call of a game that has ended, lands nowhere.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "play/game.h"

namespace flan {

// The most one call appends to one slot's history file. A whole call of an
// ordinary player (fifteen pies, every one a trap catch, five full remarks
// and a theft) writes well under half of it.
inline constexpr size_t kCallHistoryBound = 16 * 1024;

// Appends the entry to the slot's history file unless it would take the
// call past kCallHistoryBound for that slot, or the slot's player (or the
// game) is no longer the one the call loaded (AppendEntryIfStillThere);
// then nothing of it is written. Returns whether the entry was written.
bool AppendForCall(Game& game, int slot, const std::vector<std::string>& lines);

}  // namespace flan
