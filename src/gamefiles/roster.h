// The player roster "players.txt": twenty slots of seven columns, the game's
// memory of the current game. LoadRoster reads it once near the start of a
// call; SaveRoster merges this call's changes into whatever the file holds
// at the end of the call, under a lock, so that other lines' changes
// survive. Slot numbers (1..20) are the players' identities everywhere.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "gamefiles/call_state.h"

namespace flan {

class Files;

inline constexpr int kRosterSlots = 20;
inline constexpr char kRosterFile[] = "players.txt";
// Never renamed or removed: every save holds it for its whole
// re-read, merge and write.
inline constexpr char kRosterLockFile[] = "players.lck";
inline constexpr double kWinningPoints = 500;
// Points of a newcomer's row when joining.
inline constexpr double kNewcomerPoints = 100;
// Pies of a new day, before the row's PieAdjustment is added.
inline constexpr double kDailyPies = 15;

struct PlayerRow {
  std::string PlayerName;  // empty: a free slot
  double PlayerPoints = 0;
  double PiesLeft = 0;
  double LastPlayDay = 0;     // day of the month, 0: next call is a new day
  double StealAttempted = 0;  // 0 or 1
  double PieAdjustment = 0;   // added to the next daily ration
  double TrapTarget = 0;      // slot this player set a trap for, 0: none

  bool operator==(const PlayerRow&) const = default;
};

struct PlayerRoster {
  // Slot n at index n; index 0 is unused and stays a free row.
  std::array<PlayerRow, kRosterSlots + 1> rows{};
  // Copies taken as each row was loaded; the merging save adds the
  // difference from them to what the file holds at save time.
  std::array<double, kRosterSlots + 1> PointsAtLoad{};
  std::array<double, kRosterSlots + 1> AdjustmentAtLoad{};
  // Names as loaded: a slot that was free at load but named in the file at
  // save time was taken by another line's newcomer.
  std::array<std::string, kRosterSlots + 1> NameAtLoad{};

  // Row of slot 1..20; throws DoorError 17 (step 208) for any other slot.
  PlayerRow& operator[](int slot);
  const PlayerRow& operator[](int slot) const;
};

// The file's twenty rows, as parsed.
using RosterRows = std::array<PlayerRow, kRosterSlots + 1>;

// Parses the first 20 rows' worth of items. Throws DoorError 62 at `step`
// when the text is short, 13 when a number column holds no whole number or
// a trap target names no slot.
RosterRows ParseRoster(std::string_view text, int step);
// The file form: one CR LF ended line per slot, quoted names, integers.
// A name is written with any double quote turned into an apostrophe and any
// line end into a blank, so that no row can break the next load.
std::string FormatRoster(const RosterRows& rows);
// The text of an empty roster: 20 free-slot lines.
std::string EmptyRosterText();

// Fills `roster` and the call's roster results (CallerSlot, FreeSlot,
// ActivePlayers, GameWon, WinnerSlot, and PiesInHand for a caller on the
// roster) from the parsed rows; `today` is the day of the month.
void ApplyLoadedRoster(const RosterRows& rows, int today, CallState& call, PlayerRoster& roster);

// Reads "players.txt" into `roster` and the call state (see
// ApplyLoadedRoster). A missing file is a new game: the empty roster is
// written first. Errors go to the error trap with steps 201-203.
void LoadRoster(Files& files, int today, CallState& call, PlayerRoster& roster);

// What a save did with the caller.
struct SaveResult {
  int caller_slot = 0;  // where the caller is stored now; 0: not stored
  bool moved = false;   // the caller's slot changed (another line's
                        // newcomer had taken it)
};

// The merge, pure: `file` as read at save time, `roster` as this call left
// it. Returns the rows to write and updates `roster` (rows become the
// merged ones) and the call's references to the caller's slot.
SaveResult MergeRoster(const RosterRows& file, PlayerRoster& roster, CallState& call);

// The merging save under the roster lock: re-read, merge, write with
// Files::Replace. Updates `roster` and the call state as MergeRoster does.
// Errors go to the error trap with steps 204-207 (a file removed since the
// load is error 53: a new game was started); the file is then unchanged and
// so are `roster` and `call`.
SaveResult SaveRoster(Files& files, PlayerRoster& roster, CallState& call);

// Writes the empty roster of a new game, replacing any file there.
void CreateEmptyRoster(Files& files);

}  // namespace flan
