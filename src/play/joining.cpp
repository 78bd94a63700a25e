#include "play/joining.h"

#include <cstdio>
#include <string>

#include "gamefiles/call_hold.h"
#include "play/call_roster.h"

namespace flan {

namespace {

void RosterFullScreen(Game& game) {
  Door& door = game.door;
  door.ShowAt(5, 1);
  door.ClearScreen();
  door.Line(" * Sorry, There are the 20 maximum players playing already.");
  door.Line(" * It is possible a new game will start soon or someone will get knocked out.");
  door.Line(" * Check back often to get in should openings come up.");
  door.Line(" * Check with sysop to see if he can kick some one off..hehe");
  door.ShowAt(13, 15, "Press ANY key to continue");
  door.GetKey();
}

// The caller plays on another line right now: this call changes nothing
// and goes back to the BBS.
[[noreturn]] void OnAnotherLine(Game& game) {
  Door& door = game.door;
  door.ClearScreen();
  SelectColourPair(door, game.call, 2);
  door.ShowAt(10, 10, "You are playing Flanbash on another line right now.");
  door.ShowAt(12, 10, "One call at a time: finish that call, then come back.");
  door.ShowAt(13, 10, "Nothing of this call is saved.");
  door.ShowAt(16, 15, "Press ANY key to continue");
  door.GetKey();
  door.ReturnToBbs();
}

// Holds the caller's slot for the rest of the call, or turns the call away.
void HoldCallersSlot(Game& game) {
  const std::string since = CallMomentText(game.door.env().clock().Now());
  game.CallHold = HoldSlotForCall(game.door.files(), game.call.CallerSlot, since);
  if (!game.CallHold) OnAnotherLine(game);
}

void Join(Game& game) {
  CallState& call = game.call;
  game.door.ClearScreen();
  call.ActivePlayers += 1;
  // The newcomer is already counted: with a minimum of 3, the third player to join gets pies at
  // once, while the second keeps the 0 that JoinStep set.
  if (call.ActivePlayers >= game.door.config().MinimumPlayers) call.PiesInHand = kDailyPies;
  call.CallerSlot = call.FreeSlot;
  PlayerRow& row = game.roster[call.CallerSlot];
  row.PlayerName = call.CallerName;
  row.PlayerPoints = kNewcomerPoints;
  row.PiesLeft = call.PiesInHand;
  row.LastPlayDay = game.door.Today();
  row.StealAttempted = 0;
  row.PieAdjustment = 0;
}

// CallerSlot stays 0, so the caller goes on without a row.
void Decline(Game& game) {
  SelectColourPair(game.door, game.call, 2);
  game.door.ShowAt(5, 1, "... welp, this game's not for everyone...");
  game.door.Send(" bye " + game.call.CallerName);
  game.door.Pause(3);
  game.call.PiesInHand = 0;
}

}  // namespace

void JoinStep(Game& game) {
  Door& door = game.door;
  CallState& call = game.call;
  if (call.CallerSlot != 0) {
    HoldCallersSlot(game);
    // The caller's call on another line may have saved and ended between
    // the load and the hold: read the roster again under the hold, so that
    // this call starts from what that one left (its pies spent stay spent).
    const int held = call.CallerSlot;
    LoadCallRoster(door.files(), door.Today(), call, game.roster);
    if (call.CallerSlot != held) {
      // The sysop changed the roster meanwhile: the slot held is no longer
      // the caller's.
      game.CallHold.reset();
      JoinStep(game);
      return;
    }
    // The load has already added the adjustment to a new day's ration; on a
    // second call of the day it lapses unused.
    PlayerRow& mine = game.roster[call.CallerSlot];
    mine.PieAdjustment = 0;
    if (mine.LastPlayDay != door.Today()) call.PlayedToday = false;
    return;
  }
  call.PlayedToday = false;
  if (call.FreeSlot == 0) {
    RosterFullScreen(game);
    return;
  }
  door.ClearScreen();
  door.SendInColour(1, 7);
  door.ShowAt(13, 10, "        Do you want to register to Play : ");
  const std::string answer = door.AskYesNo();
  call.PiesInHand = 0;
  if (answer == "Y")
    Join(game);
  else
    Decline(game);
}

void TooFewPlayers(Game& game) {
  Door& door = game.door;
  CallState& call = game.call;
  door.ClearScreen();
  SelectColourPair(door, call, 2);
  const std::string blank71(71, ' ');
  door.ShowAt(5, 5, blank71);
  door.ShowAt(6, 5, "        Well it seems there are only " + NumberText(call.ActivePlayers) + " players." +
                        std::string(23, ' '));
  door.ShowAt(7, 5, "        We need " + NumberText(door.config().MinimumPlayers) + " to begin so if you are" +
                        std::string(30, ' '));
  door.ShowAt(8, 5, "        Anxious tell someone else" + std::string(38, ' '));
  door.ShowAt(9, 5, "        So we can get this game under way!" + std::string(29, ' '));
  door.ShowAt(10, 5, blank71);
  door.ShowAt(11, 5, std::string(16, ' ') + "Hit any key to continue" + std::string(32, ' '));
  door.ShowAt(12, 5, blank71);
  door.GetKey();
  if (call.CallerSlot != 0) game.roster[call.CallerSlot].LastPlayDay = 0;
  SaveTheCall(game);
  call.PiesInHand = 0;
  door.ReturnToBbs();
}

}  // namespace flan
