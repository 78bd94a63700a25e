// The title picture: a lattice pie flying right past its speed lines, and
// the game's name between three rules. The pie, the speed lines and the
// rules are kept as picture maps (legends in screens/drawing.h; each map
// column is a screen column); the name is set in the banner font.
#include "screens/title.h"

#include <algorithm>

#include "screens/banner_font.h"
#include "screens/drawing.h"

namespace flan {

namespace {

// Rows 3 to 20.
const std::vector<std::string_view> kTitleShape = {
    "                         :%%%%:::::",
    "> > > > > > > > > > >  :%%%%:##_^_##_",
    "                      :%%%%:^#^_#_^#^_   ------------------------------------",
    "  -----------------  :%%%%%#^_^###^_^##",
    "                     :%%%%:_###_^_###_^",
    "> > > > > > > > >   :%%%%%#_^#^_#_^#^_#_",
    "                    :%%%%%##^_^###^_^###",
    "  ----------------  :%%%%%^_###_^_###_^_",
    "                    :%%%%%#_^#^_#_^#^_#_ ------------------------------------",
    "                    :%%%%%##^_^###^_^###",
    "> > > > > > > > >   :%%%%%^_###_^_###_^_",
    "                    :%%%%%#_^#^_#_^#^_#_",
    "  ----------------  :%%%%%##^_^###^_^###",
    "                     :%%%%:_###_^_###_^",
    "                     :%%%%%_^#^_#_^#^_#",
    "                      :%%%%:^_^###^_^#   ------------------------------------",
    "> > > > > > > > > > >  :%%%%:##^_^##^",
    "                         :%%%%:::::",
};

const std::vector<std::string_view> kTitleColours = {
    "                         YYYYYYYYYY",
    "C C C C C C C C C C C  YYYYYYOOOOOOOO",
    "                      YYYYYYOOOOOOOOOO   wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
    "  ccccccccccccccccc  YYYYYYOOOOOOOOOOOO",
    "                     YYYYYYOOOOOOOOOOOO",
    "C C C C C C C C C   YYYYYYOOOOOOOOOOOOOO",
    "                    YYYYYYOOOOOOOOOOOOOO",
    "  cccccccccccccccc  YYYYYYOOOOOOOOOOOOOO",
    "                    YYYYYYOOOOOOOOOOOOOO wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
    "                    YYYYYYOOOOOOOOOOOOOO",
    "C C C C C C C C C   YYYYYYOOOOOOOOOOOOOO",
    "                    YYYYYYOOOOOOOOOOOOOO",
    "  bbbbbbbbbbbbbbbb  YYYYYYOOOOOOOOOOOOOO",
    "                     YYYYYYOOOOOOOOOOOO",
    "                     YYYYYYOOOOOOOOOOOO",
    "                      YYYYYYOOOOOOOOOO   wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
    "C C C C C C C C C C C  YYYYYYOOOOOOOO",
    "                         YYYYYYYYYY",
};

constexpr DrawColour kLetters{true, 36, 40};
constexpr DrawColour kStreakColours[] = {{false, 31, 40}, {false, 37, 40}};
constexpr int kNameLeft = 41;   // column value of the name's area
constexpr int kNameRight = 76;  // and of its last column

// The word's cells in the banner font, widened for the title: a glyph's
// outer columns (its upright strokes) take two screen columns each, the
// inner ones one; the letters stand two columns apart.
std::array<std::string, kGlyphRows> WideLetters(std::string_view word) {
  std::array<std::string, kGlyphRows> rows;
  for (size_t i = 0; i < word.size(); ++i) {
    const std::array<std::string, kGlyphRows> glyph = BannerCells(word.substr(i, 1));
    for (int r = 0; r < kGlyphRows; ++r) {
      if (i > 0) rows[r] += "  ";
      const std::string& cells = glyph[r];
      for (size_t c = 0; c < cells.size(); ++c)
        rows[r] += std::string(c == 0 || c + 1 == cells.size() ? 2 : 1, cells[c]);
    }
  }
  return rows;
}

// A streak of line from `from` to `to` (column values), red or white by row.
void AddStreak(std::vector<DrawingRun>& runs, int row, int from, int to) {
  if (to >= from) runs.push_back({row, from, kStreakColours[row % 2], std::string(to - from + 1, '\xC4')});
}

// The word set from `top_row` down, `half` half a row lower when true (the
// lettering then shows in the half blocks on its first and last row),
// ending in the area's last column, with a streak filling each row to its
// left.
void AddWord(std::vector<DrawingRun>& runs, std::string_view word, int top_row, bool half) {
  const std::array<std::string, kGlyphRows> glyphs = WideLetters(word);
  // Each glyph row is two half rows high.
  const int half_rows = 2 * kGlyphRows + (half ? 2 : 0);
  auto filled = [&](int h, size_t c) {
    const int g = (h - (half ? 1 : 0)) / 2;
    return h >= (half ? 1 : 0) && g < kGlyphRows && glyphs[g][c] == '#';
  };
  const int first = kNameRight + 1 - static_cast<int>(glyphs[0].size());
  for (int h = 0; h < half_rows; h += 2) {
    const int row = top_row + h / 2;
    AddStreak(runs, row, kNameLeft, first - 2);
    std::string cells;
    for (size_t c = 0; c < glyphs[0].size(); ++c) {
      const bool upper = filled(h, c), lower = filled(h + 1, c);
      cells += upper && lower ? '\xDB' : upper ? '\xDF' : lower ? '\xDC' : ' ';
    }
    for (size_t c = 0; c < cells.size();) {
      if (cells[c] == ' ') {
        ++c;
        continue;
      }
      const size_t end = std::min(cells.find(' ', c), cells.size());
      runs.push_back({row, first + static_cast<int>(c), kLetters, cells.substr(c, end - c)});
      c = end;
    }
  }
}

}  // namespace

std::vector<std::string> TitleDrawing() {
  std::vector<DrawingRun> runs = MapRuns(3, kTitleShape, kTitleColours);
  // "FLAN" fills rows 6 to 10; "BASH" stands half a row down in the six
  // rows 12 to 17, so the two bands look alike.
  AddWord(runs, "FLAN", 6, false);
  AddWord(runs, "BASH", 12, true);
  runs.push_back({19, 45, {true, 36, 40}, "Version 2.0"});
  std::stable_sort(runs.begin(), runs.end(), [](const DrawingRun& a, const DrawingRun& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  });
  return DrawingPieces(DrawingBytes(runs), kTitlePieces);
}

}  // namespace flan
