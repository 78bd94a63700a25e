#include "screens/drawing.h"

#include <algorithm>
#include <optional>

namespace flan {

namespace {

const std::string kEsc = "\x1b";
const std::string kSave = kEsc + "[s";
const std::string kRestore = kEsc + "[u";

// An empty list would give ESC "[m", which terminals take as a reset, so callers pass at least one
// parameter.
std::string Code(const std::vector<std::string>& params) {
  std::string code = kEsc + "[";
  for (size_t i = 0; i < params.size(); ++i) code += (i ? ";" : "") + params[i];
  return code + "m";
}

// The colour change from `from` (unknown when empty) to `to`.
std::string ColourChange(const std::optional<DrawColour>& from, const DrawColour& to) {
  if (from == to) return {};
  std::vector<std::string> params;
  if (!from || (from->bright && !to.bright) || (from->blink && !to.blink)) {
    // Only a reset brings back normal intensity or stops the blinking, and
    // it takes the background with it.
    params.push_back("0");
    // The 0 has to lead, as it would undo any parameter before it. Bright red on brown to normal
    // white on black gives "0;37;40".
    if (to.blink) params.push_back("5");
    if (to.bright) params.push_back("1");
    params.push_back(std::to_string(to.fore));
    params.push_back(std::to_string(to.back));
    return Code(params);
  }
  // Here only the differences are named: bright yellow on black to bright red on brown gives
  // "31;43". The colours are known to differ, so at least one of these four tests holds.
  if (to.blink && !from->blink) params.push_back("5");
  if (to.bright && !from->bright) params.push_back("1");
  if (to.fore != from->fore) params.push_back(std::to_string(to.fore));
  if (to.back != from->back) params.push_back(std::to_string(to.back));
  return Code(params);
}

std::string Right(int n) { return kEsc + "[" + std::to_string(n) + "C"; }

// The cursor to `row` and screen column `column` + 1, as ShowAt puts it.
std::string Place(int row, int column) {
  // Without a column, "H" goes to column 1. A move of 0 is left out because terminals treat it as
  // a move of 1.
  return kEsc + "[" + std::to_string(row) + "H" + (column > 0 ? Right(column) : "");
}

// Each piece goes on where the one before it stopped.
void Link(std::vector<std::string>& pieces) {
  for (size_t p = 0; p < pieces.size(); ++p) {
    if (p > 0) pieces[p] = kRestore + pieces[p];
    if (p + 1 < pieces.size()) pieces[p] += kSave;
  }
}

// The parts of a stream that cannot be cut: an escape sequence, or one
// character.
std::vector<std::string_view> Atoms(std::string_view bytes) {
  // The atoms are views into `bytes`, which has to outlive them.
  std::vector<std::string_view> atoms;
  size_t i = 0;
  while (i < bytes.size()) {
    size_t end = i + 1;
    if (bytes[i] == '\x1b' && end < bytes.size() && bytes[end] == '[') {
      // '[' itself lies in the range '@' to '~' that ends a sequence, so it is stepped over before
      // the search.
      ++end;
      while (end < bytes.size() && !(bytes[end] >= '@' && bytes[end] <= '~')) ++end;
      // Takes in the closing letter; a sequence that breaks off runs to the end of the stream.
      end = std::min(end + 1, bytes.size());
    }
    atoms.push_back(bytes.substr(i, end - i));
    i = end;
  }
  return atoms;
}

// Greedy cut with room for the restore and save codes of a middle piece.
std::vector<std::string> CutAt(const std::vector<std::string_view>& atoms, size_t limit) {
  std::vector<std::string> pieces(1);
  // Each code is three characters, so a limit of 200 leaves 194. The limit must be above 6, or
  // this unsigned subtraction leaves no room or wraps around.
  const size_t room = limit - kSave.size() - kRestore.size();
  for (std::string_view atom : atoms) {
    // An empty piece takes an atom of whatever length, so one longer than the room still finds a
    // place.
    if (!pieces.back().empty() && pieces.back().size() + atom.size() > room) pieces.emplace_back();
    pieces.back() += atom;
  }
  return pieces;
}

}  // namespace

std::string DrawingBytes(const std::vector<DrawingRun>& runs) {
  std::string out = kEsc + "[40m";
  // Stays empty although the background was just set, so the first run gets a reset and its full
  // colour.
  std::optional<DrawColour> colour;
  int row = 0, next_column = 0;  // where the cursor stands; row 0: unknown
  for (const DrawingRun& run : runs) {
    const int column = run.column == kFollows ? next_column : run.column + 1;
    const int gap = column - next_column;
    if (run.row == row && gap >= 0) {
      const std::string move = gap > 0 ? Right(gap) : "";
      // A move of less than 10 columns takes four characters, so gaps of 1 to 4 go as blanks and a
      // gap of 5 as a move.
      const bool blanks_shorter = gap > 0 && static_cast<size_t>(gap) <= move.size();
      // Blanks paint the background in force. It must be black already, or turn black first by
      // taking on the run's colour early; the change after these branches then adds nothing.
      if (blanks_shorter && colour && colour->back == 40) {
        out += std::string(gap, ' ');
      } else if (blanks_shorter && run.colour.back == 40) {
        out += ColourChange(colour, run.colour) + std::string(gap, ' ');
        colour = run.colour;
      } else {
        out += move;
      }
    } else {
      out += Place(run.row, column - 1);
    }
    out += ColourChange(colour, run.colour);
    colour = run.colour;
    out += run.text;
    row = run.row;
    // Counts one column per byte, so a run's text must hold no escape sequences.
    next_column = column + static_cast<int>(run.text.size());
  }
  return out + kEsc + "[0m";
}

std::vector<std::string> DrawingPieces(std::string_view bytes, size_t count) {
  const std::vector<std::string_view> atoms = Atoms(bytes);
  std::vector<std::string> pieces = CutAt(atoms, kPieceLimit);
  if (count > 0 && pieces.size() <= count) {
    // The smallest limit that still needs no more pieces than asked for
    // gives pieces of about equal length.
    size_t low = bytes.size() / count, high = kPieceLimit;
    // `high` is a limit known to fit and `low` climbs past those that do not. For 900 characters
    // in 9 pieces the search starts between 100 and 200 and tries 150.
    while (low < high) {
      const size_t mid = (low + high) / 2;
      if (mid > kSave.size() + kRestore.size() && CutAt(atoms, mid).size() <= count)
        high = mid;
      else
        low = mid + 1;
    }
    pieces = CutAt(atoms, high);
    // Equal limits can still leave a piece over: split the longest in two
    // until there are enough.
    while (pieces.size() < count) {
      auto longest = std::max_element(pieces.begin(), pieces.end(),
                                      [](const auto& a, const auto& b) { return a.size() < b.size(); });
      std::string first;
      size_t used = 0;
      for (std::string_view atom : Atoms(*longest)) {
        if (used > 0 && used + atom.size() > longest->size() / 2) break;
        first += atom;
        used += atom.size();
      }
      // A piece of a single atom cannot be split; without this exit the loop would never end.
      if (used == longest->size()) break;
      // Copied out before *longest is overwritten. The insert below can move the whole vector, so
      // `longest` is looked up afresh in each round.
      std::string second = longest->substr(used);
      *longest = std::move(first);
      pieces.insert(longest + 1, std::move(second));
    }
  }
  Link(pieces);
  return pieces;
}

std::vector<std::string> RunByRunPieces(const std::vector<DrawingRun>& runs, size_t count) {
  std::vector<std::string> pieces(count);
  const size_t per_piece = (runs.size() + count - 1) / count;
  for (size_t i = 0; i < runs.size(); ++i) {
    const DrawingRun& run = runs[i];
    std::vector<std::string> params{"0"};
    if (run.colour.blink) params.push_back("5");
    if (run.colour.bright) params.push_back("1");
    params.push_back(std::to_string(run.colour.fore));
    params.push_back(std::to_string(run.colour.back));
    pieces[i / per_piece] += Place(run.row, run.column) + Code(params) + run.text;
  }
  pieces.back() += kEsc + "[0m";
  Link(pieces);
  return pieces;
}

std::vector<DrawingRun> MapRuns(int first_row, const std::vector<std::string_view>& shape,
                                const std::vector<std::string_view>& colours) {
  auto character = [](char c) -> char {
    switch (c) {
      case '#': return '\xDB';
      case '_': return '\xDC';
      case '^': return '\xDF';
      case '%': return '\xB2';
      case ':': return '\xB1';
      case '-': return '\xC4';
      default: return c;
    }
  };
  auto colour = [](char c) -> DrawColour {
    switch (c) {
      case 'Y': return {true, 33, 40};
      case 'R': return {true, 31, 40};
      case 'O': return {true, 31, 43};
      case 'C': return {true, 36, 40};
      case 'W': return {true, 37, 40};
      case 'c': return {false, 36, 40};
      case 'b': return {false, 34, 40};
      case 'r': return {false, 31, 40};
      // 'w' has no case of its own: it, a blank and any unlisted letter come out as normal white.
      default: return {false, 37, 40};
    }
  };
  std::vector<DrawingRun> runs;
  for (size_t r = 0; r < shape.size(); ++r) {
    const std::string_view cells = shape[r];
    const std::string_view paint = r < colours.size() ? colours[r] : std::string_view{};
    size_t c = 0;
    while (c < cells.size()) {
      if (cells[c] == ' ') {
        ++c;
        continue;
      }
      // A run ends at a blank or where the colour letter changes, so "%%#" painted "YYO" gives two
      // runs, at c and c + 2.
      const char key = c < paint.size() ? paint[c] : ' ';
      DrawingRun run{first_row + static_cast<int>(r), static_cast<int>(c), colour(key), {}};
      while (c < cells.size() && cells[c] != ' ' && (c < paint.size() ? paint[c] : ' ') == key)
        run.text += character(cells[c++]);
      runs.push_back(std::move(run));
    }
  }
  return runs;
}

void SendDrawing(Door& door, const std::vector<std::string>& pieces, bool at_home) {
  for (size_t p = 0; p < pieces.size(); ++p) {
    if (p == 0 && at_home)
      door.ShowAt(1, 1, pieces[p]);
    else
      door.Send(pieces[p]);
  }
}

}  // namespace flan
