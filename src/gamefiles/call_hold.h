// One call per player at a time. While a player's call runs it holds its
// slot's "CALL<n>.LCK" (Files::TryHold): a second call of the same player on
// another line finds the hold taken and is turned away before it changes
// anything, so one player never plays the same day's pies on two lines at
// once. The hold is the slot's, never a file named by anything a caller
// types; the kernel lets go of it when the call's process ends, however it
// ends. The file holds the moment the call began, for flaninst --show.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "env/env.h"
#include "gamefiles/lock_files.h"
#include "gamefiles/slots.h"

namespace flan {

// A call's moment as holds and notes give it: mm-dd-yyyy hh:mm:ss.
std::string CallMomentText(const LocalTime& t);

// Takes the hold of `slot` (1..20) for this call, noting `since` (the call's
// start, as mm-dd-yyyy hh:mm:ss) in it; nullptr when another call of the
// slot's player holds it. A hold file that cannot be opened goes to the
// error trap with step 216.
std::unique_ptr<FileLock> HoldSlotForCall(Files& files, int slot, std::string_view since);

// For each slot whose hold a call has now, the moment that call began (its
// note); reading only, so that it may run while calls are on.
using CallsOnNow = std::array<std::optional<std::string>, kRosterSlots + 1>;
CallsOnNow FindCallsOnNow(Files& files);

}  // namespace flan
