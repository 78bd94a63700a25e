// The entrance: the one place that settles who the caller is and who
// vouches for it (caller.h), from how start-up found the call:
//  - the sysop's console (a LOCAL session, or a drop file's local line):
//    the drop file's name, or one typed at name entry, as it comes;
//  - a BBS's drop file that names the caller: the BBS's word for the name;
//  - a drop file that names nobody, on the caller's line (the door's own
//    port): a name typed at name entry and proved by its password
//    (port_login.h) within two minutes of the connection;
//  - a board's rlogin call: the board's word for the name, once its secret
//    and address hold (board_login.h), judged by AdmitCall before anything
//    of the call is drawn; a name another holds makes the caller choose
//    one, kept as the board's name's alias.
// A name is its voucher's for good (gamefiles/vouchers.h): a caller of the
// BBS whose name is the port's player is told so and goes back to the BBS,
// since the drop file gives no other name to play under. Another way in is
// one more case here that ends in the same Caller.
#pragma once

#include <optional>
#include <string>

#include "door/session/door.h"
#include "play/board_login.h"
#include "play/caller.h"

namespace flan {

// What a board's caller reads whose name is another's, before choosing one.
std::string BoardNameTakenText(const std::string& name);

// What the BBS's caller of a port player's name reads before going back.
std::string PortPlayerText(const std::string& name);

// What may refuse the call before a byte of it is drawn: a board's call is
// admitted or refused here (its board and name then in the result); the
// other ways in have nothing to judge yet.
std::optional<BoardCall> AdmitCall(Door& door);

// Settles the caller of the call AdmitCall admitted (a board's call it has
// not judged is judged first); ends the call of a BBS
// caller whose name another vouches for, or of a port caller who fails to
// log in. A board's caller who must choose another name has the call noted
// as the board's last (NoteBoardCall) once told so.
Caller SettleCaller(Door& door, std::optional<BoardCall>& board);

}  // namespace flan
