// The player roster "players.txt": twenty slots of seven columns, the game's
// memory of the current game. LoadRoster reads it once near the start of a
// call; SaveRoster merges this call's changes into whatever the file holds
// at the end of the call, under a lock, so that other lines' changes
// survive. Slot numbers (1..20) are the players' identities everywhere.
// The rows' format, the merge and the store (read, merge, write) are here,
// above the roster lock (roster_lock.h), which only moves the file's bytes.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "door/base/door_error.h"
#include "gamefiles/roster_identity.h"
#include "gamefiles/roster_lock.h"
#include "gamefiles/slots.h"

namespace flan {

class Files;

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
  // The game and the slots' players the rows belong to (roster_identity.h).
  RosterIdentity IdentityAtLoad;

  // Row of slot 1..20; throws DoorError 17 (step 208) for any other slot.
  PlayerRow& operator[](int slot);
  const PlayerRow& operator[](int slot) const;
};

// The pies a call of the row's player on day `today` (of the month) starts
// with: a new day's ration plus the row's PieAdjustment, else what the
// row's last call of the day left.
double PiesOnCalling(const PlayerRow& row, int today);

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

// What the load found: the caller's place and the game's standing.
struct LoadResult {
  int caller_slot = 0;     // the highest slot named `caller_name`; 0: none
  int free_slot = 0;       // the lowest free slot; 0: the roster is full
  int active_players = 0;  // named slots
  bool game_won = false;   // some row has 500 or more points
  int winner_slot = 0;     // the highest slot with 500 or more points
  double pies_in_hand = 0; // the caller's pies for this call (0 when not on
                           // the roster): a new day's ration plus the row's
                           // PieAdjustment, else what the row has left
};

// Fills `roster` from the parsed rows and reports what they hold for the
// caller `caller_name`; `today` is the day of the month.
LoadResult ApplyLoadedRoster(const RosterRows& rows, int today, std::string_view caller_name, PlayerRoster& roster);

// The roster as the door reads it, reading only (flaninst's look at the
// game); nullopt when there is none. Errors at steps 201 and 202.
std::optional<RosterRows> ReadRosterRows(Files& files);

// Reads "players.txt" into `roster` (see ApplyLoadedRoster). A missing file
// is a new game: the empty roster is written first. Errors go to the error
// trap with steps 201-203.
LoadResult LoadRoster(Files& files, int today, std::string_view caller_name, PlayerRoster& roster);

// A save the sysop's change refused: the call's game ended (a new game, by
// flaninst or by a deleted roster) or its player was taken off the roster
// during the call. Nothing of the call was saved. It is the DoorError it is
// logged as (53 at step 205, or at 209 for the removal).
struct CallNotSaved : DoorError {
  enum class Why { kGameEnded, kPlayerRemoved } why;
};

// What a save did with the caller.
struct SaveResult {
  int caller_slot_before = 0;  // the caller's slot the save was given; 0: none
  int caller_slot = 0;         // where the caller is stored now; 0: not stored
  bool moved = false;          // caller_slot differs from caller_slot_before
                               // (another line's newcomer had taken it)
  int row_kept_from_file = 0;  // that newcomer's slot, whose row was written
                               // back as the file held it; 0: none
  // Slots whose player of the load the sysop has removed since: what this
  // call did to them was dropped.
  std::array<bool, kRosterSlots + 1> freed{};
  // The slot a newcomer of this call is stored in for the first time: what
  // its history file held was written to someone else, and goes. 0: none.
  int joined_slot = 0;
};

// The merge, pure: `file` as read at save time with its identity
// `file_identity`, `roster` as this call left it, the caller in
// `caller_slot` (0: not on the roster) with `pies_in_hand` left. `roster`
// becomes the merged rows; the result says where the caller went. A slot
// named at load whose player has been removed since keeps the file's row:
// this call's changes to it are dropped, a trap of the caller's at it is
// cleared, and a caller of such a slot is not stored.
SaveResult MergeRoster(const RosterRows& file, const RosterIdentity& file_identity, PlayerRoster& roster,
                       int caller_slot, double pies_in_hand);
// The same with the identity unchanged since the load.
SaveResult MergeRoster(const RosterRows& file, PlayerRoster& roster, int caller_slot, double pies_in_hand);

// The merging save under the roster lock (roster_lock.h): re-read, merge,
// write; the directory is flushed after the lock is let go, before the save
// returns. A newcomer's slot first loses its old history file (step 215).
// A call of an ended game, or of a player removed since the load, throws
// CallNotSaved. Updates `roster` as MergeRoster does. Errors go to the
// error trap with steps 204-207 and 253-254; the file and `roster` are then
// unchanged. A call of another game (the file removed, or a new game's
// identity) is error 53 at step 205; a call whose own row the sysop
// removed since the load is error 53 at step 209: nothing of it is saved.
SaveResult SaveRoster(Files& files, PlayerRoster& roster, int caller_slot, double pies_in_hand);

}  // namespace flan
