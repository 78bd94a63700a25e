// The sysop's changes of the current game, which flaninst asks about,
// calls and reports: a new game (the game's master into the hall of fame,
// the roster gone, the next game's number) and the removal of players from
// the roster. Both go through the roster lock's steps (roster_lock.h), as
// the calls' saves do; flaninst holds no lock and writes no game file of
// its own. Failures come as DoorError with the steps of gamefiles/steps.h.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gamefiles/standing.h"

namespace flan {

class Files;

struct NewGameRequest {
  std::string date;            // the ended game's date in the hall of fame
  bool clear_history = false;  // FLAN1.HST to FLAN20.HST go too
  bool only_if_won = false;    // a game that is not won is left as it is
};

struct NewGameDone {
  bool had_roster = false;  // players.txt was there under the lock
  bool won = false;         // and its game was won
  bool started = false;     // the roster went and the next game's number came
  std::optional<GameMaster> recorded;  // now at the top of hiscores.txt
  bool histories_cleared = false;
};

// Ends the current game: under the roster lock, the game's master
// (MasterOf) goes on top of hiscores.txt (found as the door finds it),
// players.txt is removed and then the game's number changes, so that a
// call of the ended game still running saves nothing and appends nothing;
// the next call starts the new game. The history files go last when asked,
// also when there is no roster. With `only_if_won` nothing at all is done
// unless the roster under the lock is won. `on_wait` as for RosterLock.
// Errors: 204 and 250 (the lock), 205 and 206 (the roster), 260 (the hall
// of fame), 261 (the roster's removal), 253 to 255 (players.id), 262 (a
// history file).
NewGameDone StartNewGame(Files& files, const NewGameRequest& request, const std::function<void()>& on_wait = {});

// The history files FLAN1.HST to FLAN20.HST alone, each removed under its
// lock while the roster lock is held (step 262): the sysop's choice where
// there is no game to end.
void ClearHistories(Files& files, const std::function<void()>& on_wait = {});

// One slot to free, as the sysop was asked about it.
struct Removal {
  int slot = 0;      // 1..20
  std::string name;  // its player as asked about; empty: a slot already
                     // free, whose removal is finished
};

struct RemovedSlot {
  int slot = 0;
  std::string name;          // empty for a slot that was free already
  int traps = 0;             // traps set for the slot that were cleared
  bool had_history = false;  // a history file was there and went
};

struct RemovalDone {
  bool no_roster = false;  // players.txt went meanwhile: nothing was done
  int changed_slot = 0;    // a slot that no longer holds what was asked
                           // about: nothing was done
  std::vector<RemovedSlot> removed;
};

// Frees the slots of `removals` (each slot once) under the roster lock:
// their rows are emptied and every trap set for them cleared (one write of
// players.txt), then the slots get new numbers (one write of players.id),
// then their history files go. A call of a removed player still running
// then saves nothing, and what other running calls aim at the slot lands
// nowhere (roster_identity.h). A run killed at any moment, or stopped by a
// held lock, is finished by another run naming the same slots: a slot the
// first run emptied is free by then and is asked about as such, and its
// number and history file go as they would have. Errors as for
// StartNewGame, with 207 for the roster's write.
RemovalDone RemovePlayers(Files& files, const std::vector<Removal>& removals,
                          const std::function<void()>& on_wait = {});

}  // namespace flan
