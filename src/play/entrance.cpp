#include "play/entrance.h"

#include "gamefiles/vouchers.h"
#include "play/name_entry.h"
#include "play/port_login.h"

namespace flan {

namespace {

// How the caller came in. Ways in and vouchers are not one to one: a
// later way in may end at the port's login too.
enum class WayIn { kConsole, kDropFile, kPortLogin };

// The way in, from start-up's facts: the only place the call reads them.
WayIn WayInOf(const DoorSession& session) {
  if (session.LocalSession) return WayIn::kConsole;
  return session.CallerName.empty() ? WayIn::kPortLogin : WayIn::kDropFile;
}

// The drop file's name, once the BBS's word for it holds.
void VouchForBbsCaller(Door& door, const std::string& name) {
  if (Vouch(door.files(), name, kVouchedByBbs, false) == Vouching::kVouched) return;
  NoteClash(door.files(), name, kVouchedByBbs);
  door.env().LogToSystem("a caller of the board as \"" + name + "\" was sent back: the name is " + VoucherOf(door.files(), name) +
                         "'s");
  door.ClearScreen();
  door.ShowAt(6, 10, PortPlayerText(name));
  door.Pause(3);
  door.ReturnToBbs();
}

std::string PortLogIn(Door& door) {
  door.SetLoginDeadline(door.StartMoment() + kLoginSeconds);
  std::string name = EnterName(door, PortLogin);
  door.SetLoginDeadline(std::nullopt);
  return name;
}

}  // namespace

std::string PortPlayerText(const std::string& name) {
  return name + " plays on the game's own port, not through this board.";
}

Caller SettleCaller(Door& door) {
  const DoorSession& session = door.session();
  const bool drop_file_colour = session.GraphicsMode == "COLOR";
  switch (WayInOf(session)) {
    case WayIn::kConsole:
      if (session.CallerName.empty()) {
        std::string name = EnterName(door);
        return {std::move(name), Voucher::kConsole, AskColour(door)};
      }
      return {session.CallerName, Voucher::kConsole, drop_file_colour};
    case WayIn::kDropFile:
      VouchForBbsCaller(door, session.CallerName);
      return {session.CallerName, Voucher::kBbs, drop_file_colour};
    case WayIn::kPortLogin: {
      std::string name = PortLogIn(door);
      return {std::move(name), Voucher::kPort, AskColour(door)};
    }
  }
  return {};
}

}  // namespace flan
