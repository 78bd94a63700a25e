/*
 * Decides whether a board's rlogin call may go on. AdmitBoard takes the handshake through its
 * checks one by one, and the first that fails goes to Refuse, which records the reason, tells the
 * line and ends the call. Only a call that passes them all gets a place, has the door serve the
 * board and is noted as the board's last call. BoardCallerName reads the player's name from the
 * same handshake and refuses in the same way.
 */
#include "play/board_login.h"

#include "door/base/error_log.h"
#include "door/base/steps.h"
#include "gamefiles/call_hold.h"
#include "gamefiles/names.h"
#include "gamefiles/vouchers.h"

namespace flan {

namespace {

// The peer's address alone, as the socket gives it ("127.0.0.2 port 5000"
// gives "127.0.0.2"); empty when the call is no network connection.
std::string PeerAddress(Door& door) {
  const std::optional<std::string> from = door.env().CallerAddress();
  if (!from) return "";
  // Without " port " in the text, find gives npos and the whole text is kept.
  return from->substr(0, from->find(" port "));
}

// This must not return: AdmitBoard uses the board and the place right after the checks that call
// it, with no other guard against an empty one.
[[noreturn]] void Refuse(Door& door, const std::string& reason) {
  const std::optional<std::string> from = door.env().CallerAddress();
  const std::string where = from ? *from : "an unknown address";
  const std::string line = "rlogin call from " + where + " refused: " + reason;
  door.env().LogToSystem(line, LogPriority::kRefusal);
  try {
    // A failure line as every other, so that flaninst --check reads it,
    // with the address and the reason after it.
    const DoorError refused{kPermissionDenied, kStepBoardRefused};
    // A failed write to the file is swallowed, so that the caller still reads the reason and the
    // call still ends.
    door.files().Append(kErrorLogFile,
                        ErrorLogLine(door.session().ProgramName, refused, door.env().clock().Now()) + " -- " + line + "\r\n");
  } catch (const FileError&) {
    // The system's log has it already.
  }
  door.SendToLineOnly("Flanbash refused the call: " + reason + ".\r\n");
  door.LeaveDoor(ExitReason::kReturned);
}

}  // namespace

std::string BoardVoucher(const std::string& tag) { return kVouchedByBoard + tag; }

Board AdmitBoard(Door& door) {
  const RloginHandshake& handshake = *door.session().Rlogin;
  // Tested before Complete() so that a late handshake is reported in words of its own.
  if (handshake.fault() == RloginFault::kUnfinished) Refuse(door, "the handshake did not all come within 10 seconds");
  if (!handshake.Complete()) Refuse(door, std::string(RloginFaultText(handshake.fault())));
  std::optional<Board> board = FindBoard(door.files(), handshake.tag());
  if (!board) Refuse(door, "no board here has the tag " + handshake.tag());
  if (!BoardSecretMatches(door.files(), board->Tag, handshake.secret()))
    Refuse(door, "the secret of the board " + board->Tag + " is wrong");
  const std::string address = PeerAddress(door);
  if (!AddressIsAmong(address, board->From))
    Refuse(door, "the board " + board->Tag + " does not call from " + (address.empty() ? "this address" : address));
  // Taken after the other checks, so a call refused by them never uses up one of the board's
  // places.
  std::unique_ptr<FileLock> place = TakeBoardPlace(door.files(), board->Tag, board->Calls);
  if (!place)
    Refuse(door, "the board " + board->Tag + " has " + std::to_string(board->Calls) +
                     (board->Calls == 1 ? " call" : " calls") + " on now, the most it may have at once");
  // The lock moves into the door here; released at the end of this function instead, it would no
  // longer count this call.
  door.ServeBoard(board->Name, board->Minutes, std::move(place));
  NoteBoardLastCall(door.files(), board->Tag, CallMomentText(door.env().clock().Now()));
  return *board;
}

std::string BoardCallerName(Door& door) {
  const std::string name = TidyName(door.session().Rlogin->name());
  // The limit applies to the tidied name, which is the one returned.
  if (name.size() > kLongestTypedName)
    Refuse(door, "the caller's name is longer than " + std::to_string(kLongestTypedName) + " characters");
  return name;
}

}  // namespace flan
