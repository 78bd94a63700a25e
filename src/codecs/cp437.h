// Code page 437 on a UTF-8 terminal: the screen bytes of the door become
// the characters a PC screen shows, and keys typed as UTF-8 come back as
// code page 437 bytes. Pure functions; the console applies them only when
// the locale's character set is UTF-8.
#pragma once

#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

namespace flan {

// True when the first non-empty of LC_ALL, LC_CTYPE and LANG names UTF-8
// ("UTF-8" or "utf8", in any case).
bool LocaleIsUtf8(std::string_view lc_all, std::string_view lc_ctype, std::string_view lang);

// The Unicode character code page 437 shows for `byte` (1 is the smiling
// face, 219 the full block). Byte 0 gives 0.
char32_t Cp437Glyph(unsigned char byte);
// Appends `c` (below U+10000, as every glyph is) to `out` as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// The code page 437 byte that shows `c`, or nullopt when it has none.
// Only characters from 32 up are mapped back (no control glyphs).
std::optional<unsigned char> Cp437FromUnicode(char32_t c);

// Screen bytes for a terminal whose character set is not UTF-8: there bytes
// 128 to 159 are control codes (155 begins a control sequence as ESC "["
// does), so a caller's name could drive the sysop's screen; each shows as
// "?". Every other byte passes unchanged.
std::string WithoutC1Controls(std::string_view bytes);

// Plain code page 437 text (names and messages, no sequences of its own)
// for a terminal, made as the door's console makes its screen: on a UTF-8
// terminal every byte but the line end becomes the UTF-8 of its glyph, so a
// control byte in a name is drawn and never obeyed (ESC shows as an arrow);
// on any other the bytes such a terminal would obey (below 32 but the line
// end, 127, and 128 to 159 as WithoutC1Controls hides them) show as "?".
std::string Cp437TextForTerminal(std::string_view text, bool utf8);

// An output stream buffer that passes everything written to it through
// Cp437TextForTerminal on its way to `target` (std::cout's own buffer, say).
class Cp437TextBuf : public std::streambuf {
 public:
  Cp437TextBuf(std::streambuf& target, bool utf8) : target_(target), utf8_(utf8) {}

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override { return target_.pubsync(); }

 private:
  std::streambuf& target_;
  bool utf8_;
};

// Turns a stream of code page 437 screen bytes into UTF-8. ESC, CR, LF, BS
// and BEL keep their meaning, and the bytes of ANSI sequences (ESC "[" ...
// final letter) pass unchanged, also when a sequence is split between two
// calls; every other byte becomes the UTF-8 of its glyph.
class Cp437ToUtf8 {
 public:
  // Returns the UTF-8 of `bytes`, continuing any sequence begun before.
  std::string Translate(std::string_view bytes);

 private:
  enum class State { kText, kEscape, kSequence };
  State state_ = State::kText;
};

}  // namespace flan
