// The caller's history review near the start of a call: what other players
// did while the caller was away, read from the caller's history file
// (gamefiles/history.h), with the choice to remove what was shown.
#pragma once

#include "door/session/door.h"
#include "play/call_state.h"
#include "gamefiles/roster.h"

namespace flan {

// The review of the caller's own file: the opening screen, the items with a
// key press after every 21, the score line and the delete question; the
// empty-history screen when there is no file. Returns at once for a caller
// who is not on the roster.
void HistoryReview(Door& door, const CallState& call, const PlayerRoster& roster);

}  // namespace flan
