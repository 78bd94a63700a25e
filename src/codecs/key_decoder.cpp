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

std::string Scan(int code) { return std::string(1, '\0') + static_cast<char>(code); }

// Scan codes of the PC keys.
constexpr int kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
              kPgDn = 81, kIns = 82, kDel = 83, kF1 = 59, kF11 = 133, kF12 = 134;

// The key of a sequence's final letter (CSI and SS3 forms share them).
std::string LetterKey(char final) {
  switch (final) {
    case 'A': return Scan(kUp);
    case 'B': return Scan(kDown);
    case 'C': return Scan(kRight);
    case 'D': return Scan(kLeft);
    case 'H': return Scan(kHome);
    case 'F': return Scan(kEnd);
    case 'P': return Scan(kF1);
    case 'Q': return Scan(kF1 + 1);
    case 'R': return Scan(kF1 + 2);
    case 'S': return Scan(kF1 + 3);
    default: return "";
  }
}

// The key of ESC "[" n "~".
std::string TildeKey(int n) {
  switch (n) {
    case 1: case 7: return Scan(kHome);
    case 2: return Scan(kIns);
    case 3: return Scan(kDel);
    case 4: case 8: return Scan(kEnd);
    case 5: return Scan(kPgUp);
    case 6: return Scan(kPgDn);
    case 11: case 12: case 13: case 14: case 15: return Scan(kF1 + n - 11);
    case 17: case 18: case 19: case 20: case 21: return Scan(kF1 + 5 + n - 17);
    case 23: return Scan(kF11);
    case 24: return Scan(kF12);
    default: return "";
  }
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
      std::string key = c >= 'A' && c <= 'E' ? Scan(kF1 + (c - 'A')) : "";
      return {4, key};
    }
    for (size_t i = 2; i < pending_.size(); ++i) {
      unsigned char b = static_cast<unsigned char>(pending_[i]);
      if (IsCsiParameter(pending_[i])) continue;
      if (b < 0x40 || b > 0x7E) return {i, ""};  // broken off: dropped
      if (i >= kLongestSequence) return {i + 1, ""};  // noise, however it arrived
      char final = static_cast<char>(b);
      // A report of the cursor position (row ";" column "R") that came too
      // late for the question it answers: nothing the caller typed.
      if (final == 'R' && pending_.find(';', 2) < i) return {i + 1, ""};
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
      if (i >= kLongestSequence) return {i + 1, ""};
      return {i + 1, LetterKey(c)};
    }
    return {};
  }
  // ESC and then something else: ESC is a key of its own (Alt+letter
  // arrives as ESC and the letter).
  return {1, std::string(1, kEsc)};
}

KeyDecoder::Step KeyDecoder::DecodeUtf8() const {
  unsigned char lead = static_cast<unsigned char>(pending_[0]);
  size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (lead < 0xC2 || lead > 0xF4) return {1, ""};  // not a lead byte
  char32_t c = lead & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
  for (size_t i = 1; i < need; ++i) {
    if (i >= pending_.size()) return {};
    unsigned char b = static_cast<unsigned char>(pending_[i]);
    if ((b & 0xC0) != 0x80) return {i, ""};
    c = (c << 6) | (b & 0x3F);
  }
  std::optional<unsigned char> byte = Cp437FromUnicode(c);
  // The house glyph is byte 127, which erases as DEL does: typed as a
  // character it has no place.
  if (byte == 127) byte.reset();
  return {need, byte ? std::string(1, static_cast<char>(*byte)) : ""};
}

KeyDecoder::Step KeyDecoder::Decode() const {
  unsigned char b = static_cast<unsigned char>(pending_[0]);
  if (b == static_cast<unsigned char>(kEsc)) {
    Step step = DecodeEscape();
    if (step.length == 0 && pending_.size() >= kLongestSequence) return {pending_.size(), "", true};
    return step;
  }
  if (utf8_ && b >= 0x80) return DecodeUtf8();
  // The PC's backspace key gives BS; terminals send DEL for it.
  if (b == 127) return {1, "\b"};
  return {1, std::string(1, static_cast<char>(b))};
}

std::string KeyDecoder::Next(double now) {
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
      continue;
    }
    Step step = Decode();
    if (step.overlong) skipping_ = pending_[1];
    if (step.length == 0) {
      if (now - last_byte_at_ < escape_wait_) return "";
      // Nothing more came: an unfinished sequence was ESC typed alone (the
      // bytes after it are keys of their own); an unfinished character is
      // dropped.
      step = pending_[0] == kEsc ? Step{1, std::string(1, kEsc)} : Step{1, ""};
    }
    pending_.erase(0, step.length);
    if (!step.key.empty()) return step.key;
  }
  return "";
}

std::optional<double> KeyDecoder::Wait(double now) const {
  if (pending_.empty()) return std::nullopt;
  if (skipping_ != 0 || Decode().length != 0) return 0.0;
  return std::max(0.0, last_byte_at_ + escape_wait_ - now);
}

std::optional<CursorReport> FindCursorReport(std::string_view bytes) {
  for (size_t at = bytes.find('\x1b'); at != std::string_view::npos; at = bytes.find('\x1b', at + 1)) {
    if (at + 1 >= bytes.size() || bytes[at + 1] != '[') continue;
    int numbers[2] = {0, 0};
    int which = 0;
    size_t digits = 0;
    for (size_t i = at + 2; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c >= '0' && c <= '9' && digits < 4) {
        numbers[which] = numbers[which] * 10 + (c - '0');
        ++digits;
      } else if (c == ';' && which == 0 && digits > 0) {
        which = 1;
        digits = 0;
      } else if (c == 'R' && which == 1 && digits > 0) {
        return CursorReport{at, i + 1 - at, numbers[0], numbers[1]};
      } else {
        break;
      }
    }
  }
  return std::nullopt;
}

}  // namespace flan
