// A terminal's bytes as the door reads them, for the local keyboard and the
// caller's line alike: every run of bytes becomes one event, a key (a code
// page 437 character, or a named key such as an arrow or a function key,
// which terminals send as escape sequences) or the terminal's report of its
// cursor position; bytes that mean nothing are dropped. The decoder is
// pure: it is told the time bytes arrive and the time it is asked, so a
// lone ESC is told apart from the start of a sequence without sleeping.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "env/key.h"

namespace flan {

class KeyDecoder {
 public:
  // How long a lone ESC waits for the rest of a sequence before it is the
  // key ESC, in seconds.
  static constexpr double kEscapeWait = 0.05;

  // `utf8`: the terminal types UTF-8; characters that code page 437 has
  // become its byte, others are dropped. `escape_wait`: how long a lone ESC
  // waits for the rest of a sequence (a line may deliver one in pieces).
  explicit KeyDecoder(bool utf8, double escape_wait = kEscapeWait) : utf8_(utf8), escape_wait_(escape_wait) {}

  // The terminal's character set changed (it was found out after the
  // first bytes came).
  void SetUtf8(bool utf8) { utf8_ = utf8; }

  // Adds bytes read from the terminal at monotonic time `now` (seconds).
  void Feed(std::string_view bytes, double now);
  // The next event, or nullopt when none is complete at `now`.
  std::optional<TerminalEvent> Next(double now);
  // Seconds from `now` until Next may have an event without new bytes: 0
  // when one is ready, the rest of the escape wait while a sequence is
  // unfinished, nullopt when nothing is pending.
  std::optional<double> Wait(double now) const;

 private:
  struct Step {
    size_t length = 0;                  // bytes taken from the front; 0: unfinished
    std::optional<TerminalEvent> event = std::nullopt;  // nullopt: the bytes are dropped
    bool overlong = false;              // a sequence longer than any key's: its rest is dropped too
  };
  Step Decode() const;
  Step DecodeEscape() const;
  Step DecodeUtf8() const;

  bool utf8_;
  double escape_wait_;
  std::string pending_;
  double last_byte_at_ = 0;
  // An overlong sequence is still coming ('[' or 'O', its kind; 0: none):
  // its bytes are dropped up to its final letter, however they arrive.
  char skipping_ = 0;
};

}  // namespace flan
