/*
 * Takes the hold of a slot when its player's call starts, and reads the notes of all slots to tell
 * which calls are on.
 */
#include "gamefiles/call_hold.h"

#include <cstdio>

#include "gamefiles/steps.h"

namespace flan {

std::string CallMomentText(const LocalTime& t) {
  char text[32];
  // Each remainder bounds its field, so that any values fit the 32 bytes: a year of 12026 comes
  // out as 2026.
  std::snprintf(text, sizeof text, "%02d-%02d-%04d %02d:%02d:%02d", t.month % 100, t.day % 100, t.year % 10000,
                t.hour % 100, t.minute % 100, t.second % 100);
  return text;
}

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
