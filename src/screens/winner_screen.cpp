#include "screens/winner_screen.h"

#include <string_view>

#include "gamefiles/colour_scheme.h"

namespace flan {

namespace {

const std::string kEsc = "\x1b";
const char kMediumShade = '\xB1';  // 177
const char kDarkShade = '\xB2';    // 178
const char kFullBlock = '\xDB';    // 219
const char kLowerHalf = '\xDC';    // 220
const char kUpperHalf = '\xDF';    // 223

// Colours of the drawing, as SGR parameters.
constexpr std::string_view kBrightCyan = "0;1;36";
constexpr std::string_view kCyan = "0;36";
constexpr std::string_view kRed = "0;31";
constexpr std::string_view kGreen = "0;32";
constexpr std::string_view kYellow = "0;1;33";
constexpr std::string_view kMagenta = "0;35";
constexpr std::string_view kWhiteOnRed = "0;1;37;41";
constexpr std::string_view kBlinkingHero = "0;5;1;33;41";

// A run of text at a screen row and column (1-based), in one colour.
struct CupRun {
  int row;
  int column;
  std::string_view colour;
  std::string text;
};

std::string Run(char c, int n) { return std::string(static_cast<size_t>(n), c); }

std::vector<CupRun> CupRuns() {
  std::vector<CupRun> runs;
  // The walls: six-character bands moving one column inwards per row.
  for (int row = 1; row <= 14; ++row) {
    const int left = 19 + (row - 1);
    const int right = 53 - (row - 1);
    runs.push_back({row, left, kBrightCyan, Run(kDarkShade, 2)});
    runs.push_back({row, left + 2, kRed, Run(kFullBlock, 2)});
    runs.push_back({row, left + 4, kGreen, Run(kMediumShade, 2)});
    runs.push_back({row, right, kGreen, Run(kMediumShade, 2)});
    runs.push_back({row, right + 2, kRed, Run(kFullBlock, 2)});
    runs.push_back({row, right + 4, kBrightCyan, Run(kDarkShade, 2)});
  }
  // Where the walls meet, the bowl closes.
  runs.push_back({14, 38, kRed, Run(kFullBlock, 2)});
  runs.push_back({2, 32, kYellow, "To the Winner"});
  runs.push_back({4, 37, kYellow, "The"});
  runs.push_back({6, 35, kYellow, "Spoils!"});
  runs.push_back({11, 15, kWhiteOnRed, "Victory!"});
  runs.push_back({11, 54, kWhiteOnRed, "Victory!"});
  // The stem between two mounds.
  for (int row = 15; row <= 17; ++row) runs.push_back({row, 37, kYellow, Run(kFullBlock, 4)});
  runs.push_back({15, 32, kMagenta, Run(kLowerHalf, 4)});
  runs.push_back({15, 42, kMagenta, Run(kLowerHalf, 4)});
  runs.push_back({16, 30, kMagenta, Run(kFullBlock, 6)});
  runs.push_back({16, 42, kMagenta, Run(kFullBlock, 6)});
  runs.push_back({17, 28, kMagenta, Run(kFullBlock, 8)});
  runs.push_back({17, 42, kMagenta, Run(kFullBlock, 8)});
  // The base.
  runs.push_back({18, 24, kCyan, Run(kMediumShade, 13)});
  runs.push_back({18, 37, kBlinkingHero, "Hero"});
  runs.push_back({18, 41, kCyan, Run(kMediumShade, 13)});
  runs.push_back({19, 22, kRed, Run(kFullBlock, 34)});
  runs.push_back({20, 22, kRed, Run(kFullBlock, 15) + kMediumShade + kMediumShade + Run(kFullBlock, 17)});
  runs.push_back({21, 20, kMagenta, Run(kUpperHalf, 38)});
  return runs;
}

std::string RunBytes(const CupRun& run) {
  std::string bytes = kEsc + "[" + std::to_string(run.row) + "H";
  if (run.column > 1) bytes += kEsc + "[" + std::to_string(run.column - 1) + "C";
  bytes += kEsc + "[" + std::string(run.colour) + "m" + run.text;
  return bytes;
}

}  // namespace

std::vector<std::string> CupDrawing() {
  const std::vector<CupRun> runs = CupRuns();
  std::vector<std::string> pieces(kCupPieces);
  const size_t per_piece = (runs.size() + kCupPieces - 1) / kCupPieces;
  for (size_t i = 0; i < runs.size(); ++i) pieces[i / per_piece] += RunBytes(runs[i]);
  // Each piece goes on where the previous one stopped.
  for (int p = 0; p < kCupPieces; ++p) {
    if (p > 0) pieces[p] = kEsc + "[u" + pieces[p];
    pieces[p] += p + 1 < kCupPieces ? kEsc + "[s" : kEsc + "[0m";
  }
  return pieces;
}

void WinnerScreen(Door& door, const CallColours& colours, int winner_slot, const PlayerRoster& roster) {
  SelectColourPair(door, colours, 12);
  door.ClearScreen();
  door.ClearScreen();
  const std::vector<std::string> pieces = CupDrawing();
  door.ShowAt(1, 1, pieces[0]);
  for (size_t p = 1; p < pieces.size(); ++p) door.Send(pieces[p]);
  SelectColourPair(door, colours, 2);
  door.ShowAt(8, 33, roster[winner_slot].PlayerName);
  door.ShowAt(22, 24, " Press any key to continue  ");
  door.GetKey();
  door.ReturnToBbs();
}

}  // namespace flan
