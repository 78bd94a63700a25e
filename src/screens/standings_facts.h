// The facts every form of the score bulletins states in words or numbers:
// the finished games of the hall of fame as they are shown, the date of
// writing, and the numbers as the game writes whole numbers.
#pragma once

#include <string>
#include <vector>

#include "env/env.h"
#include "gamefiles/hall_of_fame.h"
#include "gamefiles/standing.h"

namespace flan {

// An entry of the hall of fame with a name or a date, the blanks that pad
// them trimmed; `game` is its place in the file (1: the most recent game).
struct FameLine {
  int game = 0;
  std::string date;
  std::string name;  // cleaned (ShownName), code page 437
};
// The entries that hold anything, in the file's order.
std::vector<FameLine> FameLines(const HallOfFame& fame);

// "mm-dd-yyyy", as the hero bulletin dates itself.
std::string BulletinDate(const LocalTime& t);

// A whole number of the roster as digits, "-" before a negative one.
std::string Whole(double value);

// The leader's and the winner's lines; nullptr for nobody.
const PlayerStanding* LeaderOf(const GameStandings& s);
const PlayerStanding* WinnerOf(const GameStandings& s);

}  // namespace flan
