#include "play/arrival.h"

#include "gamefiles/colour_scheme.h"

namespace flan {

namespace {

const char kShade = '\xB0';  // 176 light shade

std::string Shade(int n) { return std::string(static_cast<size_t>(n), kShade); }

// The face, rows 18 to 23 at column value 31: hair, closed eye, nose and
// ear, mouth, chin, neck.
constexpr int kFaceColumn = 31;
const char* const kSleepingFace[6] = {" //\\\\ ", "  -   ", " /   \xFD", "  -   ", "  \xEE_/ ", "    / "};

// The pie's trail (175) and its dish (single lines with double horizontals).
const char* const kPieRows[6] = {
    "\xD5\xB8O",
    " \xAF \xAF \xAF\xD5\xBE\xB3*O",
    "\xD5\xBE \xB3O*",
    "\xD4\xB8 \xB3O*",
    " \xAF \xAF \xAF\xD4\xB8\xB3*O",
    "\xD4\xBEO",
};
// Shade in front of each row: its left end wipes out the previous frame's.
constexpr int kPieLead[6] = {8, 1, 6, 6, 1, 8};

}  // namespace

std::string PieFrameRow(int k) { return Shade(kPieLead[k]) + kPieRows[k]; }

void ArrivalAnimation(Game& game) {
  Door& door = game.door;
  // Ten seconds with nothing to answer: what the caller types from the
  // moment it begins to the moment its last shade goes out is no throw, and
  // is dropped. What was typed before is kept for the throws.
  const Door::TypingMark start = door.MarkTyping();
  SelectColourPair(door, game.call, 4);
  for (int k = 0; k < 6; ++k) door.ShowAt(18 + k, kFaceColumn, kSleepingFace[k]);
  door.ShowAt(20, 5, "Wake!               ");
  door.ShowAt(21, 5, "UP!                 ");
  door.ShowAt(19, 5, Shade(23));
  door.ShowAt(22, 5, Shade(23));
  door.Pause(kArrivalPause);

  door.ShowAt(19, 33, " \x94  ");  // the eye opens
  for (int c = kPieFirstColumn; c <= kPieLastColumn; ++c) {
    for (int k = 0; k < 6; ++k) door.ShowAt(18 + k, c, PieFrameRow(k));
    if (c == kPieFirstColumn + 2) {
      door.ShowAt(21, 31, "  o   ");
      door.ShowAt(21, 28, "OH!");
      door.ShowAt(22, 28, "NO!");
    }
    door.Pause(kPieFrameSeconds);
  }

  door.ShowAt(22, 5, Shade(21));
  door.ShowAt(20, 5, " HO, HO, HE , HE ");
  door.ShowAt(21, 5, " I LOVE IT!!!!   ");
  door.Pause(kArrivalPause);

  door.ShowAt(20, 5, " There are  " + NumberText(game.call.TrapsSetForCaller) + "      ");
  door.ShowAt(21, 5, " traps set for you  ");
  door.Pause(kArrivalPause);

  door.ShowAt(20, 5, Shade(21));
  door.ShowAt(21, 5, Shade(21));
  door.DropTypedSince(start);
}

}  // namespace flan
