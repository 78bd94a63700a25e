#include "play/throwing.h"

#include <cmath>

#include "gamefiles/history.h"
#include "play/board.h"
#include "play/call_history.h"
#include "play/call_roster.h"
#include "play/outcomes.h"
#include "screens/game_over.h"

namespace flan {

namespace {

const std::string kSmile = "\x01";

}  // namespace

double ThrowDraw(double r, double range) {
  // Written as a negation so that a NaN range also becomes 1. With range 4, an r of 0.5 gives 3, a
  // straight hit.
  if (!(range >= 1)) range = 1;
  return std::floor(r * range) + 1;
}

// Comparing doubles for equality works here because ThrowDraw returns whole numbers.
int OutcomeOfDraw(double draw) {
  if (draw == 1) return kDucked;
  if (draw == 2) return kMissed;
  return kStraightHit;
}

std::string ThrowPointsText(int code) {
  const std::string text = NumberText(code == kTrapped ? kTrapThrowerPoints : Outcome(code).ThrowerPoints);
  // Pads a two-character number such as -5 to the width of the trap's -20.
  return text.size() == 2 ? " " + text : text;
}

void Throw(Game& game, int victim) {
  Door& door = game.door;
  CallState& call = game.call;
  PlayerRoster& roster = game.roster;
  call.ThrowCount += 1;
  call.PiesInHand -= 1;
  int code = OutcomeOfDraw(ThrowDraw(door.env().random().Next(), door.config().ThrowRange));
  if (code == kDucked && call.CallerSlot != 0 && roster[victim].TrapTarget == call.CallerSlot) code = kTrapped;

  door.ShowAt(20, 5);
  const std::string points_text = ThrowPointsText(code);
  const bool trapped = code == kTrapped;
  double thrower_change = Outcome(code).ThrowerPoints;
  switch (code) {
    case kDucked:
      door.Line("   THE RASCLE DUCKED    ");
      door.ShowAt(21, 5, "  THAT COST -5 POINTS   ");
      break;
    case kMissed:
      door.Line(" HOW COULD YOU MISS ??? ");
      door.ShowAt(21, 5, "  NO POINTS FOR YOU !   ");
      break;
    case kStraightHit:
      door.Line(" !! SPLAT +10 POINTS !! ");
      door.ShowAt(21, 5, kSmile + "   WAY TO GO !!!!!    " + kSmile);
      break;
    default:  // kTrapped: from here on a duck that costs 20
      door.Line("Doomsday!   You fell!   ");
      door.ShowAt(21, 5, kSmile + " In the Trap! -20 pts " + kSmile);
      code = kDucked;
      thrower_change = kTrapThrowerPoints;
      break;
  }
  // The call's total follows the thrower's points; a miss leaves both.
  if (thrower_change != 0) {
    call.VisitTotal += thrower_change;
    ShowVisitTotal(game);
  }
  if (trapped) AppendForCall(game, victim, TrapBlock(roster[call.CallerSlot].PlayerName));
  if (call.VisitTotal >= kWinningPoints) door.Send("You have won better quit!!!!!!");
  ShowResultRow(game, call.ThrowCount, victim, points_text);
  ShowResultLabel(game, Outcome(code).ResultLabel);
  call.ThrowLog.push_back({victim, code});
  roster[call.CallerSlot].PlayerPoints += thrower_change;
  ShowSlotPoints(game, call.CallerSlot);
  roster[victim].PlayerPoints += Outcome(code).VictimPoints;
  ShowSlotPoints(game, victim);
}

void StartPlay(Game& game) {
  Door& door = game.door;
  SelectColourPair(door, game.call, 4);
  game.call.ThrowCount = 0;
  for (;;) {
    const Key key = door.GetKey();
    if (key == '0') return;
    const int victim = SlotFromKey(key, game.roster);
    if (victim == 0) continue;
    if (game.call.PiesInHand > 0) Throw(game, victim);
    ShowPies(game);
  }
}

void EndTurn(Game& game) {
  Door& door = game.door;
  CallState& call = game.call;
  if (call.CallerSlot != 0) game.roster[call.CallerSlot].LastPlayDay = door.Today();
  SaveTheCall(game);
  // The throw lines go out before anything is sent again: a caller who
  // hangs up now has had their points saved, and the victims must hear of
  // every throw that earned them.
  for (const ThrowEntry& entry : call.ThrowLog)
    AppendForCall(game, entry.victim, ThrowLine(call.CallerFirstName, entry.outcome));
  SelectColourPair(door, call, 5);
  GameOver(door, game.roster, game.Standings.get());
}

}  // namespace flan
