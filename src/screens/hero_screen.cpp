/*
 * Lays out the hero screen as 21 lines of text. HeroBanner supplies indexes 2 to 6, and
 * ComposeHeroScreen sets the hall of fame on the left and the current leader on the right. Counted
 * blanks make the columns, so the right side lines up only while the entries' dates and names keep
 * a constant width.
 */
#include "screens/hero_screen.h"

#include <cstdio>

#include "screens/banner_font.h"

namespace flan {

namespace {

std::string Blanks(size_t n) { return std::string(n, ' '); }

std::string RowLabel(int k) {
  char label[16];
  // Gives 12 characters for 1 as for 10, because the number is right-aligned in six.
  std::snprintf(label, sizeof label, "%6d -    ", k);
  return label;
}

}  // namespace

std::array<std::string, 5> HeroBanner() {
  static_assert(kGlyphRows == 5);
  std::array<std::string, 5> banner = RenderBanner("FLANBASH HEROS", '\xB2');
  for (std::string& row : banner) {
    // The margin goes in before the resize so that it counts towards the 77 characters.
    row.insert(0, Blanks(6));
    row.resize(77, ' ');
  }
  return banner;
}

HeroScreenLines ComposeHeroScreen(const HallOfFame& fame, std::string_view leader_name,
                                  std::string_view leader_score, std::string_view date) {
  auto left = [&](int k) { return RowLabel(k) + fame[k].FameDate + "   " + fame[k].FameName; };
  const std::string name(leader_name), score(leader_score), day(date);
  HeroScreenLines lines;
  lines[0] = lines[1] = Blanks(77);
  std::array<std::string, 5> banner = HeroBanner();
  for (int r = 0; r < 5; ++r) lines[2 + r] = banner[r];
  lines[7] = Blanks(14) + std::string(57, '\xC4') + Blanks(6);
  lines[8] = Blanks(77);
  lines[9] = "   Game #  - Date  -  Pie Master" + Blanks(37);
  lines[10] = Blanks(60) + "Current Leader" + Blanks(8);
  lines[11] = left(1) + Blanks(43);
  lines[12] = left(2) + Blanks(17) + name;
  lines[13] = left(3) + Blanks(37);
  lines[14] = left(4) + Blanks(19) + "Points" + Blanks(12);
  lines[15] = left(5) + Blanks(37);
  lines[16] = left(6) + Blanks(20) + score;
  lines[17] = left(7) + Blanks(37);
  lines[18] = left(8) + Blanks(14) + "Date Last Updated" + Blanks(6);
  lines[19] = left(9) + Blanks(37);
  lines[20] = left(10) + Blanks(19) + day;
  return lines;
}

}  // namespace flan
