// The score bulletins: the standings of the current game and the hall of
// fame in four forms, for the places people look for a game's scores. Each
// formatter returns a whole file's bytes; writing them is the caller's.
//   standings.ans   code page 437 with colour codes (the sysop's colour
//                   scheme), pages of at most 24 lines of 79 columns, for
//                   the BBS to show as a bulletin;
//   standings.txt   the same pages in plain ASCII;
//   standings.html  one UTF-8 page with its style inside, no script and
//                   nothing fetched from elsewhere;
//   standings.json  the same facts for scripts (the schema is in
//                   docs/gamefiles.md), UTF-8.
#pragma once

#include <string>

#include "env/env.h"
#include "gamefiles/colour_scheme.h"
#include "gamefiles/hall_of_fame.h"
#include "gamefiles/standing.h"

namespace flan {

// The bulletins' file names.
inline constexpr char kStandingsAnsiFile[] = "standings.ans";
inline constexpr char kStandingsTextFile[] = "standings.txt";
inline constexpr char kStandingsHtmlFile[] = "standings.html";
inline constexpr char kStandingsJsonFile[] = "standings.json";

// The version of standings.json's schema: a new field keeps it, a changed
// or removed one raises it.
inline constexpr int kStandingsJsonVersion = 1;

// Lines of a page of the ANSI and text bulletins, and their widest line.
inline constexpr int kStandingsPageLines = 24;
inline constexpr int kStandingsPageWidth = 79;

// What every form shows.
struct StandingsBulletin {
  GameStandings standings;  // the current game (StandingsOf)
  HallOfFame fame;          // the finished games (ReadHallOfFame)
  ColourScheme colours;     // the ANSI form's colours (kolor.txt)
  LocalTime written;        // when the bulletins are written
};

// The files' bytes.
std::string StandingsAnsi(const StandingsBulletin& bulletin);
std::string StandingsText(const StandingsBulletin& bulletin);
std::string StandingsHtml(const StandingsBulletin& bulletin);
std::string StandingsJson(const StandingsBulletin& bulletin);

}  // namespace flan
