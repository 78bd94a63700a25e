// Fixed ANSI drawings: texts placed by row and column, turned into the byte
// stream a caller's terminal needs and cut into the pieces it is sent in.
// The drawings carry their own colours; nothing here looks at the colour
// scheme or at the caller's colour choice.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "door/session/door.h"

namespace flan {

// The longest piece of a drawing that is sent in one go.
inline constexpr size_t kPieceLimit = 200;

// A colour of a drawing: bright (parameter 1) or not, an ANSI foreground
// 30-37 and background 40-47, blinking (parameter 5) or not.
struct DrawColour {
  bool bright = false;
  int fore = 37;
  int back = 40;
  bool blink = false;
  bool operator==(const DrawColour&) const = default;
};

// Where a text follows straight on from the text before it on the same row.
inline constexpr int kFollows = -1;

// A text at `row`, starting in screen column `column` + 1 as ShowAt places
// it, or right after the previous run when `column` is kFollows.
struct DrawingRun {
  int row;
  int column;
  DrawColour colour;
  std::string text;
};

// The runs in the order given as one stream: ESC "[40m" first, ESC "[0m"
// last, cursor moves only by ESC "[" row "H" and ESC "[" n "C" (or blanks
// where they are shorter and the background is black), and each colour
// change with the fewest parameters that reach it (a change to normal
// intensity resets and names the background again).
std::string DrawingBytes(const std::vector<DrawingRun>& runs);

// Cuts a stream into pieces of at most kPieceLimit characters, never inside
// an escape sequence. Every piece but the last ends with ESC "[s" and every
// piece but the first begins with ESC "[u", so each goes on where the
// previous one stopped. With `count` given the stream is cut into exactly
// that many pieces of about equal length (more when they cannot hold it).
std::vector<std::string> DrawingPieces(std::string_view bytes, size_t count = 0);

// The runs as `count` pieces of whole runs (the same number in each but the
// last), each run placed and coloured on its own whatever came before it:
// ESC "[" row "H", ESC "[" n "C" unless it starts in column 1, then ESC
// "[0" and the colour's parameters, the background always among them: the
// reset gives the terminal's own background, which may be white, and the
// drawing's black must not depend on it. The pieces are linked as
// DrawingPieces links them, and the last ends with ESC "[0m".
std::vector<std::string> RunByRunPieces(const std::vector<DrawingRun>& runs, size_t count);

// A picture kept as two maps of equal rows: `shape` names the character of
// each cell, `colours` its colour, by the legends below; a blank in the
// shape is a cell left alone. Row k of the maps is screen row first_row + k.
//   shape:   '#' full block, '_' lower half, '^' upper half, '%' dark shade,
//            ':' medium shade, '-' single line; any other character itself.
//   colours: 'Y' bright yellow, 'R' bright red, 'O' bright red on brown,
//            'C' bright cyan, 'W' bright white, 'c' cyan, 'b' blue,
//            'w' white, 'r' red.
std::vector<DrawingRun> MapRuns(int first_row, const std::vector<std::string_view>& shape,
                                const std::vector<std::string_view>& colours);

// Sends the pieces one after another; `at_home` puts the positioning code
// for row 1, column value 1 in front of the first.
void SendDrawing(Door& door, const std::vector<std::string>& pieces, bool at_home);

}  // namespace flan
