// A board's call over rlogin (flanbash --rlogin): start-up read its
// handshake; here the game judges it against the boards it serves
// (gamefiles/boards.h), before anything of the call is drawn. A call whose
// handshake is faulty or late, whose tag no board has, whose secret is
// wrong, that comes from an address not among the board's, whose name
// breaks the names' rules or whose board has all its calls at once on is
// refused: the board's client reads the handshake's NUL and one line of
// why, nothing else; the system's log and flan.err name the address and
// the reason, and nothing of the game is written.
#pragma once

#include <string>

#include "door/session/door.h"
#include "gamefiles/boards.h"

namespace flan {

// An admitted call: its board, which the door now serves (its minutes, its
// name, a place among its calls at once held to the call's end), the name
// its caller plays under (the board's, tidied: names.h) and the moment the
// call began, which is to be the board's last call (NoteBoardCall).
struct BoardCall {
  Board board;
  std::string name;
  std::string began;
  bool noted = false;  // NoteBoardCall has written the last call
};

// The admitted call; a refused one ends the call.
BoardCall AdmitBoardCall(Door& door);

// Once the call's first screen is drawn: sends it, then writes the call as
// the board's last (board_last.txt, flushed to the disk). So the flushes
// cost the wait for the first screen nothing, and a call that hangs up or
// fails from there on is still the board's last. Only the first of these
// writes; later ones do nothing.
void NoteBoardCall(Door& door, BoardCall& call);

// What vouchers.txt names a board by: "BOARD " and its tag.
std::string BoardVoucher(const std::string& tag);

}  // namespace flan
