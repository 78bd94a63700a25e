/*
 * Carries roster results into the state of the call and back out at its end. LoadCallRoster fills
 * the slots and pies; SaveCallRoster stores them and then lets RenumberThrowLog bring the caller's
 * slot and the throw log in line with what the save did. SaveTheCall wraps that save for the end
 * of a call and turns a CallNotSaved into a screen for the caller.
 */
#include "play/call_roster.h"

#include <vector>

#include "screens/colours.h"

namespace flan {

void LoadCallRoster(Files& files, int today, CallState& call, PlayerRoster& roster) {
  const LoadResult found = LoadRoster(files, today, call.CallerName, roster);
  call.CallerSlot = found.caller_slot;
  call.FreeSlot = found.free_slot;
  call.ActivePlayers = found.active_players;
  call.GameWon = found.game_won;
  call.WinnerSlot = found.winner_slot;
  // For a caller who is not on the roster, PiesInHand keeps the value it had.
  if (found.caller_slot > 0) call.PiesInHand = found.pies_in_hand;
}

SaveResult SaveCallRoster(Files& files, PlayerRoster& roster, CallState& call) {
  const SaveResult saved = SaveRoster(files, roster, call.CallerSlot, call.PiesInHand);
  RenumberThrowLog(call, saved);
  return saved;
}

namespace {

[[noreturn]] void NotSaved(Game& game, const CallNotSaved& refused) {
  Door& door = game.door;
  // Logged before the wait for a key, so the line does not depend on the caller staying on.
  door.LogFailure(refused);
  door.ClearScreen();
  SelectColourPair(door, game.call, 2);
  if (refused.why == CallNotSaved::Why::kGameEnded) {
    door.ShowAt(10, 10, "The sysop started a new game while you played.");
    door.ShowAt(12, 10, "This call belongs to the game that ended: it is not saved.");
    door.ShowAt(13, 10, "Call again to join the new game.");
  } else {
    door.ShowAt(10, 10, "The sysop took you off the roster while you played.");
    door.ShowAt(12, 10, "This call is not saved.");
  }
  door.ShowAt(16, 15, "Press ANY key to continue");
  door.GetKey();
  door.ReturnToBbs();
}

}  // namespace

SaveResult SaveTheCall(Game& game) {
  try {
    const SaveResult saved = SaveCallRoster(game.door.files(), game.roster, game.call);
    game.door.NoteCallEnding("saved");
    return saved;
  } catch (const CallNotSaved& refused) {
    // NotSaved never returns, so no result is needed here; other exceptions pass on to whoever
    // called.
    NotSaved(game, refused);
  }
}

void RenumberThrowLog(CallState& call, const SaveResult& save) {
  bool any_freed = false;
  for (bool f : save.freed) any_freed = any_freed || f;
  if (!save.moved && !any_freed) return;
  call.CallerSlot = save.caller_slot;
  std::vector<ThrowEntry> log;
  for (ThrowEntry e : call.ThrowLog) {
    // A throw at a player who was removed meanwhile lands nowhere.
    if (IsRosterSlot(e.victim) && save.freed[e.victim]) continue;
    if (e.victim == save.caller_slot_before) e.victim = save.caller_slot;
    if (e.victim != 0) log.push_back(e);
  }
  call.ThrowLog = log;
  // Entry n describes throw n, so the count shrinks with the log: five throws with one dropped
  // leave 4.
  call.ThrowCount = static_cast<int>(log.size());
}

}  // namespace flan
