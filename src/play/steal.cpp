#include "play/steal.h"

#include <cmath>
#include <string>

#include "gamefiles/history.h"
#include "play/board.h"
#include "play/call_history.h"

namespace flan {

namespace {

// The dialog's rows, all written at column value 5, 22 characters each.
constexpr int kDialogColumn = 5;

void Dialog(Door& door, std::string_view row20, std::string_view row21) {
  door.ShowAt(20, kDialogColumn, row20);
  door.ShowAt(21, kDialogColumn, row21);
}

int ChooseVictim(Game& game) {
  Door& door = game.door;
  for (;;) {
    const int slot = SlotFromKey(door.GetKey(), game.roster);
    if (slot == 0) continue;
    if (game.roster[slot].PieAdjustment <= kTheftLimit) {
      Dialog(door, "   Somebody beat you  ", " to it, choose another");
      continue;
    }
    return slot;
  }
}

}  // namespace

// For example, 0.2 gives 1, 0.5 gives 2 and 0.9 gives 3, so one draw in three fails.
int StealDraw(double r) { return static_cast<int>(std::floor(r * 3)) + 1; }

bool StealIsOffered(const CallState& call) { return !call.PlayedToday && call.PiesInHand >= kStolenPies; }

void StealOffer(Game& game) {
  Door& door = game.door;
  CallState& call = game.call;
  const std::string blank(22, ' ');
  door.ShowAt(19, kDialogColumn, blank);
  Dialog(door, "    Do you want to    ", "    Steal any Pies:   ");
  door.ShowAt(22, kDialogColumn, blank);
  if (door.AskYesNo() != "Y") return;

  Dialog(door, "    Pick a Victim's   ", "         Letter:      ");
  const int victim_slot = ChooseVictim(game);
  const bool stolen = StealDraw(door.env().random().Next()) != 1;
  PlayerRow& victim = game.roster[victim_slot];
  if (stolen) {
    victim.PieAdjustment -= kStolenPies;
    call.PiesInHand += kStolenPies;
    Dialog(door, "  Run for cover you   ", "  You stole 5 pies!   ");
  } else {
    victim.PieAdjustment += kStolenPies;
    call.PiesInHand -= kStolenPies;
    Dialog(door, "  Crime doesn't pay   ", "  This time -5 pies!  ");
  }
  // The field only: the cursor stays with the dialog.
  door.ShowAt(2, 13, PiesText(call.PiesInHand));
  const std::string thief = game.roster[call.CallerSlot].PlayerName;
  game.roster[call.CallerSlot].StealAttempted = 1;
  door.ShowAt(22, kDialogColumn, "   <<<Hit any Key>>>  ");
  door.GetKey();
  AppendForCall(game, victim_slot, stolen ? TheftBlock(thief) : FailedTheftBlock(thief));
}

}  // namespace flan
