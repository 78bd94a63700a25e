#include "gamefiles/hall_of_fame.h"

#include <cstdio>

#include "door/door_error.h"
#include "door/items.h"
#include "gamefiles/steps.h"
#include "env/env.h"

namespace flan {

namespace {

std::string Blanks(size_t n) { return std::string(n, ' '); }

// The banner's letters, four cells wide and five rows high; '#' is a shaded
// cell.
struct Glyph {
  char letter;
  const char* rows[5];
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

const Glyph& GlyphOf(char letter) {
  for (const Glyph& g : kGlyphs)
    if (g.letter == letter) return g;
  return kGlyphs[0];
}

std::string RowLabel(int k) {
  char label[16];
  std::snprintf(label, sizeof label, "%6d -    ", k);
  return label;
}

}  // namespace

HallOfFame ParseHallOfFame(std::string_view text) {
  ItemReader reader(text, kStepFameParse);
  HallOfFame fame;
  for (int k = 1; k <= kFameEntries; ++k) {
    fame[k].FameName = reader.ReadText();
    fame[k].FameDate = reader.ReadText();
  }
  for (int k = 1; k <= kFameEntries; ++k) {
    FameEntry& e = fame[k];
    if (e.FameDate.empty()) e.FameDate = Blanks(8);
    if (e.FameName.empty()) e.FameName = Blanks(23);
    if (e.FameName.size() <= 23) e.FameName += Blanks(24 - e.FameName.size());
  }
  return fame;
}

HallOfFame ReadHallOfFame(Files& files) {
  std::optional<std::string> text =
      AtStep(kStepFameRead, false, [&] { return files.Read(files.Resolve(kHallOfFameFile)); });
  if (!text) Fail(kFileNotFound, kStepFameRead);
  return ParseHallOfFame(*text);
}

std::array<std::string, 5> HeroBanner() {
  const std::string word = "FLANBASH HEROS";
  std::array<std::string, 5> banner;
  for (int r = 0; r < 5; ++r) {
    std::string row = Blanks(6);
    for (size_t i = 0; i < word.size(); ++i) {
      if (word[i] == ' ') {
        row += Blanks(2);
        continue;
      }
      if (i > 0) row += ' ';
      for (const char* cell = GlyphOf(word[i]).rows[r]; *cell; ++cell) row += *cell == '#' ? '\xB2' : ' ';
    }
    row.resize(77, ' ');
    banner[r] = row;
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
