// Which game, and which player of each slot, a roster belongs to:
// "players.id" beside "players.txt", which stays as it always was. The
// game's number changes with every new game (flaninst --new-game, or a call
// that finds no roster and starts one), a slot's number whenever its player
// is taken off the roster (flaninst --remove-player). A call remembers the
// numbers it loaded with the roster: its save then never writes into
// another game, nor a removed player's row back into the freed slot, and
// its history entries for a player who is no longer there land nowhere.
// Only writers that hold the roster lock change the file, in the order
// explained in gamefiles/roster_lock.h.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "gamefiles/slots.h"

namespace flan {

class Files;

inline constexpr char kRosterIdentityFile[] = "players.id";

struct RosterIdentity {
  double game = 0;
  // Slot n at index n; index 0 is unused.
  std::array<double, kRosterSlots + 1> slot{};
  // Slots whose removal has begun and whose new number is still to come:
  // marked before their rows are emptied, so that a removal stopped
  // between the two is known to be unfinished although the row is free.
  std::array<bool, kRosterSlots + 1> removing{};

  bool operator==(const RosterIdentity&) const = default;
};

// The file form: the game's number, then slot 1's to slot 20's, each on a
// line of its own ended by CR LF; then, while a removal is unfinished, one
// line of the slots being removed, separated by commas.
std::string FormatRosterIdentity(const RosterIdentity& identity);
// Throws DoorError 62 at `step` when the text is short, 13 when an item is
// no whole number or a slot being removed is no slot.
RosterIdentity ParseRosterIdentity(std::string_view text, int step);

// The identity as the file holds it; all numbers 0 when there is no file
// (a game directory from before the file existed). Errors go to the error
// trap with steps 253 and 254.
RosterIdentity ReadRosterIdentity(Files& files);

// The next number after `value`: a new game's, or a slot's once its player
// is gone. It wraps before it leaves what the file holds.
double NextIdentityNumber(double value);

}  // namespace flan
