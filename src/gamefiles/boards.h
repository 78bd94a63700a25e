// The boards a game serves: other BBSes whose callers come in over rlogin
// (flanbash --rlogin), each known by its tag. "boards.txt" holds what the
// nodes' group may read: each board's tag, name, the addresses it calls
// from, the minutes of each of its calls and how many it may have at once
// (when each last called, the calls keep themselves: board_calls.h).
// "board_keys.txt" holds each board's secret as a hash alone, and is the
// port's user's only (0600, Files::ReadPrivate), like the port's passwords.
// A secret is random, so that a fast keyed hash (BLAKE2b) serves where a
// typed password needs a slow one. Root's flaninst writes both files whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gamefiles/board_calls.h"

namespace flan {

class Files;

inline constexpr char kBoardFile[] = "boards.txt";
inline constexpr char kBoardSecretFile[] = "board_keys.txt";
// The names a board's callers chose when the board's name for them was
// another player's: "[TAG]name" and the name played, a row each. The
// nodes' group reads it; calls add rows under vouchers.lck.
inline constexpr char kBoardAliasFile[] = "board_names.txt";

// The minutes of a board's call unless the sysop says.
inline constexpr int kBoardMinutes = 60;
// The letters and digits of a new secret.
inline constexpr size_t kBoardSecretLength = 24;

struct Board {
  std::string Tag;    // in capitals (rlogin.h: IsBoardTag)
  std::string Name;   // shown to its callers as they leave
  std::vector<std::string> From;  // addresses or networks ("192.0.2.7", "2001:db8::/32")
  int Minutes = kBoardMinutes;
  int Calls = kBoardCalls;  // at once, 1 to kMostBoardCalls
};

// Each row: quoted tag, quoted name, quoted addresses joined by commas,
// minutes, calls at once; CR LF ended. Rows written before the limit came
// hold a 0 in its place (a last call that was never kept), read as
// kBoardCalls. Throws DoorError 62 (13) at `step`.
std::vector<Board> ParseBoards(std::string_view text, int step);
std::string FormatBoards(const std::vector<Board>& boards);

// The boards; none when the file is missing. Errors: steps 284, 285.
std::vector<Board> ReadBoards(Files& files);
// Replaces the file. Errors: step 286.
void WriteBoards(Files& files, const std::vector<Board>& boards);
// The board of `tag` (any case); nullopt when none has it.
std::optional<Board> FindBoard(Files& files, std::string_view tag);

// Whether `text` is an IPv4 or IPv6 address, or a network of one
// ("198.51.100.0/24"), that a board may call from.
bool IsBoardAddress(std::string_view text);
// Whether `address` (an IPv4 or IPv6 address, an IPv4 one also as
// "::ffff:a.b.c.d") is one of `from`, or in one of its networks.
bool AddressIsAmong(std::string_view address, const std::vector<std::string>& from);

// A new random secret of kBoardSecretLength letters and digits.
std::string NewBoardSecret();
// Keeps `secret`'s hash as the board's (replacing any old one), or drops
// the board's hash with an empty `secret`. Errors: steps 287 to 289.
void StoreBoardSecret(Files& files, std::string_view tag, std::string_view secret);
// Whether `secret` is the board's, compared in constant time; false for a
// board with no hash. Errors: steps 287, 288.
bool BoardSecretMatches(Files& files, std::string_view tag, std::string_view secret);

// board_names.txt's rows: "[TAG]name" and the name played. Errors:
// steps 276, 277.
std::vector<std::pair<std::string, std::string>> ReadBoardAliases(Files& files);
// The name the board's caller `name` chose to play under; nullopt: none.
// Errors: steps 276, 277.
std::optional<std::string> BoardAlias(Files& files, std::string_view tag, std::string_view name);
// Under vouchers.lck: keeps `alias` as the name of the board's `name`.
// Errors: steps 276 to 280.
void KeepBoardAlias(Files& files, std::string_view tag, std::string_view name, std::string_view alias);

}  // namespace flan
