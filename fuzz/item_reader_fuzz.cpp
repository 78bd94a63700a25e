// The comma-separated item reader: any bytes, read as any mix of text and
// number items, end in items or in DoorError 62 / 13, never past the text.
#include <string_view>

#include "door/base/door_error.h"
#include "door/base/items.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses which items are read as numbers.
  const unsigned pattern = data[0];
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  flan::ItemReader reader(text, 299);
  size_t last = 0;
  for (int i = 0; i < 100000; ++i) {
    try {
      if (reader.AtEnd()) break;
      if (pattern & (1u << (i % 8))) {
        reader.ReadNumber();
      } else {
        reader.ReadText();
      }
    } catch (const flan::DoorError& e) {
      FLAN_FUZZ_CHECK(e.step == 299);
      FLAN_FUZZ_CHECK(e.number == flan::kReadPastEnd || e.number == flan::kBadData);
      if (e.number == flan::kReadPastEnd) break;
      return 0;
    }
    // Every item read moves on, and never beyond the text.
    FLAN_FUZZ_CHECK(reader.Position() > last || reader.Position() == text.size());
    FLAN_FUZZ_CHECK(reader.Position() <= text.size());
    last = reader.Position();
  }
  return 0;
}
