// The key decoder: terminal escape sequences, UTF-8 and cursor reports
// turned into the keys and events the door reads.
#include "codecs/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_env.h"

namespace flan {
namespace {

using testing::Readable;

const Key kEscKey = '\x1b';
Key Named(KeyName name) { return Key(name); }

// Every event the decoder has at `now`, each as "[...]".
std::string Events(KeyDecoder& decoder, double now) {
  // Draining stops when Next gives nothing, so bytes still held as an unfinished sequence leave no
  // trace in the result; tests see those only through Wait or a later call.
  std::string all;
  while (std::optional<TerminalEvent> event = decoder.Next(now)) all += "[" + Readable(*event) + "]";
  return all;
}

// Writes expected events the way Events writes real ones, so a mismatch prints as readable text.
// The brackets keep neighbours apart: keys 1 and 2 give "[1][2]", and an empty list gives an empty
// string.
std::string E(std::initializer_list<TerminalEvent> events) {
  std::string all;
  for (const TerminalEvent& e : events) all += "[" + Readable(e) + "]";
  return all;
}

// Each case goes in with one Feed and is drained at the same instant, so no result here can come
// from the escape wait running out. The `using enum` makes a bare kF10 the KeyName enumerator,
// which is why the sysop's key is spelled flan::kF10.
TEST(KeyDecoder, TerminalSequencesBecomePcKeys) {
  using enum KeyName;
  struct {
    const char* name;
    // A literal such as "\x1b" "A" is split because a hex escape takes in the hex digits that
    // follow it; "\x1bA" would be one oversized escape, not ESC and A.
    std::string typed;
    // A sequence that names no key must vanish whole: "\x1b[99~\x1b[Zx\x1bOz" leaves only the x.
    // Leading zeros do not spoil a number, so thirteen digits ending in 3 are still Delete.
    std::string want;
  } cases[] = {
      {"csi arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", E({Named(kUp), Named(kDown), Named(kRight), Named(kLeft)})},
      {"ss3 arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", E({Named(kUp), Named(kDown), Named(kRight), Named(kLeft)})},
      {"home and end letters", "\x1b[H\x1b[F\x1bOH\x1bOF", E({Named(kHome), Named(kEnd), Named(kHome), Named(kEnd)})},
      {"home and end numbers", "\x1b[1~\x1b[4~\x1b[7~\x1b[8~", E({Named(kHome), Named(kEnd), Named(kHome), Named(kEnd)})},
      {"insert delete pages", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
       E({Named(kInsert), Named(kDelete), Named(kPageUp), Named(kPageDown)})},
      {"f1-f4 ss3", "\x1bOP\x1bOQ\x1bOR\x1bOS", E({Named(kF1), Named(kF2), Named(kF3), Named(kF4)})},
      {"f1-f5 vt", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
       E({Named(kF1), Named(kF2), Named(kF3), Named(kF4), Named(kF5)})},
      {"f6-f10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       E({Named(kF6), Named(kF7), Named(kF8), Named(kF9), Named(kF10)})},
      {"f10 is the sysop's key", "\x1b[21~", E({flan::kF10})},
      {"f11 f12", "\x1b[23~\x1b[24~", E({Named(kF11), Named(kF12)})},
      {"linux console f1-f5", "\x1b[[A\x1b[[E", E({Named(kF1), Named(kF5)})},
      {"modifiers ignored", "\x1b[1;5A\x1b[3;2~\x1b[1;2P\x1bO5Q", E({Named(kUp), Named(kDelete), Named(kF1), Named(kF2)})},
      {"unknown sequences dropped", "\x1b[99~\x1b[Zx\x1bOz", E({'x'})},
      {"a number too long for any key", "\x1b[99999999999999~\x1b[0000000000003~", E({Named(kDelete)})},
      {"keys around a sequence", "a\x1b[Bb", E({'a', Named(kDown), 'b'})},
      {"backspace key gives BS", "\x7f\b", E({'\b', '\b'})},
      {"enter and ctrl-c are keys", "\r\x03", E({'\r', '\x03'})},
      {"alt and a letter", "\x1bx\x1b" "A", E({Key::Alt('x'), Key::Alt('A')})},
      {"alt and a digit, a blank or a sign", "\x1b" "0\x1b \x1b~", E({Key::Alt('0'), Key::Alt(' '), Key::Alt('~')})},
      {"escape before CR, LF, DEL or a control byte", "\x1b\r\x1b\n\x1b\x7f\x1b\t",
       E({kEscKey, '\r', kEscKey, '\n', kEscKey, '\b', kEscKey, '\t'})},
      {"a line-mode client's text, escape and CR", "hi\x1b\r", E({'h', 'i', kEscKey, '\r'})},
      {"escape before escape", "\x1b\x1bx", E({kEscKey, Key::Alt('x')})},
      {"escape before a sequence", "\x1b\x1b[A", E({kEscKey, Named(kUp)})},
      {"high byte without utf-8", "\x82", E({'\x82'})},
      // Row ";" column "R" is no key: the terminal's report of its cursor (a
      // shifted F3 looks the same; the door reads no function keys).
      {"cursor reports among keys", "a\x1b[24;80Rb\x1b[1;2R", E({'a', CursorReport{24, 80}, 'b', CursorReport{1, 2}})},
      {"f3 without a row and column", "\x1b[R", E({Named(kF3)})},
      {"a report with a number too long is nothing", "\x1b[123456789;1Rz", E({'z'})},
      {"no row or no column is nothing", "\x1b[;3R\x1b[12;R", E({})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With false the terminal is not a UTF-8 one, so the lone byte \x82 has to come out as itself;
    // a UTF-8 terminal would drop it.
    KeyDecoder decoder(false);
    decoder.Feed(c.typed, 1.0);
    EXPECT_EQ(Events(decoder, 1.0), c.want);
    // No wait means nothing is held back: the decoder used up the input to its last byte.
    EXPECT_EQ(decoder.Wait(1.0), std::nullopt);
  }
}

TEST(KeyDecoder, CursorReportArrivingInPiecesIsOneEvent) {
  KeyDecoder decoder(false);
  decoder.Feed("q\x1b[3", 1.0);
  // The q must not be delayed by the unfinished report behind it.
  EXPECT_EQ(Events(decoder, 1.0), "[q]");
  decoder.Feed("7;1", 1.02);
  // The decoder now holds "\x1b[37;1", which is no event yet, and the last piece is too recent for
  // the wait to have run out.
  EXPECT_EQ(Events(decoder, 1.03), "");
  decoder.Feed("2R", 1.04);
  // Digits join across feeds: 3 and 7 make row 37, 1 and 2 make column 12.
  EXPECT_EQ(Events(decoder, 1.04), E({CursorReport{37, 12}}));
}

TEST(KeyDecoder, LoneEscapeWaitsForTheRestOfASequence) {
  KeyDecoder decoder(false);
  EXPECT_EQ(decoder.Wait(1.0), std::nullopt);
  decoder.Feed("\x1b", 1.0);
  EXPECT_EQ(decoder.Next(1.0), std::nullopt);
  // Stops the test here if there is no wait, since the next line dereferences it.
  ASSERT_TRUE(decoder.Wait(1.01).has_value());
  // Wait gives the time left, not the whole span: 0.01 s after the byte, 0.01 s of it is used up.
  // The tolerance allows for floating-point subtraction.
  EXPECT_NEAR(*decoder.Wait(1.01), KeyDecoder::kEscapeWait - 0.01, 1e-9);
  EXPECT_EQ(decoder.Next(1.0 + KeyDecoder::kEscapeWait / 2), std::nullopt);
  // The limit is inclusive: at exactly kEscapeWait after the byte, ESC becomes a key.
  EXPECT_EQ(decoder.Next(1.0 + KeyDecoder::kEscapeWait), TerminalEvent(kEscKey));
  EXPECT_EQ(decoder.Wait(2.0), std::nullopt);
}

TEST(KeyDecoder, SequenceArrivingInPiecesIsOneKey) {
  KeyDecoder decoder(false);
  decoder.Feed("\x1b", 1.0);
  // Each feed starts the wait afresh. At 1.07 the ESC is 0.07 s old but these bytes only 0.04 s,
  // and the second figure is the one that counts.
  decoder.Feed("[2", 1.03);
  EXPECT_EQ(decoder.Next(1.07), std::nullopt);  // within the wait of the last byte
  decoder.Feed("1~", 1.07);
  // Zero differs from nullopt: a finished key is ready to be read now, while nullopt means there
  // is nothing to wait for.
  EXPECT_EQ(decoder.Wait(1.07), std::optional<double>(0.0));
  EXPECT_EQ(decoder.Next(1.07), TerminalEvent(kF10));
}

TEST(KeyDecoder, OverlongSequenceIsDroppedToItsEndHoweverItArrives) {
  // Shaped like a cursor report, but 35 bytes long: ESC, "[", thirty digits and ";2R". The cuts
  // fall before it, twice within it and at its end.
  const std::string noise = "\x1b[" + std::string(30, '1') + ";2R";
  for (size_t split : {size_t{0}, size_t{10}, size_t{20}, noise.size()}) {
    SCOPED_TRACE(split);
    KeyDecoder decoder(false);
    decoder.Feed(noise.substr(0, split), 1.0);
    std::string keys = Events(decoder, 1.0);
    decoder.Feed(noise.substr(split) + "x", 1.0);
    keys += Events(decoder, 1.0);
    // Only the x typed after the final R survives. Neither a report nor loose digits may leak out,
    // even when the head of the sequence was fed and drained first.
    EXPECT_EQ(keys, "[x]");
  }
  // Broken off: keys typed after the gap count again.
  KeyDecoder decoder(false);
  // Twenty digits are already too many, so this head is being dropped, unlike the short "\x1b[1"
  // of the next test, which comes back as keys.
  decoder.Feed("\x1b[" + std::string(20, '1'), 1.0);
  EXPECT_EQ(Events(decoder, 1.0), "");
  decoder.Feed("12", 2.0);
  EXPECT_EQ(Events(decoder, 2.0), "[1][2]");
}

TEST(KeyDecoder, UnfinishedSequenceAfterTheWaitIsEscapeAndItsKeys) {
  KeyDecoder decoder(false);
  decoder.Feed("\x1b[1", 1.0);
  EXPECT_EQ(Events(decoder, 1.0), "");
  // Once the wait is over, the held bytes are given back in the order typed, so no key press is
  // lost.
  EXPECT_EQ(Events(decoder, 1.1), E({kEscKey, '[', '1'}));
}

TEST(KeyDecoder, Utf8TypedBecomesCodePage437OnEitherTerminal) {
  // Well-formed UTF-8 is read as UTF-8 whatever the terminal's character
  // set; the terminal's set says only what other bytes from 128 up are.
  const Key none = Named(KeyName::kNoCp437);
  // The two expectations differ only where the bytes are not well-formed UTF-8. "\xE2\x96\x88" is
  // U+2588, byte \xDB on both; in "\xC3z" the \xC3 is dropped on a UTF-8 terminal and kept on the
  // other, and the z shows at once that the character is broken.
  struct {
    const char* name;
    std::string typed;
    std::string want_utf8;
    std::string want_cp437;
  } cases[] = {
      {"accented letters", "\xC3\xA9\xC3\x84", E({'\x82', '\x8E'}), E({'\x82', '\x8E'})},
      {"block and frame", "\xE2\x96\x88\xE2\x95\x94", E({'\xDB', '\xC9'}), E({'\xDB', '\xC9'})},
      {"no code page 437 character", "a\xE2\x82\xAC" "b", E({'a', none, 'b'}), E({'a', none, 'b'})},
      {"four bytes, no code page 437 character", "\xF0\x9F\x98\x80", E({none}), E({none})},
      {"the house of byte 127 is no character", "a\xE2\x8C\x82" "b", E({'a', none, 'b'}), E({'a', none, 'b'})},
      {"stray continuation byte", "\xA9z", E({'z'}), E({'\xA9', 'z'})},
      {"broken character", "\xC3z", E({'z'}), E({'\xC3', 'z'})},
      // Code page 437 bytes as such a terminal types them: e acute and the
      // full block, neither of which begins UTF-8.
      {"code page 437 letters", "\x82\xDBt\xE9!", E({'t', '!'}), E({'\x82', '\xDB', 't', '\xE9', '!'})},
      {"overlong form", "\xC0\xAF", E({}), E({'\xC0', '\xAF'})},
      {"surrogate", "\xED\xA0\x80", E({}), E({'\xED', '\xA0', '\x80'})},
      {"past U+10FFFF", "\xF4\x90\x80\x80", E({}), E({'\xF4', '\x90', '\x80', '\x80'})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool utf8 : {true, false}) {
      KeyDecoder decoder(utf8);
      decoder.Feed(c.typed, 1.0);
      EXPECT_EQ(Events(decoder, 1.0), utf8 ? c.want_utf8 : c.want_cp437) << (utf8 ? "UTF-8" : "code page 437");
    }
  }

  // A lead byte alone waits for the rest as ESC does; on a code page 437
  // terminal it is then its own character.
  KeyDecoder cp437(false);
  cp437.Feed("\xC3", 1.0);
  EXPECT_EQ(cp437.Next(1.0), std::nullopt);
  // A second later the wait is long over and the byte counts as typed.
  EXPECT_EQ(Events(cp437, 2.0), E({'\xC3'}));

  KeyDecoder split(true);
  split.Feed("\xE2\x96", 1.0);
  EXPECT_EQ(split.Next(1.0), std::nullopt);
  split.Feed("\x91", 1.01);
  // The three bytes make U+2591, the light shade, which is \xB0 in code page 437.
  EXPECT_EQ(split.Next(1.01), TerminalEvent(Key('\xB0')));
  split.Feed("\xC3", 2.0);
  EXPECT_EQ(Events(split, 3.0), "");  // never finished: dropped
  // Dropping must also empty the buffer, or a caller would go on waiting for a character that
  // never comes.
  EXPECT_EQ(split.Wait(3.0), std::nullopt);
}

}  // namespace
}  // namespace flan
