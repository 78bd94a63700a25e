// Where the door drops what the caller types, and what a script waits for
// there: the arrival cartoon's end, and the remark's confirmation.
#pragma once

#include <string>

namespace flan::testing {

// The arrival cartoon's last write, row 21 shaded again (code page 437):
// keys typed before it are dropped; the throwing prompt waits from here.
inline const std::string kCartoonEnd = "\x1b[21H\x1b[5C" + std::string(21, '\xB0');

// The remark's confirmation, its last text: keys typed before it shows (the
// rest of what ended the remark) are dropped; the answer waits for it.
inline const std::string kConfirmationShown = "Press (Y) if you want to re-type message";

}  // namespace flan::testing
