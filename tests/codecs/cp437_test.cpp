// Code page 437 on a UTF-8 or 8-bit terminal: the locale test, the glyph
// table both ways and the translation of a stream on its way out.
#include "codecs/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/fake_env.h"

namespace flan {
namespace {

using testing::Readable;

TEST(LocaleIsUtf8, FirstSetVariableDecides) {
  struct {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool want;
  } cases[] = {
      {"", "", "en_US.UTF-8", true},   {"", "", "de_DE.utf8", true},      {"", "", "fr_FR.Utf-8", true},
      {"C", "", "en_US.UTF-8", false}, {"", "C.UTF-8", "C", true},       {"", "POSIX", "en_US.UTF-8", false},
      {"en_GB.UTF8", "C", "C", true},  {"", "", "ja_JP.eucJP", false},    {"", "", "", false},
      {"", "", "C", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lc_all) + " | " + c.lc_ctype + " | " + c.lang);
    EXPECT_EQ(LocaleIsUtf8(c.lc_all, c.lc_ctype, c.lang), c.want);
  }
}

TEST(WithoutC1Controls, HidesOnlyBytes128To159) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string want = all;
  for (int b = 128; b <= 159; ++b) want[b] = '?';
  EXPECT_EQ(WithoutC1Controls(all), want);
  // A name that would open a control sequence on an eight-bit terminal.
  EXPECT_EQ(WithoutC1Controls("Al\x9b" "2J\x1b[0m"), "Al?2J\x1b[0m");
}

TEST(Cp437ToUtf8, ShowsGlyphsAndKeepsControlsAndSequences) {
  struct {
    const char* name;
    std::string in;
    std::string want;
  } cases[] = {
      {"smiling faces", "\x01\x02", "\u263A\u263B"},
      {"shades and block", "\xB0\xB1\xB2\xDB", "\u2591\u2592\u2593\u2588"},
      {"double frame", "\xC9\xCD\xBB\xBA\xC8\xBC", "\u2554\u2550\u2557\u2551\u255A\u255D"},
      {"guillemets of the leaving line", "\xAE Leaving \xAF", "\u00AB Leaving \u00BB"},
      {"accents", "\x80\x81\x82\x9F", "\u00C7\u00FC\u00E9\u0192"},
      {"greek and maths", "\xE0\xE1\xE3\xFB\xFE", "\u03B1\u00DF\u03C0\u221A\u25A0"},
      {"house and blank", "\x7F\xFF", "\u2302\u00A0"},
      {"arrows and note", "\x18\x19\x1A\x0E", "\u2191\u2193\u2192\u266B"},
      {"tab and form feed are glyphs", "\x09\x0C", "\u25CB\u2640"},
      {"controls keep their meaning", "a\r\nb\b\a", "a\r\nb\b\a"},
      {"byte 0 stays", std::string("\0x", 2), std::string("\0x", 2)},
      {"plain text", "Flanbash 2.00", "Flanbash 2.00"},
      {"colour code", "\x1b[1;33;40m\x01", "\x1b[1;33;40m\u263A"},
      {"private mode sequence", "\x1b[?25h\xDB", "\x1b[?25h\u2588"},
      {"cursor code", "\x1b[13H\x1b[5C\xB3", "\x1b[13H\x1b[5C\u2502"},
      {"two-byte escape", "\x1b" "7\x01", "\x1b" "7\u263A"},
      {"sequence broken off by a graphic", "\x1b[1\xDB", "\x1b[1\u2588"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Cp437ToUtf8 translator;
    EXPECT_EQ(Readable(translator.Translate(c.in)), Readable(c.want));
  }
}

// The code points of a UTF-8 text (the translator writes only whole ones).
std::vector<char32_t> CodePoints(std::string_view utf8) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? lead : lead & (0x7F >> n);
    for (size_t k = 1; k < n && i + k < utf8.size(); ++k) c = (c << 6) | (utf8[i + k] & 0x3F);
    out.push_back(c);
    i += n;
  }
  return out;
}

TEST(Cp437ToUtf8, SendsNoControlThatTheCodePage437BytesDidNotSend) {
  // Every byte after text and inside a colour code: a control in the
  // output (C0, DEL or C1) is only ever one the screens' own bytes held,
  // and only of the few a terminal must obey.
  const std::set<char32_t> obeyed = {0, 7, 8, 10, 13, 27};
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const std::string byte(1, static_cast<char>(b));
    for (const std::string& bytes : {"ab" + byte + "c", "\x1b[1;" + byte + "m" + byte}) {
      Cp437ToUtf8 translator;
      for (char32_t c : CodePoints(translator.Translate(bytes))) {
        if (c >= 0x20 && (c < 0x7F || c > 0x9F)) continue;
        EXPECT_TRUE(obeyed.count(c)) << "control " << static_cast<int>(c) << " in " << Readable(bytes);
        EXPECT_NE(bytes.find(static_cast<char>(c)), std::string::npos);
      }
    }
  }
}

TEST(Cp437ToUtf8, SequenceSplitBetweenWritesStaysWhole) {
  Cp437ToUtf8 translator;
  std::string out = translator.Translate("\x1b");
  out += translator.Translate("[1;3");
  out += translator.Translate("3m\x01");
  EXPECT_EQ(Readable(out), Readable("\x1b[1;33m\u263A"));
  // The letter that ends the sequence is not a glyph; the same letter
  // after it is plain text.
  EXPECT_EQ(translator.Translate("\x1b[2J"), "\x1b[2J");
}

TEST(Cp437TextForTerminal, ANameDrivesNoTerminalInEitherCharacterSet) {
  // A roster name with a one-byte CSI (155), a DCS (144), ESC and an
  // accented letter, then the line end of the message it stands in.
  const std::string name = "Al\x9b" "2J\x90q\x1b[2J\xa4\x7f\t\n";
  struct {
    bool utf8;
    std::string want;
  } cases[] = {
      {true, "Al\u00A22J\u00C9q\u2190[2J\u00F1\u2302\u25CB\n"},
      {false, "Al?2J?q?[2J\xa4??\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8 ? "UTF-8" : "eight-bit");
    EXPECT_EQ(Readable(Cp437TextForTerminal(name, c.utf8)), Readable(c.want));
  }
  EXPECT_EQ(Cp437TextForTerminal(std::string("a\0b", 3), true), "a?b");
}

TEST(Cp437TextBuf, TranslatesWhatAStreamWritesOnItsWay) {
  std::ostringstream target;
  Cp437TextBuf buf(*target.rdbuf(), true);
  std::ostream out(&buf);
  out << "Slot A: " << std::string("Jos\x82") << '\x1b' << " " << 12 << "\n" << std::flush;
  EXPECT_EQ(target.str(), "Slot A: Jos\u00E9\u2190 12\n");
}

TEST(Cp437Glyph, EveryHighByteHasItsOwnCharacterAndMapsBack) {
  std::set<char32_t> seen;
  for (int b = 127; b <= 255; ++b) {
    SCOPED_TRACE(b);
    char32_t glyph = Cp437Glyph(static_cast<unsigned char>(b));
    EXPECT_GE(glyph, 0xA0u);
    EXPECT_TRUE(seen.insert(glyph).second) << "glyph used twice";
    EXPECT_EQ(Cp437FromUnicode(glyph), std::optional<unsigned char>(static_cast<unsigned char>(b)));
  }
  EXPECT_EQ(Cp437FromUnicode(U'A'), std::optional<unsigned char>('A'));
  EXPECT_EQ(Cp437FromUnicode(U'\u20AC'), std::nullopt);  // no euro sign
  EXPECT_EQ(Cp437FromUnicode(U'\u263A'), std::nullopt);  // control glyphs are not typed back
}

}  // namespace
}  // namespace flan
