// The roster's load and save for this call: the game files' results
// (gamefiles/roster.h) taken into the call state. A save that moved the
// caller to another slot renumbers the call's own throw log.
#pragma once

#include "env/env.h"
#include "gamefiles/roster.h"
#include "play/call_state.h"

namespace flan {

// LoadRoster for the call's CallerName: sets CallerSlot, FreeSlot,
// ActivePlayers, GameWon and WinnerSlot, and PiesInHand for a caller on the
// roster.
void LoadCallRoster(Files& files, int today, CallState& call, PlayerRoster& roster);

// SaveRoster with the call's CallerSlot and PiesInHand; then CallerSlot
// follows the caller and the throw log is renumbered (RenumberThrowLog).
// A failed save changes neither `roster` nor `call`.
SaveResult SaveCallRoster(Files& files, PlayerRoster& roster, CallState& call);

// After a save that moved the caller: throws logged against the caller's old
// slot follow the caller, and throws whose victim is no slot (a caller who
// could not be stored) are dropped; so are throws at a slot whose player
// was removed during the call.
void RenumberThrowLog(CallState& call, const SaveResult& save);

}  // namespace flan
