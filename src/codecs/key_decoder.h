// A terminal's bytes as the door reads them, for the local keyboard and the
// caller's line alike: every run of bytes becomes one event, a key (a code
// page 437 character, or a named key such as an arrow or a function key,
// which terminals send as escape sequences) or the terminal's report of its
// cursor position; bytes that mean nothing are dropped. The decoder is
// pure: it is told the time bytes arrive and the time it is asked, so a
// lone ESC is told apart from the start of a sequence without sleeping.
#pragma once

#include <cstdint>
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

  // Well-formed UTF-8 is taken as UTF-8 whatever the terminal's character
  // set: a character that code page 437 has becomes its byte, one it lacks
  // (the euro sign) the key kNoCp437. So the same letters are the same
  // bytes from any terminal, also through a board that translates the
  // door's screens but not the caller's keys. `utf8`: the terminal types
  // UTF-8, and other bytes from 128 up are dropped; otherwise each is the
  // code page 437 character of that byte. A code page 437 terminal seldom
  // sends two or more such bytes that happen to be well-formed UTF-8: a
  // frame piece of bytes 194 to 223 typed right before an accented letter
  // of 128 to 191 (as "├é"), which is then read as the one UTF-8
  // character. `escape_wait`: how long a lone ESC, or the start of a UTF-8
  // character, waits for the rest (a line may deliver one in pieces).
  explicit KeyDecoder(bool utf8, double escape_wait = kEscapeWait) : utf8_(utf8), escape_wait_(escape_wait) {}

  // The terminal's character set changed (it was found out after the
  // first bytes came).
  void SetUtf8(bool utf8) { utf8_ = utf8; }

  // Adds bytes read from the terminal at monotonic time `now` (seconds).
  void Feed(std::string_view bytes, double now);
  // The next event, or nullopt when none is complete at `now`.
  std::optional<TerminalEvent> Next(double now);
  // Where the bytes of the event Next gave last began: the count of bytes
  // fed before them, since the decoder was made.
  uint64_t LastEventStart() const { return last_event_start_; }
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
  // Zeroes the whole buffer of bytes pending, which holds none now.
  void Wipe();
  // A byte from 128 up: the first of a UTF-8 character, or (on a code
  // page 437 terminal) a character of its own.
  Step DecodeHighByte() const;

  bool utf8_;
  double escape_wait_;
  std::string pending_;
  uint64_t taken_ = 0;  // bytes fed and taken from pending_ since the start
  uint64_t last_event_start_ = 0;
  double last_byte_at_ = 0;
  // An overlong sequence is still coming ('[' or 'O', its kind; 0: none):
  // its bytes are dropped up to its final letter, however they arrive.
  char skipping_ = 0;
};

}  // namespace flan
