#include "gamefiles/roster_identity.h"

#include <cmath>
#include <optional>

#include "door/base/door_error.h"
#include "door/base/items.h"
#include "gamefiles/steps.h"

namespace flan {

namespace {

constexpr int kSlots = 20;

double ReadWhole(ItemReader& reader, int step) {
  const double value = reader.ReadNumber();
  if (value != std::floor(value) || std::fabs(value) > 2147483647.0) Fail(kBadData, step);
  return value;
}

std::string Integer(double value) { return std::to_string(static_cast<long long>(value)); }

// The next number after `value`, wrapping before it leaves what the file
// holds.
double Next(double value) { return value >= 2147483647.0 ? 1 : value + 1; }

RosterIdentity Store(Files& files, const RosterIdentity& identity) {
  GuardFileErrors(kStepIdentityWrite, true, [&] {
    files.RemoveTemporaries(kRosterIdentityFile);
    files.Replace(kRosterIdentityFile, FormatRosterIdentity(identity));
  });
  return identity;
}

}  // namespace

std::string FormatRosterIdentity(const RosterIdentity& identity) {
  std::string out = Integer(identity.game) + "\r\n";
  for (int n = 1; n <= kSlots; ++n) out += Integer(identity.slot[n]) + "\r\n";
  return out;
}

RosterIdentity ParseRosterIdentity(std::string_view text, int step) {
  ItemReader reader(text, step);
  RosterIdentity identity;
  identity.game = ReadWhole(reader, step);
  for (int n = 1; n <= kSlots; ++n) identity.slot[n] = ReadWhole(reader, step);
  return identity;
}

RosterIdentity ReadRosterIdentity(Files& files) {
  std::optional<std::string> text =
      GuardFileErrors(kStepIdentityRead, false, [&] { return files.Read(kRosterIdentityFile); });
  if (!text) return RosterIdentity{};
  return ParseRosterIdentity(*text, kStepIdentityParse);
}

RosterIdentity StartNewGameIdentity(Files& files) {
  RosterIdentity identity = ReadRosterIdentity(files);
  identity.game = Next(identity.game);
  return Store(files, identity);
}

RosterIdentity FreeSlotIdentity(Files& files, int slot) {
  RosterIdentity identity = ReadRosterIdentity(files);
  if (slot < 1 || slot > kSlots) Fail(kCannotContinue, kStepRosterSlot);
  identity.slot[slot] = Next(identity.slot[slot]);
  return Store(files, identity);
}

}  // namespace flan
