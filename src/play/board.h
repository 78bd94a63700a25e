// The play board: the frame of 23 lines, the "Throwers & points" list, the
// caller's pie count, the result label and rows, and the call's total. It
// is drawn once per call and then kept up to date by the throwing loop;
// this piece decides where and how each field is written, the loop decides
// what.
#pragma once

#include <string>
#include <string_view>

#include "play/game.h"

namespace flan {

inline constexpr int kFrameLines = 23;
inline constexpr int kFrameWidth = 79;
inline constexpr size_t kBoardNameWidth = 28;

// The slot 1..20 a key names on the board's lettered list ("A".."T" or
// "a".."t", a named slot), or 0. Every prompt that asks for a player reads
// its key with this.
int SlotFromKey(Key key, const PlayerRoster& roster);

// Frame line r (1..23), 79 code page 437 characters, written at column
// value 1 so that it fills screen columns 2 to 80.
std::string FrameLine(int r);

// Points as the list shows them when the board is drawn: a marker of up
// to two blanks before the number's text (0 is "   0", 5 "  5", -100 " -100").
std::string PointsText(double points);
// Points right-aligned in four characters, as rewritten cells show them.
std::string AlignedPoints(double points);
// The pie count field: three characters for 0 to 99 pies.
std::string PiesText(double pies);

// Clears the screen and draws the frame in colour pair 4.
void DrawPlayBoard(Game& game);
// Lists every named slot with its points, counts the traps set for the
// caller into TrapsSetForCaller, then shows the pies.
void ListThrowers(Game& game);
// Shows PiesInHand and parks the cursor where it waits for the next key.
void ShowPies(Game& game);
// Writes a 12-character result label over the last one.
void ShowResultLabel(Game& game, std::string_view label);
// Throw `throw_number` against slot `victim` in result row throw_number
// modulo 5 (5 for a multiple of 5).
void ShowResultRow(Game& game, int throw_number, int victim, std::string_view points_text);
// Rewrites the slot's points cell.
void ShowSlotPoints(Game& game, int slot);
// Rewrites the call's total after "TOTAL POINTS =".
void ShowVisitTotal(Game& game);

}  // namespace flan
