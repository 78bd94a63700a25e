// The hall of fame: any bytes give ten padded entries or DoorError 62 at
// its step; every composed hero screen fits the bulletin's 1680 bytes.
#include <string_view>

#include "door/base/door_error.h"
#include "fuzz_target.h"
#include "gamefiles/hall_of_fame.h"
#include "screens/hero_screen.h"
#include "gamefiles/hero_bulletin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  flan::HallOfFame fame;
  try {
    fame = flan::ParseHallOfFame(text);
  } catch (const flan::DoorError& e) {
    FLAN_FUZZ_CHECK(e.step == 231 && e.number == flan::kReadPastEnd);
    return 0;
  }
  for (int k = 1; k <= flan::kFameEntries; ++k) {
    FLAN_FUZZ_CHECK(fame[k].FameName.size() >= 24);
    FLAN_FUZZ_CHECK(fame[k].FameDate.size() >= 1);
  }
  flan::HeroScreenLines lines = flan::ComposeHeroScreen(fame, "Leader", " 135", "06-15-2026");
  FLAN_FUZZ_CHECK(flan::BulletinBytes(lines).size() == flan::kBulletinBytes);
  return 0;
}
