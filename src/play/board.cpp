/*
 * Draws the play screen and rewrites single fields on it in place. DrawPlayBoard clears the screen
 * and lays down the frame, so it has to run before ListThrowers and the Show functions, whose
 * fixed positions fall into the blanks that frame leaves. Slot s stands on row s + 1 throughout:
 * its letter, its name and its points. The texts are built by functions without side effects; the
 * drawing ones read game.call and game.roster, and only ListThrowers changes state, by recounting
 * the caller's traps.
 */
#include "play/board.h"

#include "gamefiles/colour_scheme.h"
#include "play/outcomes.h"

namespace flan {

namespace {

const char kShade = '\xB0';       // 176 light shade
const char kRule = '\xC4';        // 196 horizontal line
const char kLowerHalf = '\xDC';   // 220
const char kLeftHalf = '\xDD';    // 221
const char kRightHalf = '\xDE';   // 222
const char kUpperHalf = '\xDF';   // 223

constexpr size_t kResultRowWidth = 30;

std::string Run(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// The left panel's text of rows 2 to 16, 31 characters each.
std::string PanelText(int r) {
  switch (r) {
    case 2: return "  You Have    Pies             ";
    case 3: return std::string(31, ' ');
    case 4: return "  From the List of Throwers    ";
    case 5: return " Choose a Victim to throw at.  ";
    case 6: return " ****> 0 = EXIT TO BBS <*****  ";
    case 7: return "      Results :                ";
    case 8: return "      Victim       Results Pts ";
    case 14: return "   " + Run(kRule, 26) + "  ";
    case 15: return "      TOTAL POINTS =           ";
    case 16: return " ***** 0 = RETURN TO BBS ***** ";
    // Only rows 9 to 13 may get here: r - 8 gives the digits 1 to 5, one for each result row.
    default: return std::string(" ") + static_cast<char>('0' + (r - 8)) + std::string(29, ' ');  // 9..13
  }
}

// On these rows the strip between the panels is shade all through; on the others one shade gives
// way to a blank. Both forms have the same width, so the right panel stays aligned.
bool SolidGap(int r) { return r == 4 || r == 6 || r == 8 || r == 13 || r == 15; }

// Frame row r (2..21) carries the letter of slot r - 1.
std::string Letter(int r) { return std::string(1, SlotLetter(r - 1)); }

}  // namespace

int SlotFromKey(Key key, const PlayerRoster& roster) {
  if (!key.HasCharacter()) return 0;
  const int slot = SlotOfLetter(key.Character());
  // The test for 0 comes first, so the roster is looked up only for a real slot; the letter of an
  // empty slot gives 0 too.
  return slot != 0 && !roster[slot].PlayerName.empty() ? slot : 0;
}

std::string FrameLine(int r) {
  const std::string shade36 = Run(kShade, 36);
  if (r == 1)
    return kShade + Run(kLowerHalf, 33) + Run(kShade, 3) + Run(kLowerHalf, 11) + "  Throwers & points " +
           Run(kLowerHalf, 9) + Run(kShade, 2);
  if (r >= 2 && r <= 16) {
    const std::string gap = SolidGap(r) ? Run(kShade, 3) : Run(kShade, 2) + " ";
    const std::string end = SolidGap(r) ? Run(kShade, 2) : std::string(" ") + kShade;
    // The first shade is made a string because two chars joined by + would be added as numbers.
    // The widths are 1 + 1 + 31 + 1 + 3 + 1 + 1 + 1 + 36 + 1 + 2 = 79.
    return std::string(1, kShade) + kRightHalf + PanelText(r) + kLeftHalf + gap + kLeftHalf + Letter(r) + " " +
           shade36 + kLeftHalf + end;
  }
  switch (r) {
    case 17: return Run(kShade, 3) + Run(kUpperHalf, 29) + Run(kShade, 5) + kLeftHalf + "P " + shade36 + kLeftHalf + Run(kShade, 2);
    case 19: return Run(kShade, 37) + kLeftHalf + "R " + shade36 + kLeftHalf + Run(kShade, 2);
    case 18:
    case 20:
    case 21: return shade36 + " " + kLeftHalf + Letter(r) + " " + shade36 + kLeftHalf + " " + kShade;
    case 22: return shade36 + " " + kLeftHalf + Run(kUpperHalf, 38) + kLeftHalf + " " + kShade;
    default: return Run(kShade, kFrameWidth);
  }
}

std::string PointsText(double p) {
  // The text of a number that is not negative starts with a blank of its own: 5 is " 5" and
  // becomes "  5", while 100 and -101 get no marker.
  const char* marker = p == 0 ? "  " : p < -100 ? "" : p < 100 ? " " : "";
  return std::string(marker).append(NumberText(p));
}

std::string AlignedPoints(double p) {
  std::string text = NumberText(p);
  // Padding to four lets 5 overwrite 100 without leaving digits behind; a longer text passes
  // uncut.
  if (text.size() < 4) text.insert(0, 4 - text.size(), ' ');
  return text;
}

std::string PiesText(double pies) { return std::string(pies < 10 ? " " : "").append(NumberText(pies)); }

void DrawPlayBoard(Game& game) {
  game.door.ClearScreen();
  SelectColourPair(game.door, game.call, 4);
  for (int r = 1; r <= kFrameLines; ++r) game.door.ShowAt(r, 1, FrameLine(r));
}

void ListThrowers(Game& game) {
  CallState& call = game.call;
  call.TrapsSetForCaller = 0;
  for (int s = 1; s <= kRosterSlots; ++s) {
    const PlayerRow& row = game.roster[s];
    if (row.PlayerName.empty()) continue;
    // A longer name is cut so that it never runs into the points column.
    std::string name = row.PlayerName.substr(0, kBoardNameWidth);
    name.resize(kBoardNameWidth, ' ');
    game.door.ShowAt(s + 1, 42, name);
    game.door.ShowAt(s + 1, 73, PointsText(row.PlayerPoints));
    // Without the test for 0, a caller who is not on the roster would match each named row whose
    // TrapTarget is 0.
    if (call.CallerSlot != 0 && row.TrapTarget == call.CallerSlot) ++call.TrapsSetForCaller;
  }
  ShowPies(game);
}

void ShowPies(Game& game) {
  Door& door = game.door;
  // "You Have" ends at column value 12 and "Pies" starts at 17, so the count has 13 to 16.
  door.ShowAt(2, 13, PiesText(game.call.PiesInHand));
  door.ShowAt(7, 20, "\n");
}

void ShowResultLabel(Game& game, std::string_view label) {
  // Blanked first, so that a shorter label leaves no end of the one before.
  game.door.ShowAt(7, 19, kBlankLabel);
  game.door.ShowAt(7, 19, label);
}

void ShowResultRow(Game& game, int throw_number, int victim, std::string_view points_text) {
  // Throws 1 to 5 fill screen rows 9 to 13, throw 6 starts again at row 9, and throw 10 has
  // remainder 0 and takes the fifth.
  int row = throw_number % 5;
  if (row == 0) row = 5;
  SelectColourPair(game.door, game.call, 4);
  // The row is the panel from screen column 5 to 34: a long name stops at
  // its edge instead of running over the frame into another player's row,
  // and the whole row is cleared so that no end of an earlier name stays.
  game.door.ShowAt(8 + row, 4, std::string(kResultRowWidth, ' '));
  // The extra blank after a one-digit number makes names start at column value 9, under "Victim",
  // for throws 7 and 12 alike.
  std::string text = NumberText(throw_number) + (throw_number < 10 ? " " : "") + "  " + game.roster[victim].PlayerName;
  game.door.ShowAt(8 + row, 4, text.substr(0, kResultRowWidth));
  // Written last, so the points stay readable where a long name reaches into their column.
  game.door.ShowAt(8 + row, 30, points_text);
}

void ShowSlotPoints(Game& game, int slot) {
  game.door.ShowAt(slot + 1, 73, AlignedPoints(game.roster[slot].PlayerPoints));
}

void ShowVisitTotal(Game& game) { game.door.ShowAt(15, 24, AlignedPoints(game.call.VisitTotal)); }

}  // namespace flan
