// The colour file: any bytes give twelve pairs of small whole numbers or
// DoorError 62 / 13 at its step.
#include <string_view>

#include "door/base/door_error.h"
#include "fuzz_target.h"
#include "gamefiles/colour_scheme.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    flan::ColourScheme scheme = flan::ParseColourScheme(text);
    for (int k = 1; k <= 12; ++k) {
      FLAN_FUZZ_CHECK(scheme.pairs[k].fore >= -32767 && scheme.pairs[k].fore <= 32767);
      FLAN_FUZZ_CHECK(scheme.pairs[k].back >= -32767 && scheme.pairs[k].back <= 32767);
    }
  } catch (const flan::DoorError& e) {
    FLAN_FUZZ_CHECK(e.step == 241);
    FLAN_FUZZ_CHECK(e.number == flan::kReadPastEnd || e.number == flan::kBadData);
  }
  return 0;
}
