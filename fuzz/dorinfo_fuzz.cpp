// The DORINFOn.DEF reader: any bytes give the facts of a call (never an
// error), from the first 13 lines only; the caller's rate is one of the
// four the door knows or empty, and line 4 "COM0" alone makes a local call.
#include <algorithm>
#include <string>
#include <string_view>

#include "door/setup/drop_file.h"
#include "drop_file_facts.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const flan::DropFileFacts f = flan::ReadDropFile(flan::DropFileKind::kDorinfo, text);
  flan::fuzz::CheckFacts(f, false);
  FLAN_FUZZ_CHECK(f.Kind == flan::Handover::kNone);
  FLAN_FUZZ_CHECK(f.CallerRate == 0 || f.CallerRate == 2400 || f.CallerRate == 300 || f.CallerRate == 1200 ||
                  f.CallerRate == 9600);
  FLAN_FUZZ_CHECK(f.LocalSession == (f.PortName == "COM0"));
  // Lines after the 13th change nothing.
  const flan::DropFileFacts more = flan::ReadDropFile(flan::DropFileKind::kDorinfo, std::string(text) + "\r\nX\r\nY\r\n");
  if (std::count(text.begin(), text.end(), '\n') >= 13) {
    FLAN_FUZZ_CHECK(more.FirstName == f.FirstName && more.LastName == f.LastName &&
                    more.MinutesText == f.MinutesText && more.GraphicsMode == f.GraphicsMode);
  }
  return 0;
}
