// One call's game: the door it talks through, the call state and the
// in-memory roster. The session flow owns the Game for the whole call;
// every play step reads and changes it.
#pragma once

#include <memory>

#include "door/session/door.h"
#include "play/call_state.h"
#include "gamefiles/roster.h"

namespace flan {

struct Game {
  explicit Game(Door& d) : door(d) {}
  Door& door;
  CallState call;
  PlayerRoster roster;
  // The hold of the caller's slot while the call runs (gamefiles/
  // call_hold.h); none for an onlooker, a newcomer or a won game's caller.
  std::unique_ptr<FileLock> CallHold;
  // The score bulletins' write, readied to be handed over at the end of a
  // completed call (screens/game_over.h); dropped undone by any other end.
  std::unique_ptr<AsideWork> Standings;
};

}  // namespace flan
