#include "screens/game_over.h"

#include <cstdio>
#include <functional>

#include "gamefiles/hall_of_fame.h"
#include "gamefiles/standing.h"
#include "door/base/error_log.h"
#include "door/base/error_texts.h"
#include "screens/hero_screen.h"
#include "screens/standings_store.h"

namespace flan {

namespace {

// The hero bulletin at BulletinDir joined with BulletinFile, or its
// failure logged.
void StoreHeroBulletinOrLog(Door& door, const HeroScreenLines& lines) {
  const std::string path = door.JoinPath(door.config().BulletinDir, door.config().BulletinFile);
  try {
    StoreHeroBulletin(door.files(), path, lines);
  } catch (const BulletinRefused& refused) {
    // flan.cfg pointed the bulletin where a call must not write: the sysop
    // reads why in the system's log, and the step in flan.err.
    door.env().LogToSystem("flanbash: the hero bulletin " + path + " was not written: " + refused.words);
    door.LogFailure(refused.error);
  } catch (const DoorError& failure) {
    // The bulletin comes after the roster save of a completed call, so its
    // failure does not turn the call into a failed one: the sysop finds it
    // in flan.err and the caller goes back to the BBS the normal way.
    door.LogFailure(failure);
  }
}

}  // namespace

void WriteHeroBulletin(Door& door, const HeroScreenLines& lines) {
  StoreHeroBulletinOrLog(door, lines);
  door.ReturnToBbs();
}

namespace {

// The first of the words of the score bulletins' write done apart.
constexpr char kStandingsWork[] = "standings";

// The four files into `dir`. A write that fails or is refused leaves one
// line in the system's log and one in flan.err (`log_failure`).
void StoreStandingsOrLog(Env& env, Files& files, const std::string& dir,
                         const std::function<void(const DoorError&)>& log_failure) {
  try {
    StoreStandings(files, dir, env.clock().Now());
  } catch (const StandingsRefused& refused) {
    env.LogToSystem("flanbash: the score bulletins in " + dir + " were not written: " + refused.words);
    log_failure(refused.error);
  } catch (const DoorError& failure) {
    // The save is done: the bulletins wait for the next call.
    env.LogToSystem("flanbash: the score bulletins in " + dir + " were not written: " + FailureWords(failure));
    log_failure(failure);
  }
}

}  // namespace

std::unique_ptr<AsideWork> PrepareStandings(Door& door) {
  const std::string& dir = door.settings().StandingsDir;
  if (dir.empty()) return nullptr;
  return door.env().PrepareAside({kStandingsWork, dir, door.session().ProgramName});
}

void WriteStandings(Door& door, AsideWork* prepared) {
  const std::string& dir = door.settings().StandingsDir;
  if (dir.empty()) return;
  if (prepared != nullptr) {
    prepared->Start();
    return;
  }
  StoreStandingsOrLog(door.env(), door.files(), dir, [&](const DoorError& failure) { door.LogFailure(failure); });
}

int RunAsideWork(Env& env, const std::vector<std::string>& words) {
  if (words.size() != 3 || words[0] != kStandingsWork) return 2;
  try {
    StoreStandingsOrLog(env, env.files(), words[1],
                        [&](const DoorError& failure) { AppendFailureLine(env, words[2], failure); });
  } catch (const WaitInterrupted&) {
    return 1;
  }
  return 0;
}

void GameOver(Door& door, const PlayerRoster& roster, AsideWork* standings) {
  // The hero bulletin's write takes the bulletin lock too: handed over
  // after it, the score bulletins' writer never holds up the call's end.
  // A hall of fame that cannot be read still leaves the standings written.
  try {
    if (!BulletinSwitchedOff(door.config())) {
      const int leader = LeaderSlot(roster.rows);
      const std::string name = LeaderName(roster.rows, leader);
      const std::string score = LeaderScore(roster.rows, leader);
      const HallOfFame fame = ReadHallOfFame(door.files());
      const LocalTime now = door.env().clock().Now();
      char date[16];
      std::snprintf(date, sizeof date, "%02d-%02d-%04d", now.month % 100, now.day % 100, now.year % 10000);
      StoreHeroBulletinOrLog(door, ComposeHeroScreen(fame, name, score, date));
    }
  } catch (...) {
    WriteStandings(door, standings);
    throw;
  }
  WriteStandings(door, standings);
  door.ReturnToBbs();
}

}  // namespace flan
