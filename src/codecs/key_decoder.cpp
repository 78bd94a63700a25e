#include "codecs/key_decoder.h"

#include <algorithm>

#include "codecs/cp437.h"

namespace flan {

namespace {
constexpr char kEsc = 27;
// Longer than any key's sequence: a run this long without an end is noise.
constexpr size_t kLongestSequence = 16;

// The bytes inside a sequence before its final letter.
bool IsCsiParameter(char c) { return c >= 0x20 && c <= 0x3F; }
bool IsSs3Modifier(char c) { return (c >= '0' && c <= '9') || c == ';'; }

// The key of a sequence's final letter (CSI and SS3 forms share them);
// nullopt: no key the door knows.
std::optional<TerminalEvent> LetterKey(char final) {
  switch (final) {
    case 'A': return Key(KeyName::kUp);
    case 'B': return Key(KeyName::kDown);
    case 'C': return Key(KeyName::kRight);
    case 'D': return Key(KeyName::kLeft);
    case 'H': return Key(KeyName::kHome);
    case 'F': return Key(KeyName::kEnd);
    case 'P': return Key(KeyName::kF1);
    case 'Q': return Key(KeyName::kF2);
    case 'R': return Key(KeyName::kF3);
    case 'S': return Key(KeyName::kF4);
    default: return std::nullopt;
  }
}

// The key of ESC "[" n "~".
std::optional<TerminalEvent> TildeKey(int n) {
  switch (n) {
    case 1: case 7: return Key(KeyName::kHome);
    case 2: return Key(KeyName::kInsert);
    case 3: return Key(KeyName::kDelete);
    case 4: case 8: return Key(KeyName::kEnd);
    case 5: return Key(KeyName::kPageUp);
    case 6: return Key(KeyName::kPageDown);
    case 11: case 12: case 13: case 14: case 15:
      return Key(static_cast<KeyName>(static_cast<int>(KeyName::kF1) + n - 11));
    case 17: case 18: case 19: case 20: case 21:
      return Key(static_cast<KeyName>(static_cast<int>(KeyName::kF6) + n - 17));
    case 23: return Key(KeyName::kF11);
    case 24: return Key(KeyName::kF12);
    default: return std::nullopt;
  }
}

// The report of `parameters` (row ";" column, each of one to four digits),
// or nullopt when they are no report's.
std::optional<TerminalEvent> Report(std::string_view parameters) {
  int numbers[2] = {0, 0};
  size_t digits[2] = {0, 0};
  int which = 0;
  for (char c : parameters) {
    if (c == ';' && which == 0) {
      which = 1;
    } else if (c >= '0' && c <= '9' && digits[which] < 4) {
      numbers[which] = numbers[which] * 10 + (c - '0');
      ++digits[which];
    } else {
      return std::nullopt;
    }
  }
  if (which == 0 || digits[0] == 0 || digits[1] == 0) return std::nullopt;
  return CursorReport{numbers[0], numbers[1]};
}
}  // namespace

void KeyDecoder::Feed(std::string_view bytes, double now) {
  if (bytes.empty()) return;
  // Broken off long ago: what comes now is keys again.
  if (skipping_ != 0 && now - last_byte_at_ >= escape_wait_) skipping_ = 0;
  pending_.append(bytes);
  last_byte_at_ = now;
}

KeyDecoder::Step KeyDecoder::DecodeEscape() const {
  if (pending_.size() < 2) return {};
  char kind = pending_[1];
  if (kind == '[') {
    // The Linux console's F1-F5: ESC "[" "[" letter.
    if (pending_.size() >= 3 && pending_[2] == '[') {
      if (pending_.size() < 4) return {};
      char c = pending_[3];
      if (c < 'A' || c > 'E') return {4};
      return {4, Key(static_cast<KeyName>(static_cast<int>(KeyName::kF1) + (c - 'A')))};
    }
    for (size_t i = 2; i < pending_.size(); ++i) {
      unsigned char b = static_cast<unsigned char>(pending_[i]);
      if (IsCsiParameter(pending_[i])) continue;
      if (b < 0x40 || b > 0x7E) return {i};  // broken off: dropped
      if (i >= kLongestSequence) return {i + 1};  // noise, however it arrived
      char final = static_cast<char>(b);
      // Row ";" column "R" is the terminal's report of its cursor position
      // (a shifted F3 looks the same; the door reads no function keys).
      const std::string_view parameters = std::string_view(pending_).substr(2, i - 2);
      if (final == 'R' && parameters.find(';') != std::string_view::npos) return {i + 1, Report(parameters)};
      if (final != '~') return {i + 1, LetterKey(final)};
      // No key has a number past two digits; a longer run (a caller may send
      // any) is held at 1000 so that it names none and cannot overflow.
      int n = 0;
      for (size_t j = 2; j < i && pending_[j] >= '0' && pending_[j] <= '9'; ++j)
        n = std::min(n * 10 + (pending_[j] - '0'), 1000);
      return {i + 1, TildeKey(n)};
    }
    return {};
  }
  if (kind == 'O') {
    for (size_t i = 2; i < pending_.size(); ++i) {
      char c = pending_[i];
      if (IsSs3Modifier(c)) continue;
      if (i >= kLongestSequence) return {i + 1};
      return {i + 1, LetterKey(c)};
    }
    return {};
  }
  // Terminals send Alt and a key as ESC and the key's character at once:
  // one key, with no character of its own, so that it chooses nobody and
  // ends nothing. ESC before anything else (CR, LF, another ESC, a control
  // byte) is ESC typed alone, and what follows is a key of its own; a
  // line-mode client sends a remark's last words, ESC and CR together.
  if (kind >= 0x20 && kind <= 0x7E) return {2, Key::Alt(kind)};
  return {1, Key(kEsc)};
}

KeyDecoder::Step KeyDecoder::DecodeHighByte() const {
  const unsigned char lead = static_cast<unsigned char>(pending_[0]);
  // A byte that begins no well-formed UTF-8 character: on a code page 437
  // terminal it is the character of that byte; a UTF-8 terminal sends no
  // such bytes, and they are dropped (the lead and the continuation bytes
  // that came with it).
  auto not_utf8 = [&](size_t seen) { return utf8_ ? Step{seen} : Step{1, Key(static_cast<char>(lead))}; };
  if (lead < 0xC2 || lead > 0xF4) return not_utf8(1);
  const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  // The second byte's range leaves out overlong forms, the surrogates and
  // what lies past U+10FFFF.
  const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  char32_t c = lead & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
  for (size_t i = 1; i < need; ++i) {
    if (i >= pending_.size()) return {};
    const unsigned char b = static_cast<unsigned char>(pending_[i]);
    if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) return not_utf8(i);
    c = (c << 6) | (b & 0x3F);
  }
  std::optional<unsigned char> byte = Cp437FromUnicode(c);
  // The house glyph is byte 127, which erases as DEL does: typed as a
  // character it has no place.
  if (!byte || byte == 127) return {need, Key(KeyName::kNoCp437)};
  return {need, Key(static_cast<char>(*byte))};
}

KeyDecoder::Step KeyDecoder::Decode() const {
  unsigned char b = static_cast<unsigned char>(pending_[0]);
  if (b == static_cast<unsigned char>(kEsc)) {
    Step step = DecodeEscape();
    if (step.length == 0 && pending_.size() >= kLongestSequence) return {pending_.size(), std::nullopt, true};
    return step;
  }
  if (b >= 0x80) return DecodeHighByte();
  // The PC's backspace key gives BS; terminals send DEL for it.
  if (b == 127) return {1, Key('\b')};
  return {1, Key(static_cast<char>(b))};
}

std::optional<TerminalEvent> KeyDecoder::Next(double now) {
  while (!pending_.empty()) {
    if (skipping_ != 0) {
      const bool csi = skipping_ == '[';
      size_t n = 0;
      while (n < pending_.size() && (csi ? IsCsiParameter(pending_[n]) : IsSs3Modifier(pending_[n]))) ++n;
      if (n < pending_.size()) {
        // Its final letter goes with it; a CSI broken off by another byte
        // leaves that byte.
        const unsigned char b = static_cast<unsigned char>(pending_[n]);
        if (!csi || (b >= 0x40 && b <= 0x7E)) ++n;
        skipping_ = 0;
      }
      pending_.erase(0, n);
      taken_ += n;
      if (pending_.empty()) Wipe();
      continue;
    }
    Step step = Decode();
    if (step.overlong) skipping_ = pending_[1];
    if (step.length == 0) {
      if (now - last_byte_at_ < escape_wait_) return std::nullopt;
      // Nothing more came: an unfinished sequence was ESC typed alone (the
      // bytes after it are keys of their own); an unfinished UTF-8
      // character is a code page 437 character on such a terminal and is
      // dropped on a UTF-8 one.
      if (pending_[0] == kEsc || !utf8_) {
        step = Step{1, Key(pending_[0])};
      } else {
        step = Step{1};
      }
    }
    if (step.event) last_event_start_ = taken_;
    pending_.erase(0, step.length);
    taken_ += step.length;
    // Typed bytes (a password's among them) are not left behind in the
    // buffer once every one is taken.
    if (pending_.empty()) Wipe();
    if (step.event) return step.event;
  }
  return std::nullopt;
}

void KeyDecoder::Wipe() {
  pending_.assign(pending_.capacity(), '\0');
  pending_.clear();
}

std::optional<double> KeyDecoder::Wait(double now) const {
  if (pending_.empty()) return std::nullopt;
  if (skipping_ != 0 || Decode().length != 0) return 0.0;
  return std::max(0.0, last_byte_at_ + escape_wait_ - now);
}

}  // namespace flan
