#include "play/entrance.h"

#include "gamefiles/vouchers.h"
#include "play/name_entry.h"

namespace flan {

std::string PortPlayerText(const std::string& name) {
  return name + " plays on the game's own port, not through this board.";
}

void SettleCaller(Game& game) {
  Door& door = game.door;
  std::string& name = game.call.CallerName;
  if (name.find(' ') == std::string::npos) {
    EnterCallerName(game);
    return;
  }
  // The console's player is the sysop's own, as at the name entry.
  if (door.session().LocalSession) return;
  if (Vouch(door.files(), name, kVouchedByBbs, false) == Vouching::kVouched) return;
  NoteClash(door.files(), name, kVouchedByBbs);
  door.env().LogToSystem("a caller of the board as \"" + name + "\" was sent back: the name is " + VoucherOf(door.files(), name) +
                             "'s",
                         LogPriority::kRefusal);
  door.NoteCallEnding("refused");
  door.ClearScreen();
  door.ShowAt(6, 10, PortPlayerText(name));
  door.Pause(3);
  door.ReturnToBbs();
}

}  // namespace flan
