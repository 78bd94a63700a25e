// A board's call over rlogin (flanbash --rlogin): start-up read its
// handshake; here the game judges it against the boards it serves
// (gamefiles/boards.h). A call whose handshake is faulty or late, whose
// tag no board has, whose secret is wrong or that comes from an address
// not among the board's is refused: the board's client reads why in one
// line, the system's log and flan.err name the address and the reason, and
// nothing of the game is written.
#pragma once

#include <string>

#include "door/session/door.h"
#include "gamefiles/boards.h"

namespace flan {

// The board of an admitted call, which the door now serves (its minutes,
// its name, a place among its calls at once held to the call's end), and
// whose last call is now; a refused one ends the call, as does a board
// with all its calls at once on.
Board AdmitBoard(Door& door);

// The name a board's caller plays under: the board's, tidied (names.h);
// a name longer than kLongestTypedName refuses the call as above.
std::string BoardCallerName(Door& door);

// What vouchers.txt names a board by: "BOARD " and its tag.
std::string BoardVoucher(const std::string& tag);

}  // namespace flan
