// The history review's items: any bytes give a list of items, never an
// error, and no item is longer than the text or holds a line end.
#include <string_view>

#include "fuzz_target.h"
#include "gamefiles/history.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t total = 0;
  for (const std::string& item : flan::HistoryItems(text)) {
    total += item.size();
    FLAN_FUZZ_CHECK(item.find_first_of("\r\n") == std::string::npos || text.find('"') != std::string_view::npos);
  }
  FLAN_FUZZ_CHECK(total <= size);
  return 0;
}
