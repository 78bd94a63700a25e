#include "play/entrance.h"

#include "gamefiles/vouchers.h"
#include "play/name_entry.h"
#include "play/port_login.h"

namespace flan {

namespace {

// How the caller came in. Ways in and vouchers are not one to one: a
// later way in may end at the port's login too.
enum class WayIn { kConsole, kDropFile, kPortLogin };

// The way in, from start-up's facts.
WayIn WayInOf(const DoorSession& session) {
  if (session.LocalSession) return WayIn::kConsole;
  return session.CallerName.empty() ? WayIn::kPortLogin : WayIn::kDropFile;
}

bool DropFileColour(const DoorSession& session) { return session.GraphicsMode == "COLOR"; }

// The sysop's own player: the drop file's name, else one typed as it comes.
Caller ConsoleCaller(Door& door) {
  const DoorSession& session = door.session();
  if (!session.CallerName.empty()) return {session.CallerName, Voucher::kConsole, DropFileColour(session)};
  std::string name = EnterName(door);
  return {std::move(name), Voucher::kConsole, AskColour(door)};
}

// The drop file's name, once the BBS's word for it holds; else the caller
// goes back to the BBS.
Caller BbsCaller(Door& door) {
  const DoorSession& session = door.session();
  const std::string& name = session.CallerName;
  if (Vouch(door.files(), name, kVouchedByBbs, false) != Vouching::kVouched) {
    NoteClash(door.files(), name, kVouchedByBbs);
    door.env().LogToSystem("a caller of the board as \"" + name + "\" was sent back: the name is " +
                               VoucherOf(door.files(), name) + "'s",
                           LogPriority::kRefusal);
    door.NoteCallEnding("refused");
    door.ClearScreen();
    door.ShowAt(6, 10, PortPlayerText(name));
    door.Pause(3);
    door.ReturnToBbs();
  }
  return {name, Voucher::kBbs, DropFileColour(session)};
}

// A name typed and proved by its password, both within the login's time.
Caller PortCaller(Door& door) {
  door.SetLoginDeadline(door.StartMoment() + kLoginSeconds);
  std::string name = EnterName(door, PortLogin);
  door.SetLoginDeadline(std::nullopt);
  return {std::move(name), Voucher::kPort, AskColour(door)};
}

}  // namespace

std::string PortPlayerText(const std::string& name) {
  return name + " plays on the game's own port, not through this board.";
}

Caller SettleCaller(Door& door) {
  switch (WayInOf(door.session())) {
    case WayIn::kConsole:
      return ConsoleCaller(door);
    case WayIn::kDropFile:
      return BbsCaller(door);
    case WayIn::kPortLogin:
      return PortCaller(door);
  }
  return {};
}

}  // namespace flan
