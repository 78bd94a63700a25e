/*
 * Builds the cup as a list of coloured text runs at fixed screen positions and shows it as the
 * last screen of a call. CupRuns lays out the runs, and CupDrawing has them cut into the pieces
 * that WinnerScreen sends in order. The winner's name and the key prompt are placed afterwards, on
 * the finished drawing.
 */
#include "screens/winner_screen.h"

#include <string_view>
#include <utility>

#include "gamefiles/colour_scheme.h"
#include "screens/drawing.h"

namespace flan {

namespace {

// Single bytes of code page 437, so each one fills one screen column.
const char kMediumShade = '\xB1';  // 177
const char kDarkShade = '\xB2';    // 178
const char kFullBlock = '\xDB';    // 219
const char kLowerHalf = '\xDC';    // 220
const char kUpperHalf = '\xDF';    // 223

// Colours of the drawing.
constexpr DrawColour kBrightCyan{true, 36};
constexpr DrawColour kCyan{false, 36};
constexpr DrawColour kRed{false, 31};
constexpr DrawColour kGreen{false, 32};
constexpr DrawColour kYellow{true, 33};
constexpr DrawColour kMagenta{false, 35};
constexpr DrawColour kWhiteOnRed{true, 37, 41};
constexpr DrawColour kBlinkingHero{true, 33, 41, true};

// `n` must not be negative, as the cast to size_t would make it a huge length.
std::string Run(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// A run of text at a screen row and column (1-based), in one colour.
DrawingRun At(int row, int column, DrawColour colour, std::string text) {
  // A run counts its columns from 0: column 19 is stored as 18, while the row stays as given.
  return {row, column - 1, colour, std::move(text)};
}

std::vector<DrawingRun> CupRuns() {
  std::vector<DrawingRun> runs;
  // The walls: six-character bands moving one column inwards per row.
  for (int row = 1; row <= 14; ++row) {
    // The left band covers columns 19 to 24 on row 1 and 32 to 37 on row 14. The right one starts
    // at 53 and ends up on 40 to 45, which leaves columns 38 and 39 to fill on row 14.
    const int left = 19 + (row - 1);
    const int right = 53 - (row - 1);
    runs.push_back(At(row, left, kBrightCyan, Run(kDarkShade, 2)));
    runs.push_back(At(row, left + 2, kRed, Run(kFullBlock, 2)));
    runs.push_back(At(row, left + 4, kGreen, Run(kMediumShade, 2)));
    runs.push_back(At(row, right, kGreen, Run(kMediumShade, 2)));
    runs.push_back(At(row, right + 2, kRed, Run(kFullBlock, 2)));
    runs.push_back(At(row, right + 4, kBrightCyan, Run(kDarkShade, 2)));
  }
  // Where the walls meet, the bowl closes.
  runs.push_back(At(14, 38, kRed, Run(kFullBlock, 2)));
  runs.push_back(At(2, 32, kYellow, "To the Winner"));
  runs.push_back(At(4, 37, kYellow, "The"));
  runs.push_back(At(6, 35, kYellow, "Spoils!"));
  runs.push_back(At(11, 15, kWhiteOnRed, "Victory!"));
  runs.push_back(At(11, 54, kWhiteOnRed, "Victory!"));
  // The stem between two mounds.
  for (int row = 15; row <= 17; ++row) runs.push_back(At(row, 37, kYellow, Run(kFullBlock, 4)));
  // The mounds widen outwards by two columns a row; their inner edges stay at columns 35 and 42,
  // one blank column away from the stem on 37 to 40.
  runs.push_back(At(15, 32, kMagenta, Run(kLowerHalf, 4)));
  runs.push_back(At(15, 42, kMagenta, Run(kLowerHalf, 4)));
  runs.push_back(At(16, 30, kMagenta, Run(kFullBlock, 6)));
  runs.push_back(At(16, 42, kMagenta, Run(kFullBlock, 6)));
  runs.push_back(At(17, 28, kMagenta, Run(kFullBlock, 8)));
  runs.push_back(At(17, 42, kMagenta, Run(kFullBlock, 8)));
  // The base.
  runs.push_back(At(18, 24, kCyan, Run(kMediumShade, 13)));
  runs.push_back(At(18, 37, kBlinkingHero, "Hero"));
  runs.push_back(At(18, 41, kCyan, Run(kMediumShade, 13)));
  runs.push_back(At(19, 22, kRed, Run(kFullBlock, 34)));
  // 15 + 2 + 17 characters make the same 34 columns as the row above.
  runs.push_back(At(20, 22, kRed, Run(kFullBlock, 15) + kMediumShade + kMediumShade + Run(kFullBlock, 17)));
  runs.push_back(At(21, 20, kMagenta, Run(kUpperHalf, 38)));
  return runs;
}

}  // namespace

std::vector<std::string> CupDrawing() { return RunByRunPieces(CupRuns(), kCupPieces); }

void WinnerScreen(Door& door, const CallColours& colours, int winner_slot, const PlayerRoster& roster) {
  SelectColourPair(door, colours, 12);
  door.ClearScreen();
  door.ClearScreen();
  const std::vector<std::string> pieces = CupDrawing();
  door.ShowAt(1, 1, pieces[0]);
  for (size_t p = 1; p < pieces.size(); ++p) door.Send(pieces[p]);
  SelectColourPair(door, colours, 2);
  // Sent after the drawing, since it goes between the walls, which leave columns 32 to 45 open on
  // row 8.
  door.ShowAt(8, 33, roster[winner_slot].PlayerName);
  door.ShowAt(22, 24, " Press any key to continue  ");
  door.GetKey();
  door.ReturnToBbs();
}

}  // namespace flan
