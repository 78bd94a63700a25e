// Local keys: terminal escape sequences and UTF-8 turned into the PC keys
// and code page 437 bytes the door reads.
#include "codecs/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_env.h"

namespace flan {
namespace {

using testing::Readable;

std::string Scan(int code) { return std::string(1, '\0') + static_cast<char>(code); }
const std::string kEscKey = "\x1b";

std::string Keys(KeyDecoder& decoder, double now) {
  std::string all;
  for (std::string key = decoder.Next(now); !key.empty(); key = decoder.Next(now)) all += "[" + key + "]";
  return all;
}

std::string K(std::initializer_list<std::string> keys) {
  std::string all;
  for (const auto& k : keys) all += "[" + k + "]";
  return all;
}

TEST(KeyDecoder, TerminalSequencesBecomePcKeys) {
  struct {
    const char* name;
    std::string typed;
    std::string want;
  } cases[] = {
      {"csi arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", K({Scan(72), Scan(80), Scan(77), Scan(75)})},
      {"ss3 arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", K({Scan(72), Scan(80), Scan(77), Scan(75)})},
      {"home and end letters", "\x1b[H\x1b[F\x1bOH\x1bOF", K({Scan(71), Scan(79), Scan(71), Scan(79)})},
      {"home and end numbers", "\x1b[1~\x1b[4~\x1b[7~\x1b[8~", K({Scan(71), Scan(79), Scan(71), Scan(79)})},
      {"insert delete pages", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", K({Scan(82), Scan(83), Scan(73), Scan(81)})},
      {"f1-f4 ss3", "\x1bOP\x1bOQ\x1bOR\x1bOS", K({Scan(59), Scan(60), Scan(61), Scan(62)})},
      {"f1-f5 vt", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
       K({Scan(59), Scan(60), Scan(61), Scan(62), Scan(63)})},
      {"f6-f10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       K({Scan(64), Scan(65), Scan(66), Scan(67), Scan(68)})},
      {"f10 is byte 0 and D", "\x1b[21~", K({std::string("\0D", 2)})},
      {"f11 f12", "\x1b[23~\x1b[24~", K({Scan(133), Scan(134)})},
      {"linux console f1-f5", "\x1b[[A\x1b[[E", K({Scan(59), Scan(63)})},
      {"modifiers ignored", "\x1b[1;5A\x1b[3;2~\x1b[1;2P\x1bO5Q", K({Scan(72), Scan(83), Scan(59), Scan(60)})},
      {"unknown sequences dropped", "\x1b[99~\x1b[Zx\x1bOz", K({"x"})},
      {"a number too long for any key", "\x1b[99999999999999~\x1b[0000000000003~", K({Scan(83)})},
      {"keys around a sequence", "a\x1b[Bb", K({"a", Scan(80), "b"})},
      {"backspace key gives BS", "\x7f\b", K({"\b", "\b"})},
      {"enter and ctrl-c are keys", "\r\x03", K({"\r", "\x03"})},
      {"escape before a letter", "\x1bx", K({kEscKey, "x"})},
      {"escape before a sequence", "\x1b\x1b[A", K({kEscKey, Scan(72)})},
      {"high byte without utf-8", "\x82", K({"\x82"})},
      // A cursor report that came after its question was given up on (a
      // shifted F3 looks the same; the door reads no function keys).
      {"late cursor report is no key", "a\x1b[24;80Rb\x1b[1;2R", K({"a", "b"})},
      {"f3 without a row and column", "\x1b[R", K({Scan(61)})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder(false);
    decoder.Feed(c.typed, 1.0);
    EXPECT_EQ(Readable(Keys(decoder, 1.0)), Readable(c.want));
    EXPECT_EQ(decoder.Wait(1.0), std::nullopt);
  }
}

TEST(KeyDecoder, LoneEscapeWaitsForTheRestOfASequence) {
  KeyDecoder decoder(false);
  EXPECT_EQ(decoder.Wait(1.0), std::nullopt);
  decoder.Feed("\x1b", 1.0);
  EXPECT_EQ(decoder.Next(1.0), "");
  ASSERT_TRUE(decoder.Wait(1.01).has_value());
  EXPECT_NEAR(*decoder.Wait(1.01), KeyDecoder::kEscapeWait - 0.01, 1e-9);
  EXPECT_EQ(decoder.Next(1.0 + KeyDecoder::kEscapeWait / 2), "");
  EXPECT_EQ(decoder.Next(1.0 + KeyDecoder::kEscapeWait), kEscKey);
  EXPECT_EQ(decoder.Wait(2.0), std::nullopt);
}

TEST(KeyDecoder, SequenceArrivingInPiecesIsOneKey) {
  KeyDecoder decoder(false);
  decoder.Feed("\x1b", 1.0);
  decoder.Feed("[2", 1.03);
  EXPECT_EQ(decoder.Next(1.07), "");  // within the wait of the last byte
  decoder.Feed("1~", 1.07);
  EXPECT_EQ(decoder.Wait(1.07), std::optional<double>(0.0));
  EXPECT_EQ(Readable(decoder.Next(1.07)), Readable(std::string("\0D", 2)));
}

TEST(KeyDecoder, OverlongSequenceIsDroppedToItsEndHoweverItArrives) {
  const std::string noise = "\x1b[" + std::string(30, '1') + ";2R";
  for (size_t split : {size_t{0}, size_t{10}, size_t{20}, noise.size()}) {
    SCOPED_TRACE(split);
    KeyDecoder decoder(false);
    decoder.Feed(noise.substr(0, split), 1.0);
    std::string keys = Keys(decoder, 1.0);
    decoder.Feed(noise.substr(split) + "x", 1.0);
    keys += Keys(decoder, 1.0);
    EXPECT_EQ(keys, "[x]");
  }
  // Broken off: keys typed after the gap count again.
  KeyDecoder decoder(false);
  decoder.Feed("\x1b[" + std::string(20, '1'), 1.0);
  EXPECT_EQ(Keys(decoder, 1.0), "");
  decoder.Feed("12", 2.0);
  EXPECT_EQ(Keys(decoder, 2.0), "[1][2]");
}

TEST(KeyDecoder, UnfinishedSequenceAfterTheWaitIsEscapeAndItsKeys) {
  KeyDecoder decoder(false);
  decoder.Feed("\x1b[1", 1.0);
  EXPECT_EQ(Keys(decoder, 1.0), "");
  EXPECT_EQ(Readable(Keys(decoder, 1.1)), Readable(K({kEscKey, "[", "1"})));
}

TEST(KeyDecoder, Utf8TypedLocallyBecomesCodePage437) {
  struct {
    const char* name;
    std::string typed;
    std::string want;
  } cases[] = {
      {"accented letters", "\xC3\xA9\xC3\x84", K({"\x82", "\x8E"})},
      {"block and frame", "\xE2\x96\x88\xE2\x95\x94", K({"\xDB", "\xC9"})},
      {"no code page 437 character", "a\xE2\x82\xAC" "b", K({"a", "b"})},
      {"the house of byte 127 is no character", "a\xE2\x8C\x82" "b", K({"a", "b"})},
      {"stray continuation byte", "\xA9z", K({"z"})},
      {"broken character", "\xC3z", K({"z"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder(true);
    decoder.Feed(c.typed, 1.0);
    EXPECT_EQ(Readable(Keys(decoder, 1.0)), Readable(c.want));
  }

  KeyDecoder split(true);
  split.Feed("\xE2\x96", 1.0);
  EXPECT_EQ(split.Next(1.0), "");
  split.Feed("\x91", 1.01);
  EXPECT_EQ(Readable(split.Next(1.01)), Readable("\xB0"));
  split.Feed("\xC3", 2.0);
  EXPECT_EQ(Keys(split, 3.0), "");  // never finished: dropped
  EXPECT_EQ(split.Wait(3.0), std::nullopt);
}

TEST(FindCursorReport, FindsTheFirstWholeReport) {
  struct {
    const char* name;
    std::string bytes;
    std::optional<CursorReport> want;
  } cases[] = {
      {"alone", "\x1b[5;2R", CursorReport{0, 6, 5, 2}},
      {"after keys", "ab\x1b[24;80R", CursorReport{2, 8, 24, 80}},
      {"after an arrow and a broken one", "\x1b[A\x1b[3;\x1b[7;3Rz", CursorReport{7, 6, 7, 3}},
      {"unfinished", "\x1b[12;3", std::nullopt},
      {"no column", "\x1b[12R", std::nullopt},
      {"no row", "\x1b[;3R", std::nullopt},
      {"other final", "\x1b[1;3H", std::nullopt},
      {"digits without end", "\x1b[123456789;1R", std::nullopt},
      {"nothing", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<CursorReport> got = FindCursorReport(c.bytes);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (!got) continue;
    EXPECT_EQ(got->at, c.want->at);
    EXPECT_EQ(got->length, c.want->length);
    EXPECT_EQ(got->row, c.want->row);
    EXPECT_EQ(got->column, c.want->column);
  }
}

}  // namespace
}  // namespace flan
