// The banner lettering: big letters drawn on a grid of cells, five cells
// high, shared by the hero screen ("FLANBASH HEROS", hero_screen.h) and the
// title art.
//
// Each glyph is a bitmap of five rows of equal width ('#' a filled cell, ' '
// an empty one), kept in the table in banner_font.cpp; add a letter there
// when a new word needs it. A text is laid out left to right: `letter_gap`
// empty columns between two glyphs, `word_gap` more for each blank in the
// text. A character the font has no glyph for takes the place of an empty
// glyph four cells wide.
//
// The laid-out cells are then drawn either
//   - one text row per cell row, each cell one character: `ink` for a
//     filled cell, a blank for an empty one (RenderBanner), or
//   - two cell rows per text row with the half blocks of code page 437:
//     219 both filled, 223 the upper only, 220 the lower only, a blank for
//     neither; the fifth row pairs with an empty one (RenderBannerHalfBlocks).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace flan {

inline constexpr int kGlyphRows = 5;
inline constexpr int kHalfBlockRows = (kGlyphRows + 1) / 2;

struct BannerSpacing {
  int letter_gap = 1;  // empty columns between two glyphs
  int word_gap = 2;    // empty columns a blank in the text adds
};

// The filled ('#') and empty (' ') cells of `text`, row by row.
std::array<std::string, kGlyphRows> BannerCells(std::string_view text, BannerSpacing spacing = {});

// The cells with every filled one drawn as `ink`.
std::array<std::string, kGlyphRows> RenderBanner(std::string_view text, char ink, BannerSpacing spacing = {});

// The cells drawn two rows at a time in half blocks.
std::array<std::string, kHalfBlockRows> RenderBannerHalfBlocks(std::string_view text, BannerSpacing spacing = {});

}  // namespace flan
