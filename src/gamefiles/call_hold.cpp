#include "gamefiles/call_hold.h"

#include "gamefiles/steps.h"

namespace flan {

std::unique_ptr<FileLock> HoldSlotForCall(Files& files, int slot, std::string_view since) {
  if (!IsRosterSlot(slot)) Fail(kCannotContinue, kStepRosterSlot);
  return GuardFileErrors(kHoldOfCall.step, true, [&] { return files.TryHold(CallHoldName(slot), since); });
}

CallsOnNow FindCallsOnNow(Files& files) {
  CallsOnNow calls;
  for (int slot = 1; slot <= kRosterSlots; ++slot) {
    try {
      calls[slot] = files.HeldNote(CallHoldName(slot));
    } catch (const FileError&) {
      // A hold file this user cannot look at tells nothing either way.
    }
  }
  return calls;
}

}  // namespace flan
