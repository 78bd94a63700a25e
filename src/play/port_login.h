// The password of a name typed on the line: a remote caller whom the drop
// file names nobody (the door's own telnet port) says who they are by
// typing a name, and proves it with a password that only they know. The
// first call of a name chooses its password (typed twice); every later
// call gives it. A name that a BBS vouches for (vouchers.h), or one that
// looks like a held name (names.h), cannot be had this way.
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
// caller a moment ago, or one that looks like a held name), after telling
// the caller so. Three wrong passwords, or three choices that fail, end
// the call. A name guessed at lately waits before its prompt
// (passwords.h); every wrong password goes to the system's log with the
// caller's address. The password is never shown, logged or stored: only
// its hash is, and each buffer that held it is wiped once it is used. A
// caller of the game's sshd whose key is tied to the name is let in
// without the password; one whose key is not may tie it once the password
// was given.
bool PortLogin(Door& door, const std::string& name);

// From the connection's first moment to the end of the password, name
// entry included: then the call ends (kLoginTimeText).
inline constexpr double kLoginSeconds = 120;

// What a caller who came by a key over ssh is asked once the name's
// password was given: yes ties the key to the name (caller_keys.h), and a
// later call by it is not asked the password.
inline constexpr char kKeyTieQuestion[] = "use this key instead of the password next time?";

// What a caller reads whose new name looks like a held one (names.h).
std::string LookAlikeText(const std::string& name);

}  // namespace flan
