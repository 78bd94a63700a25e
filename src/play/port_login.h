// The password of a name typed on the line: a remote caller whom the drop
// file names nobody (the door's own telnet port) says who they are by
// typing a name, and proves it with a password that only they know. The
// first call of a name chooses its password (typed twice); every later
// call gives it. A name on the roster without a password belongs to a
// caller whom the BBS vouches for, and cannot be had this way.
#pragma once

#include <string>

#include "door/session/door.h"

namespace flan {

// The shortest password taken, in characters.
inline constexpr size_t kShortestPassword = 6;
// Wrong passwords (or failed choices of one) before the call ends.
inline constexpr int kPasswordTries = 3;

// Whether the caller may play as `name` (as name entry made it): true once
// the name's password was given, or a new one chosen and stored; false
// when the name cannot be had (a BBS caller's, or chosen by another line's
// caller a moment ago), after telling the caller so. Three wrong passwords,
// or three choices that fail, end the call. The password is never shown,
// logged or stored: only its hash is.
bool PortLogin(Door& door, const std::string& name);

}  // namespace flan
