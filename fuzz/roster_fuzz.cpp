// The roster parser: any bytes give twenty rows or DoorError 62 / 13 at the
// given step; rows it accepts are written and read back unchanged, a load
// of them never names a slot outside the roster, and a merging save of a
// call's changes (as big as the numbers the rows hold) into them writes a
// roster that loads again.
#include <string_view>

#include "door/base/door_error.h"
#include "fuzz_target.h"
#include "gamefiles/roster.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  flan::RosterRows rows;
  try {
    rows = flan::ParseRoster(text, 202);
  } catch (const flan::DoorError& e) {
    FLAN_FUZZ_CHECK(e.step == 202);
    FLAN_FUZZ_CHECK(e.number == flan::kReadPastEnd || e.number == flan::kBadData);
    return 0;
  }
  std::string written = flan::FormatRoster(rows);
  flan::RosterRows again = flan::ParseRoster(written, 0);
  FLAN_FUZZ_CHECK(flan::FormatRoster(again) == written);
  for (int n = 1; n <= flan::kRosterSlots; ++n) {
    FLAN_FUZZ_CHECK(again[n].PlayerPoints == rows[n].PlayerPoints);
    FLAN_FUZZ_CHECK(again[n].TrapTarget >= 0 && again[n].TrapTarget <= flan::kRosterSlots);
  }
  flan::PlayerRoster roster;
  const flan::LoadResult call = flan::ApplyLoadedRoster(rows, 15, rows[1].PlayerName, roster);
  FLAN_FUZZ_CHECK(call.caller_slot >= 1 && call.caller_slot <= flan::kRosterSlots);
  FLAN_FUZZ_CHECK(call.free_slot >= 0 && call.free_slot <= flan::kRosterSlots);
  FLAN_FUZZ_CHECK(call.active_players >= 0 && call.active_players <= flan::kRosterSlots);

  // Another line's call loaded these rows and changed points, adjustments
  // and its own pies by what other rows hold; this file is what it saves into.
  flan::PlayerRoster changed;
  const flan::LoadResult saver = flan::ApplyLoadedRoster(again, 15, rows[2].PlayerName, changed);
  for (int n = 1; n <= flan::kRosterSlots; ++n) {
    changed.rows[n].PlayerPoints += rows[n % flan::kRosterSlots + 1].PlayerPoints;
    changed.rows[n].PieAdjustment -= rows[n % flan::kRosterSlots + 1].PieAdjustment;
  }
  flan::MergeRoster(rows, changed, saver.caller_slot, rows[3].PiesLeft + rows[4].PiesLeft);
  try {
    flan::ParseRoster(flan::FormatRoster(changed.rows), 0);
  } catch (const flan::DoorError&) {
    FLAN_FUZZ_CHECK(false);
  }
  return 0;
}
