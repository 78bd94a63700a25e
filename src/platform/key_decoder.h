// The local keyboard's bytes as the door's keys. Terminals send arrows,
// function keys and the like as escape sequences; the door knows the PC's
// keys: one character, or byte 0 and the scan code. The decoder is pure:
// it is told the time bytes arrive and the time it is asked, so a lone ESC
// is told apart from the start of a sequence without sleeping.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace flan {

class KeyDecoder {
 public:
  // How long a lone ESC waits for the rest of a sequence before it is the
  // key ESC, in seconds.
  static constexpr double kEscapeWait = 0.05;

  // `utf8`: the terminal types UTF-8; characters that code page 437 has
  // become its byte, others are dropped.
  explicit KeyDecoder(bool utf8) : utf8_(utf8) {}

  // Adds bytes read from the terminal at monotonic time `now` (seconds).
  void Feed(std::string_view bytes, double now);
  // The next key, or empty when none is complete at `now`.
  std::string Next(double now);
  // Seconds from `now` until Next may have a key without new bytes: 0 when a
  // key is ready, the rest of kEscapeWait while a sequence is unfinished,
  // nullopt when nothing is pending.
  std::optional<double> Wait(double now) const;

 private:
  struct Step {
    size_t length = 0;     // bytes taken from the front; 0: unfinished
    std::string key;       // empty: the bytes are dropped
  };
  Step Decode() const;
  Step DecodeEscape() const;
  Step DecodeUtf8() const;

  bool utf8_;
  std::string pending_;
  double last_byte_at_ = 0;
};

}  // namespace flan
