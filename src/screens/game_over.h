// Game over for a completed call: the current leader and the hall of fame
// become the All Time Hero Screen bulletin, unless the sysop switched it
// off; then the call returns to the BBS.
#pragma once

#include <string>

#include "door/session/door.h"
#include "gamefiles/hero_bulletin.h"
#include "gamefiles/roster.h"

namespace flan {

// Stores the bulletin at BulletinDir joined with BulletinFile, then ends the
// call through ReturnToBbs. A failed write (step 220) is logged in flan.err,
// the old bulletin stays, and the call still ends through ReturnToBbs.
// Never returns.
[[noreturn]] void WriteHeroBulletin(Door& door, const HeroScreenLines& lines);

// Writes the score bulletins into the standings directory of flanbash.conf
// (none when it has none). A write that fails or is refused leaves one line
// in flan.err and one in the system's log; the call goes on as completed.
void WriteStandings(Door& door);

// Writes the score bulletins, then the hero bulletin (unless BulletinOption is "N" or "n") and
// returns to the BBS.
[[noreturn]] void GameOver(Door& door, const PlayerRoster& roster);

}  // namespace flan
