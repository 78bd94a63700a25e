// Game over for a completed call: the current leader and the hall of fame
// become the All Time Hero Screen bulletin, unless the sysop switched it
// off; then the call returns to the BBS.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "door/session/door.h"
#include "gamefiles/hero_bulletin.h"
#include "gamefiles/roster.h"

namespace flan {

// Stores the bulletin at BulletinDir joined with BulletinFile, then ends the
// call through ReturnToBbs. A failed write (step 220) is logged in flan.err,
// the old bulletin stays, and the call still ends through ReturnToBbs.
// Never returns.
[[noreturn]] void WriteHeroBulletin(Door& door, const HeroScreenLines& lines);

// The score bulletins' write of a completed call (the standings directory
// of flanbash.conf), readied in the middle of the call to be handed over at
// its end (Env::PrepareAside): nullptr when the directory is off or the
// work cannot be readied.
std::unique_ptr<AsideWork> PrepareStandings(Door& door);

// Writes the score bulletins into the standings directory (none when it
// has none): hands `prepared` over when there is one, so that the call
// ends without waiting for the write, else writes them here. A write that
// fails or is refused leaves one line in flan.err and one in the system's
// log, wherever it is done; the call goes on as completed.
void WriteStandings(Door& door, AsideWork* prepared = nullptr);

// The work that `words` name (PrepareStandings's) in `env`, apart from any
// call: the score bulletins re-read under the bulletin lock and written.
// Returns the status of its process: 0 done (or its failure logged), 1 a
// termination signal ended its wait, 2 words it does not know.
int RunAsideWork(Env& env, const std::vector<std::string>& words);

// Writes the hero bulletin (unless BulletinOption is "N" or "n"), then the
// score bulletins (handing over `standings` when readied), and returns to
// the BBS.
[[noreturn]] void GameOver(Door& door, const PlayerRoster& roster, AsideWork* standings = nullptr);

}  // namespace flan
