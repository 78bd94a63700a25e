/*
 * Builds big lettering in two steps. BannerCells looks up each character's bitmap and joins them
 * into five strings of '#' and blanks; the two renderers then turn that grid into screen
 * characters, either cell for cell or with two cell rows packed into one text row.
 */
#include "screens/banner_font.h"

namespace flan {

namespace {

// The five strings of a glyph must be equally long, because the half-block renderer indexes the
// lower row by the length of the upper one.
struct Glyph {
  char letter;
  const char* rows[kGlyphRows];
};

constexpr Glyph kGlyphs[] = {
    {'F', {"####", "#   ", "### ", "#   ", "#   "}},
    {'L', {"#   ", "#   ", "#   ", "#   ", "####"}},
    {'A', {" ## ", "#  #", "####", "#  #", "#  #"}},
    {'N', {"#  #", "## #", "# ##", "#  #", "#  #"}},
    {'B', {"### ", "#  #", "### ", "#  #", "### "}},
    {'S', {" ###", "#   ", " ## ", "   #", "### "}},
    {'H', {"#  #", "#  #", "####", "#  #", "#  #"}},
    {'E', {"####", "#   ", "### ", "#   ", "####"}},
    {'R', {"### ", "#  #", "### ", "# # ", "#  #"}},
    {'O', {" ## ", "#  #", "#  #", "#  #", " ## "}},
};

constexpr Glyph kUnknown = {'?', {"    ", "    ", "    ", "    ", "    "}};

// The match is exact, so a lower-case letter is drawn as the empty glyph.
const Glyph& GlyphOf(char letter) {
  for (const Glyph& g : kGlyphs)
    if (g.letter == letter) return g;
  return kUnknown;
}

}  // namespace

std::array<std::string, kGlyphRows> BannerCells(std::string_view text, BannerSpacing spacing) {
  std::array<std::string, kGlyphRows> cells;
  for (int r = 0; r < kGlyphRows; ++r) {
    std::string& row = cells[r];
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == ' ') {
        // The next letter still adds its own gap: with the default spacing, two words stand 2 + 1
        // = 3 columns apart.
        row.append(spacing.word_gap, ' ');
        continue;
      }
      if (i > 0) row.append(spacing.letter_gap, ' ');
      row += GlyphOf(text[i]).rows[r];
    }
  }
  return cells;
}

std::array<std::string, kGlyphRows> RenderBanner(std::string_view text, char ink, BannerSpacing spacing) {
  std::array<std::string, kGlyphRows> rows = BannerCells(text, spacing);
  for (std::string& row : rows)
    for (char& cell : row) cell = cell == '#' ? ink : ' ';
  return rows;
}

std::array<std::string, kHalfBlockRows> RenderBannerHalfBlocks(std::string_view text, BannerSpacing spacing) {
  const std::array<std::string, kGlyphRows> cells = BannerCells(text, spacing);
  std::array<std::string, kHalfBlockRows> rows;
  for (int r = 0; r < kHalfBlockRows; ++r) {
    const std::string& upper = cells[2 * r];
    const std::string empty(upper.size(), ' ');
    // At r = 2 the upper row is row 4 and row 5 does not exist, so blanks stand in for it.
    const std::string& lower = 2 * r + 1 < kGlyphRows ? cells[2 * r + 1] : empty;
    for (size_t i = 0; i < upper.size(); ++i) {
      const bool top = upper[i] == '#', bottom = lower[i] == '#';
      // The top two rows of F, four filled cells over one, give one full block and three upper
      // halves.
      rows[r] += top && bottom ? '\xDB' : top ? '\xDF' : bottom ? '\xDC' : ' ';
    }
  }
  return rows;
}

}  // namespace flan
