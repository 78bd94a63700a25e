// The score bulletins' write: the four forms of standings_bulletins.h put
// into a bulletin directory side by side, by the door at the end of each
// completed call and by flaninst --write-standings.
#pragma once

#include <string>

#include "door/base/door_error.h"
#include "env/env.h"
#include "screens/standings_bulletins.h"

namespace flan {

// The facts every form shows, as the game files hold them now: the roster
// (none: an empty game), the hall of fame and the colour scheme (the
// usual ones where a file is missing or cannot be read: a bulletin shows
// the standings even then), at `now`.
StandingsBulletin StandingsNow(Files& files, const LocalTime& now);

// Thrown by StoreStandings when the directory is refused: `error` is the
// flan.err line (step 258), `words` the reason. What came before the
// refused file stays as written.
struct StandingsRefused {
  DoorError error;
  std::string words;
};

// Writes the four files into `dir` under the bulletin lock, each with one
// atomic replace (a reader finds the old file or the new one, whole), only
// where the hero bulletin may be written (BulletinPlaceFault), never
// through a link. The facts are read under the lock, so that of two calls
// ending at once the later write has the later standings. Errors are
// DoorError at step 221 (the lock's own at its steps).
void StoreStandings(Files& files, const std::string& dir, const LocalTime& now);

}  // namespace flan
