#include "gamefiles/roster_identity.h"

#include <optional>

#include "door/base/door_error.h"
#include "door/base/items.h"
#include "gamefiles/steps.h"

namespace flan {

std::string FormatRosterIdentity(const RosterIdentity& identity) {
  std::string out = WholeNumberText(identity.game) + "\r\n";
  for (int n = 1; n <= kRosterSlots; ++n) out += WholeNumberText(identity.slot[n]) + "\r\n";
  return out;
}

RosterIdentity ParseRosterIdentity(std::string_view text, int step) {
  ItemReader reader(text, step);
  RosterIdentity identity;
  identity.game = reader.ReadWhole();
  for (int n = 1; n <= kRosterSlots; ++n) identity.slot[n] = reader.ReadWhole();
  return identity;
}

RosterIdentity ReadRosterIdentity(Files& files) {
  std::optional<std::string> text =
      GuardFileErrors(kStepIdentityRead, false, [&] { return files.Read(kRosterIdentityFile); });
  if (!text) return RosterIdentity{};
  return ParseRosterIdentity(*text, kStepIdentityParse);
}

double NextIdentityNumber(double value) { return value >= kLargestWholeNumber ? 1 : value + 1; }

}  // namespace flan
