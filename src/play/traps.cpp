#include "play/traps.h"

#include <array>
#include <string_view>

#include "gamefiles/colour_scheme.h"
#include "play/board.h"

namespace flan {

namespace {

const char kDark = '\xB2';   // 178
const char kLight = '\xB0';  // 176

// Screen column of the interior's first character (the borders stand in
// columns 4 and 45).
constexpr int kInteriorStart = 5;
constexpr int kInteriorWidth = 40;
// The art's last column, shadows included.
constexpr int kArtEnd = 41;

// The two words, '#' for a stroke. "HA" stands in screen columns 6 to 18 of
// lines 2 to 13; "HOOKED" starts with a tall H in columns 6 to 11 of lines
// 15 to 22, the rest of the word in columns 13 to 41 of lines 17 to 22.
struct ArtRow {
  int line;
  int column;
  std::string_view strokes;
};

constexpr std::string_view kH = "##  ##";
constexpr std::array kArt = {
    ArtRow{2, 6, "##  ##   ##"},      ArtRow{3, 6, "##  ##  ####"},
    ArtRow{4, 6, "##  ## ##  ##"},     ArtRow{5, 6, "##  ## ##  ##"},
    ArtRow{6, 6, "##  ## ##  ##"},     ArtRow{7, 6, "###### ######"},
    ArtRow{8, 6, "###### ######"},     ArtRow{9, 6, "##  ## ##  ##"},
    ArtRow{10, 6, "##  ## ##  ##"},    ArtRow{11, 6, "##  ## ##  ##"},
    ArtRow{12, 6, "##  ## ##  ##"},    ArtRow{13, 6, "##  ## ##  ##"},
    ArtRow{15, 6, kH},                 ArtRow{16, 6, kH},
    //            H      O     O     K     E     D
    ArtRow{17, 6, "##  ##  ###   ###  ##  # ##### #### "},
    ArtRow{18, 6, "##  ## ## ## ## ## ## #  ##    ## ##"},
    ArtRow{19, 6, "###### ## ## ## ## ###   ####  ## ##"},
    ArtRow{20, 6, "##  ## ## ## ## ## ## #  ##    ## ##"},
    ArtRow{21, 6, "##  ## ## ## ## ## ##  # ##    ## ##"},
    ArtRow{22, 6, "##  ##  ###   ###  ##  # ##### #### "},
};

struct BoxText {
  int line;
  int column;
  std::string_view text;
};

constexpr std::array kTexts = {
    BoxText{3, 22, "Get the last laugh!"},
    BoxText{5, 22, "Pick the user you"},
    BoxText{6, 22, "think deserves a"},
    BoxText{7, 22, "pie with a brick"},
    BoxText{8, 22, "in it!"},
    BoxText{10, 22, "It will be -20 points"},
    BoxText{11, 22, "each time they throw"},
    BoxText{12, 22, "and you duck!"},
    BoxText{14, 21, "**********************"},
    BoxText{15, 21, "*AHH! Sweet Revenge! *"},
    BoxText{16, 21, "**********************"},
};

// The interior of line r: the art's strokes in dark shade, each followed
// by a light shadow where the cell to its right is empty, then the texts.
std::string Interior(int r) {
  std::string interior(kInteriorWidth, ' ');
  auto at = [&](int column) -> char& { return interior[static_cast<size_t>(column - kInteriorStart)]; };
  for (const ArtRow& row : kArt) {
    if (row.line != r) continue;
    for (size_t i = 0; i < row.strokes.size(); ++i)
      if (row.strokes[i] == '#') at(row.column + static_cast<int>(i)) = kDark;
  }
  for (int column = kArtEnd; column > kInteriorStart; --column)
    if (at(column) == ' ' && at(column - 1) == kDark) at(column) = kLight;
  for (const BoxText& t : kTexts)
    if (t.line == r) interior.replace(static_cast<size_t>(t.column - kInteriorStart), t.text.size(), t.text);
  return interior;
}

}  // namespace

std::string TrapBoxLine(int r) {
  const std::string margin = "  ";
  if (r == 1) return margin + '\xC9' + std::string(kInteriorWidth, '\xCD') + '\xBB' + margin;
  if (r == kTrapBoxLines) return margin + '\xC8' + std::string(kInteriorWidth, '\xCD') + '\xBC' + margin;
  return margin + '\xBA' + Interior(r) + '\xBA' + margin;
}

void TrapOffer(Game& game) {
  Door& door = game.door;
  CallState& call = game.call;
  SelectColourPair(door, call, 9);
  for (int r = 1; r <= kTrapBoxLines; ++r) door.ShowAt(r, 1, TrapBoxLine(r));
  int target = 0;
  while (target == 0) {
    const Key key = door.GetKey();
    if (call.CallerSlot == 0) return;
    target = SlotFromKey(key, game.roster);
  }
  door.ShowAt(23, 15, "Setting trap... One Moment...");
  game.roster[call.CallerSlot].TrapTarget = target;
}

}  // namespace flan
