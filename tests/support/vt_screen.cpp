/*
 * Feeds a program's output to libvterm and answers what a person would see in a cell. The emulator
 * runs in UTF-8 in both modes: Feed translates code page 437 on the way in, and Text turns cells
 * back into its bytes. Callers count rows and columns from 1 and libvterm from 0; CellAt and the
 * two cursor methods convert. The VTerm owns its screen and state, so freeing it frees them too.
 */
#include "support/vt_screen.h"

#include <vterm.h>

namespace flan::testing {

VtScreen::VtScreen(int rows, int cols, bool utf8) : cp437_(!utf8), rows_(rows), cols_(cols) {
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(screen_, 1);
}

VtScreen::~VtScreen() { vterm_free(vt_); }

void VtScreen::LightTheme() {
  VTermColor black, white;
  vterm_color_rgb(&black, 0, 0, 0);
  vterm_color_rgb(&white, 255, 255, 255);
  vterm_state_set_default_colors(vterm_obtain_state(vt_), &black, &white);
  // A hard reset also clears the screen and homes the cursor, so this belongs before the text to
  // be checked.
  vterm_screen_reset(screen_, 1);
}

void VtScreen::Feed(std::string_view bytes) {
  std::string text = cp437_ ? translator_.Translate(bytes) : std::string(bytes);
  // An ANSI terminal takes ESC "[s" and ESC "[u" as save and restore cursor;
  // libvterm reads the first as its left/right margin command. The DEC pair
  // does the same job for it.
  for (auto [from, to] : {std::pair{"\x1b[s", "\x1b" "7"}, {"\x1b[u", "\x1b" "8"}})
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 2))
      text.replace(at, 3, to);
  vterm_input_write(vt_, text.data(), text.size());
}

namespace {
VTermScreenCell CellAt(VTermScreen* screen, int row, int column) {
  VTermScreenCell cell{};
  VTermPos pos{row - 1, column - 1};
  vterm_screen_get_cell(screen, pos, &cell);
  return cell;
}

int ColourIndex(VTermColor c) {
  // A default colour also carries an index or an RGB value, so the default flag is tested first.
  // After LightTheme the RGB defaults still give -1; -2 is left for an RGB colour the program set.
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return -2;
}
}  // namespace

std::string VtScreen::Text(int row, int column, int length) const {
  std::string out;
  // Cells past the right edge are left out, so the result can be shorter than `length`.
  for (int c = column; c < column + length && c <= cols_; ++c) {
    VTermScreenCell cell = CellAt(screen_, row, c);
    uint32_t ch = cell.chars[0];
    if (ch == 0) {
      out += ' ';
    } else if (ch < 0x80) {
      out += static_cast<char>(ch);
    } else if (auto byte = Cp437FromUnicode(ch)) {
      out += static_cast<char>(*byte);
    } else {
      out += '?';
    }
  }
  return out;
}

std::string VtScreen::Row(int row) const {
  std::string s = Text(row, 1, cols_);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string VtScreen::Dump() const {
  std::string out;
  int last = 0;
  // Finding the last row with text first keeps the blank rows between texts.
  for (int r = 1; r <= rows_; ++r)
    if (!Row(r).empty()) last = r;
  for (int r = 1; r <= last; ++r) {
    out += Row(r);
    if (r < last) out += '\n';
  }
  return out;
}

int VtScreen::Fore(int row, int column) const {
  VTermScreenCell cell = CellAt(screen_, row, column);
  return ColourIndex(cell.fg);
}

int VtScreen::Back(int row, int column) const {
  VTermScreenCell cell = CellAt(screen_, row, column);
  return ColourIndex(cell.bg);
}

bool VtScreen::Bold(int row, int column) const { return CellAt(screen_, row, column).attrs.bold; }

int VtScreen::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int VtScreen::CursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

}  // namespace flan::testing
