// The terminal settings the door asks for, as pure functions of the
// settings it finds: raw mode for the local console and for the caller's
// line. posix_env applies them and gives the found settings back at the end.
#pragma once

#include <termios.h>

#include <optional>
#include <string>

#include "env/env.h"

namespace flan {

// The console without echo, line editing, signals from keys (Ctrl-C is a
// key) or output processing (LF stays LF).
termios ConsoleTermios(termios found);

// The speed constant of a rate in bits per second such as 2400; nullopt
// when the system has no such speed.
std::optional<speed_t> SpeedForRate(long rate);

// The caller's line: raw, 8N1 or 7E1, CLOCAL, no hardware or software flow
// control, HUPCL cleared so that closing never drops DTR, at the settings'
// rate (no rate keeps the speed found). nullopt for an unknown rate.
std::optional<termios> LineTermios(termios found, const LineSettings& settings);

}  // namespace flan
