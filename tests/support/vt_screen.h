// A real terminal emulator (libvterm) for checking what a screen shows.
#pragma once

#include <string>
#include <string_view>

#include "codecs/cp437.h"

struct VTerm;
struct VTermScreen;

namespace flan::testing {

class VtScreen {
 public:
  // `utf8` false: the bytes are code page 437, shown as a PC shows them;
  // Text() gives the cells back as code page 437 bytes. `utf8` true: the
  // bytes are UTF-8 (a console in a UTF-8 locale); cells outside ASCII
  // come back as code page 437 bytes where one exists, else '?'.
  explicit VtScreen(int rows = 25, int cols = 80, bool utf8 = false);
  ~VtScreen();
  VtScreen(const VtScreen&) = delete;
  VtScreen& operator=(const VtScreen&) = delete;

  // The terminal's own colours become black on white, as xterm's are: a
  // text sent with no background then shows on white.
  void LightTheme();
  void Feed(std::string_view bytes);
  // Text of `length` cells from (row, column), 1-based; blanks for empty cells.
  std::string Text(int row, int column, int length) const;
  // The whole row without trailing blanks.
  std::string Row(int row) const;
  // Every row joined by "\n", trailing blanks and empty trailing rows dropped.
  std::string Dump() const;
  // ANSI colour index (0-15) of the cell's foreground and background; -1
  // when the cell has the default colour.
  int Fore(int row, int column) const;
  int Back(int row, int column) const;
  bool Bold(int row, int column) const;
  int CursorRow() const;
  int CursorColumn() const;

 private:
  bool cp437_;
  Cp437ToUtf8 translator_;
  VTerm* vt_;
  VTermScreen* screen_;
  int rows_, cols_;
};

}  // namespace flan::testing
