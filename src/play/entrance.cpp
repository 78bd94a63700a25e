#include "play/entrance.h"

#include "gamefiles/boards.h"
#include "gamefiles/vouchers.h"
#include "play/board_login.h"
#include "play/name_entry.h"
#include "play/port_login.h"

namespace flan {

namespace {

// How the caller came in. Ways in and vouchers are not one to one: a
// later way in may end at the port's login too.
enum class WayIn { kConsole, kDropFile, kPortLogin, kBoard };

// The way in, from start-up's facts.
WayIn WayInOf(const DoorSession& session) {
  if (session.Rlogin) return WayIn::kBoard;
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

// A board's caller, under the board's word for the name once its secret
// and address hold. A name another (or a look-alike) holds is another
// player: the caller chooses a name of their own, which the board's name
// leads to at every later call.
Caller BoardCaller(Door& door) {
  const Board board = AdmitBoard(door);
  const std::string given = BoardCallerName(door);
  door.SettleBoardCharset();
  const std::string voucher = BoardVoucher(board.Tag);
  if (std::optional<std::string> alias = BoardAlias(door.files(), board.Tag, given)) return {*alias, Voucher::kBoard, true};
  if (Vouch(door.files(), given, voucher, true) == Vouching::kVouched) return {given, Voucher::kBoard, true};
  door.ClearScreen();
  door.ShowAt(6, 10, BoardNameTakenText(given));
  door.Pause(3);
  std::string name = EnterName(door, [&](Door& d, const std::string& typed) {
    if (Vouch(d.files(), typed, voucher, true) == Vouching::kVouched) return true;
    d.ClearScreen();
    d.ShowAt(6, 10, BoardNameTakenText(typed));
    d.Pause(3);
    return false;
  });
  KeepBoardAlias(door.files(), board.Tag, given, name);
  return {std::move(name), Voucher::kBoard, true};
}

}  // namespace

std::string BoardNameTakenText(const std::string& name) {
  return name + " is another player's name in this game: choose a name of your own.";
}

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
    case WayIn::kBoard:
      return BoardCaller(door);
  }
  return {};
}

}  // namespace flan
