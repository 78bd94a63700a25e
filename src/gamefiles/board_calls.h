// A board's calls as they run: how many it has at once, and when it last
// called. Both are kept by the calls themselves, which run as the port's
// user, since boards.txt is root's and only readable by them.
//
// Calls at once: every board that comes through a tunnel connects from
// loopback, so no per-address limit of the socket can hold one board to
// its share. An admitted call takes one of its board's places in
// "board_calls.lck" (Files::TryHoldPlace): a byte of the board's range
// from BoardPlaces(tag), among as many of its first bytes as the board's
// calls at once. The kernel lets go of a place when its call's process
// ends, however it ends, so no count is ever left wrong by a crash;
// flaninst --show counts the places held.
//
// The last call: "board_last.txt" holds a row per board, its tag and the
// moment its last admitted call began (as mm-dd-yyyy hh:mm:ss of the local
// clock, as a call's hold notes it), replaced whole under board_last.lck.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "env/env.h"

namespace flan {

inline constexpr char kBoardLastFile[] = "board_last.txt";

// A board's calls at once unless the sysop says, and the most it may say.
inline constexpr int kBoardCalls = 20;
inline constexpr int kMostBoardCalls = 999;

// The first of the board's places in board_calls.lck: each tag has a range
// of kMostBoardCalls bytes of its own, so that removing or adding a board
// moves no other board's places.
long long BoardPlaces(std::string_view tag);

// One of the first `calls` places of the board of `tag` for this call;
// nullptr when all are held, or when with this one the board has more than
// `calls` on (calls from before its number was lowered hold places past
// it). Errors: step 295.
std::unique_ptr<FileLock> TakeBoardPlace(Files& files, std::string_view tag, int calls);
// How many calls of the board run now; 0 when that cannot be looked at.
int BoardCallsNow(Files& files, std::string_view tag);

// board_last.txt: each board's tag and its last call. Errors: steps 290, 291.
std::map<std::string, std::string> ReadBoardLastCalls(Files& files);
// Under board_last.lck: `moment` becomes the board's last call; with an
// empty `moment` the board's row goes. Errors: steps 290 to 294.
void NoteBoardLastCall(Files& files, std::string_view tag, std::string_view moment);

}  // namespace flan
