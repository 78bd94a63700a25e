/*
 * Turns the game's number, the slot numbers and the removal marks into the text of players.id and
 * back, reading a missing file as all zeros.
 */
#include "gamefiles/roster_identity.h"

#include <optional>

#include "door/base/door_error.h"
#include "door/base/items.h"
#include "gamefiles/steps.h"

namespace flan {

std::string FormatRosterIdentity(const RosterIdentity& identity) {
  std::string out = WholeNumberText(identity.game) + "\r\n";
  for (int n = 1; n <= kRosterSlots; ++n) out += WholeNumberText(identity.slot[n]) + "\r\n";
  // With slots 3 and 7 marked this line is "3,7"; with none it is left out, and the parser's loop
  // then finds nothing to read.
  std::string removing;
  for (int n = 1; n <= kRosterSlots; ++n)
    if (identity.removing[n]) removing += (removing.empty() ? "" : ",") + std::to_string(n);
  if (!removing.empty()) out += removing + "\r\n";
  return out;
}

RosterIdentity ParseRosterIdentity(std::string_view text, int step) {
  ItemReader reader(text, step);
  RosterIdentity identity;
  identity.game = reader.ReadWhole();
  for (int n = 1; n <= kRosterSlots; ++n) identity.slot[n] = reader.ReadWhole();
  while (!reader.AtEnd()) {
    const double slot = reader.ReadWhole();
    if (!IsRosterSlot(static_cast<int>(slot))) Fail(kBadData, step);
    identity.removing[static_cast<int>(slot)] = true;
  }
  return identity;
}

RosterIdentity ReadRosterIdentity(Files& files) {
  std::optional<std::string> text =
      GuardFileErrors(kStepIdentityRead, false, [&] { return files.Read(kRosterIdentityFile); });
  // Two reads without a file compare equal, so LoadRoster need not take the lock for that.
  if (!text) return RosterIdentity{};
  return ParseRosterIdentity(*text, kStepIdentityParse);
}

// Wraps to 1, as 0 is what a missing file reads as: 0 gives 1, 7 gives 8.
double NextIdentityNumber(double value) { return value >= kLargestWholeNumber ? 1 : value + 1; }

}  // namespace flan
