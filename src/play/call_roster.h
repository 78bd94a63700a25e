// The roster's load and save for this call: the game files' results
// (gamefiles/roster.h) taken into the call state. A save that moved the
// caller to another slot renumbers the call's own throw log.
#pragma once

#include "env/env.h"
#include "gamefiles/roster.h"
#include "play/call_state.h"
#include "play/game.h"

namespace flan {

// LoadRoster for the call's CallerName: sets CallerSlot, FreeSlot,
// ActivePlayers, GameWon and WinnerSlot, and PiesInHand for a caller on the
// roster.
void LoadCallRoster(Files& files, int today, CallState& call, PlayerRoster& roster);

// SaveRoster with the call's CallerSlot and PiesInHand; then CallerSlot
// follows the caller and the throw log is renumbered (RenumberThrowLog).
// A failed save changes neither `roster` nor `call`.
SaveResult SaveCallRoster(Files& files, PlayerRoster& roster, CallState& call);

// The save at the end of a call (EndTurn, TooFewPlayers): SaveCallRoster
// with the game's call. A call whose game the sysop ended meanwhile, or
// whose player the sysop took off the roster, is no failure of the door:
// the caller is told so in plain words and that this call is not saved,
// flan.err gets the save's line all the same, and the call goes back to
// the BBS (exit status 0).
SaveResult SaveTheCall(Game& game);

// After a save that moved the caller: throws logged against the caller's old
// slot follow the caller, and throws whose victim is no slot (a caller who
// could not be stored) are dropped; so are throws at a slot whose player
// was removed during the call.
void RenumberThrowLog(CallState& call, const SaveResult& save);

}  // namespace flan
