// Where the door drops what the caller types, and what a script waits for
// there: the arrival cartoon's end, and a pause after the remark editor.
#pragma once

#include <chrono>
#include <string>

#include "support/pty_process.h"

namespace flan::testing {

// The arrival cartoon's last write, row 21 shaded again (code page 437):
// keys typed before it are dropped; the throwing prompt waits from here.
inline const std::string kCartoonEnd = "\x1b[21H\x1b[5C" + std::string(21, '\xB0');

// How long a script lets the caller rest after the remark editor ends
// before answering the confirmation: the editor drops what follows its end
// without a pause of half a second.
inline constexpr double kAfterRemarkSeconds = 1.0;

// Lets `seconds` pass, reading what the program writes meanwhile.
inline void Rest(PtyProcess& door, double seconds) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < until) door.Pump(0.02);
}

}  // namespace flan::testing
