// Who the caller is, as the entrance settled it (entrance.h): the player's
// name and who vouches for it. The rest of the call reads only this, never
// how the caller came in; a new way in settles the same value.
#pragma once

#include <string>

namespace flan {

// Who vouches for the caller's name.
enum class Voucher {
  kConsole,  // the sysop at the console: the sysop's own player, recorded nowhere
  kBbs,      // the BBS, whose drop file named the caller (vouchers.h: kVouchedByBbs)
  kPort,     // the door's own port, by the name's password (kVouchedByPort)
};

struct Caller {
  std::string name;  // the player, exactly (gamefiles/names.h): first name, one blank, last name
  Voucher vouched_by = Voucher::kConsole;
  bool colour = false;  // as the drop file says, or as the caller answered at name entry
};

}  // namespace flan
