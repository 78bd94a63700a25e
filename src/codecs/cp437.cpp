/*
 * Converts between code page 437 bytes and Unicode through one table of 256 glyphs, indexed by
 * byte on the way to the screen and searched for typed characters on the way back, so an entry's
 * position is as much data as its value. Screen output has two paths. The stateful translator lets
 * control sequences through and remembers between calls how far into one it is, while the
 * plain-text function keeps no state and draws or masks control bytes. The stream buffer sends
 * what is written to it through the plain-text path.
 */
#include "codecs/cp437.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace flan {

namespace {
// What the PC screen shows for each byte; 0 shows nothing.
constexpr std::array<char32_t, 256> kGlyphs = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x20,   0x21,   0x22,   0x23,   0x24,   0x25,   0x26,   0x27,    // 20
    0x28,   0x29,   0x2A,   0x2B,   0x2C,   0x2D,   0x2E,   0x2F,    // 28
    0x30,   0x31,   0x32,   0x33,   0x34,   0x35,   0x36,   0x37,    // 30
    0x38,   0x39,   0x3A,   0x3B,   0x3C,   0x3D,   0x3E,   0x3F,    // 38
    0x40,   0x41,   0x42,   0x43,   0x44,   0x45,   0x46,   0x47,    // 40
    0x48,   0x49,   0x4A,   0x4B,   0x4C,   0x4D,   0x4E,   0x4F,    // 48
    0x50,   0x51,   0x52,   0x53,   0x54,   0x55,   0x56,   0x57,    // 50
    0x58,   0x59,   0x5A,   0x5B,   0x5C,   0x5D,   0x5E,   0x5F,    // 58
    0x60,   0x61,   0x62,   0x63,   0x64,   0x65,   0x66,   0x67,    // 60
    0x68,   0x69,   0x6A,   0x6B,   0x6C,   0x6D,   0x6E,   0x6F,    // 68
    0x70,   0x71,   0x72,   0x73,   0x74,   0x75,   0x76,   0x77,    // 70
    0x78,   0x79,   0x7A,   0x7B,   0x7C,   0x7D,   0x7E,   0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

constexpr unsigned char kEsc = 27;

// Control bytes the terminal must still obey rather than draw.
bool KeepsMeaning(unsigned char b) { return b == 0 || b == 7 || b == 8 || b == 10 || b == 13 || b == kEsc; }


std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast matters where char is signed: std::tolower is undefined for negative values other
  // than EOF.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
}  // namespace

// Splits the code point into six-bit groups behind a lead byte: U+00E9 gives C3 A9, and U+2588
// gives E2 96 88. There is no four-byte form, so a value from U+10000 up would come out malformed.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool LocaleIsUtf8(std::string_view lc_all, std::string_view lc_ctype, std::string_view lang) {
  // The first non-empty name decides alone, even if it names no character set: LC_ALL "C" with
  // LANG "en_US.UTF-8" gives false. With all three empty the answer is false too.
  std::string_view name = !lc_all.empty() ? lc_all : !lc_ctype.empty() ? lc_ctype : lang;
  std::string lower = Lower(name);
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

char32_t Cp437Glyph(unsigned char byte) { return kGlyphs[byte]; }

std::optional<unsigned char> Cp437FromUnicode(char32_t c) {
  if (c >= 32 && c < 127) return static_cast<unsigned char>(c);
  // Look-alikes that keyboards produce for the same letter.
  if (c == 0x03B2) return 0xE1;  // beta for the sharp s
  if (c == 0x03BC) return 0xE6;  // mu for the micro sign
  // The search starts at 127 because printable ASCII is answered above and the glyphs of bytes 1
  // to 31 must not turn into control keys: U+2665, the glyph of byte 3, gives nullopt. The offset
  // from the table's start is the byte itself.
  auto it = std::find(kGlyphs.begin() + 127, kGlyphs.end(), c);
  if (it == kGlyphs.end()) return std::nullopt;
  return static_cast<unsigned char>(it - kGlyphs.begin());
}

std::string Cp437ToUtf8::Translate(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  for (char ch : bytes) {
    unsigned char b = static_cast<unsigned char>(ch);
    // A byte that does not fit the current sequence sets the state back to text and falls through
    // to the text rules below, so it is not lost. ESC "[" followed by byte 219 passes the first
    // two unchanged and then draws the full block.
    if (state_ == State::kEscape) {
      // Tested before the printable range below, which also contains "[" and would end the
      // sequence after two bytes.
      if (b == '[') {
        out += ch;
        state_ = State::kSequence;
        continue;
      }
      // A repeated ESC passes and the state stays, since the second one may itself begin a
      // sequence.
      if (b == kEsc) {
        out += ch;
        continue;
      }
      state_ = State::kText;
      if (b >= 0x20 && b <= 0x7E) {
        out += ch;  // a two-byte sequence such as ESC 7
        continue;
      }
    } else if (state_ == State::kSequence) {
      if (b >= 0x20 && b <= 0x3F) {
        out += ch;  // parameters and intermediates
        continue;
      }
      state_ = State::kText;
      if (b >= 0x40 && b <= 0x7E) {
        out += ch;  // the final letter
        continue;
      }
      // Anything else breaks the sequence off and is shown as text.
    }
    // Also reached by an ESC that interrupts an unfinished sequence, which then starts a new one.
    if (b == kEsc) {
      out += ch;
      state_ = State::kEscape;
    } else if (KeepsMeaning(b) || (b >= 32 && b < 127)) {
      out += ch;
    } else {
      AppendUtf8(out, kGlyphs[b]);
    }
  }
  return out;
}

std::string WithoutC1Controls(std::string_view bytes) {
  std::string out(bytes);
  for (char& c : out) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 128 && u <= 159) c = '?';
  }
  return out;
}

std::string Cp437TextForTerminal(std::string_view text, bool utf8) {
  std::string out;
  if (!utf8) {
    out = WithoutC1Controls(text);
    // Tab, CR and ESC are masked here as well; the line end is the one control byte kept. The text
    // keeps its length.
    for (char& c : out) {
      const unsigned char u = static_cast<unsigned char>(c);
      if ((u < 32 && c != '\n') || u == 127) c = '?';
    }
    return out;
  }
  out.reserve(text.size() + text.size() / 2);
  for (char ch : text) {
    const unsigned char b = static_cast<unsigned char>(ch);
    if (ch == '\n' || (b >= 32 && b < 127)) {
      out += ch;
    } else if (b == 0) {
      out += '?';  // byte 0 has no glyph to show
    } else {
      AppendUtf8(out, kGlyphs[b]);
    }
  }
  return out;
}

Cp437TextBuf::int_type Cp437TextBuf::overflow(int_type c) {
  // A call with eof carries no character, so it reports success without writing.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

std::streamsize Cp437TextBuf::xsputn(const char* s, std::streamsize n) {
  const std::string shown = Cp437TextForTerminal(std::string_view(s, static_cast<size_t>(n)), utf8_);
  const std::streamsize size = static_cast<std::streamsize>(shown.size());
  // One source byte may become three, so the target's count cannot be turned back into source
  // bytes. The result is therefore all or nothing: n when everything was taken, otherwise 0, even
  // if the target took part of it.
  return target_.sputn(shown.data(), size) == size ? n : 0;
}

}  // namespace flan
