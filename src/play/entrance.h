// Who the caller is, and who vouches for it. A drop file that names the
// caller is the BBS's word for the name; a caller whose name did not come
// from it types one (name_entry.h), and a caller on the line proves it with
// the port's password (port_login.h). A name is its voucher's for good
// (gamefiles/vouchers.h): a caller of the BBS whose name is the port's
// player is told so and goes back to the BBS, since the drop file gives no
// other name to play under.
#pragma once

#include "play/game.h"

namespace flan {

// What the BBS's caller of a port player's name reads before going back.
std::string PortPlayerText(const std::string& name);

// Settles CallerName (and, after name entry, UseColour). Ends the call of a
// BBS caller whose name another vouches for.
void SettleCaller(Game& game);

}  // namespace flan
