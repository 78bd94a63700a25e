/*
 * Formats the roster, the leader, the winner and the running calls as one string, working only on
 * the rows and calls it is handed. Slots count from 1 to kRosterSlots in both, and the same number
 * gives the printed letter. Free slots are left out of the table, yet the calls are listed for all
 * slots.
 */
#include "tools/game.h"

#include <cstdio>

#include "gamefiles/standing.h"

namespace flan::tools {

namespace {

// Drops the fraction instead of rounding: 1234.9 prints as 1234.
std::string Whole(double value) { return std::to_string(static_cast<long long>(value)); }

}  // namespace

std::string RosterReport(const RosterRows& rows, const CallsOnNow& calls,
                         const std::function<std::string(const std::string&)>& board_of) {
  std::string out = "Slot  Name                        Points   Pies  Day  Adjust  Trap\n";
  int players = 0;
  for (int n = 1; n <= kRosterSlots; ++n) {
    const PlayerRow& r = rows[n];
    if (r.PlayerName.empty()) continue;
    ++players;
    std::string trap = r.TrapTarget >= 1 ? std::string(1, SlotLetter(static_cast<int>(r.TrapTarget))) : "-";
    char line[160];
    std::snprintf(line, sizeof line, "%c %2d  %-26s %7s %6s %4s %7s  %s", SlotLetter(n), n, r.PlayerName.c_str(),
                  Whole(r.PlayerPoints).c_str(), Whole(r.PiesLeft).c_str(), Whole(r.LastPlayDay).c_str(),
                  Whole(r.PieAdjustment).c_str(), trap.c_str());
    out += line;
    // The default board_of is empty, and calling an empty std::function throws, hence the test.
    // The board is appended outside `line`, so its length is not bound by that buffer.
    const std::string board = board_of ? board_of(r.PlayerName) : std::string();
    out += (board.empty() ? "" : "     " + board) + "\n";
  }
  out += std::to_string(players) + " of " + std::to_string(kRosterSlots) + " slots taken.\n";
  const int leader = LeaderSlot(rows);
  if (leader > 0)
    out += "Leader: " + rows[leader].PlayerName + " with " + Whole(rows[leader].PlayerPoints) + " points.\n";
  const int winner = WinnerSlot(rows);
  if (winner > 0) {
    out += "The game is won by " + rows[winner].PlayerName +
           ": every caller sees the winner's screen until a new game starts (flaninst --new-game).\n";
  } else {
    out += "The game is not won yet (" + Whole(kWinningPoints) + " points win).\n";
  }
  int on = 0;
  for (int n = 1; n <= kRosterSlots; ++n) {
    // An engaged entry means a call is on; an empty text in it means only that no start time can
    // be shown. The row may be empty too, when the player was removed during the call.
    if (!calls[n]) continue;
    ++on;
    const std::string who = rows[n].PlayerName.empty() ? "a player no longer on the roster"
                                                        : rows[n].PlayerName;
    out += "In a call now: " + who + " (slot " + std::string(1, SlotLetter(n)) + ")" +
           (calls[n]->empty() ? std::string() : " since " + *calls[n]) + ".\n";
  }
  if (on == 0) out += "Nobody is in a call now.\n";
  return out;
}

}  // namespace flan::tools
