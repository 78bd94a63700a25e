// The entrance: the one place that settles who the caller is and who
// vouches for it (caller.h), from how start-up found the call:
//  - the sysop's console (a LOCAL session, or a drop file's local line):
//    the drop file's name, or one typed at name entry, as it comes;
//  - a BBS's drop file that names the caller: the BBS's word for the name;
//  - a drop file that names nobody, on the caller's line (the door's own
//    port): a name typed at name entry and proved by its password
//    (port_login.h) within two minutes of the connection.
// A name is its voucher's for good (gamefiles/vouchers.h): a caller of the
// BBS whose name is the port's player is told so and goes back to the BBS,
// since the drop file gives no other name to play under. Another way in is
// one more case here that ends in the same Caller.
#pragma once

#include <string>

#include "door/session/door.h"
#include "play/caller.h"

namespace flan {

// What the BBS's caller of a port player's name reads before going back.
std::string PortPlayerText(const std::string& name);

// Settles the caller; ends the call of a BBS caller whose name another
// vouches for, or of a port caller who fails to log in.
Caller SettleCaller(Door& door);

}  // namespace flan
