// The DOOR32.SYS reader: any bytes give the facts of a call or DoorError 13
// at step 120 (a connection type other than 0, 1 or 2) or 121 (a handle
// that is no number); a local call hands nothing over, a serial or socket
// call a handle that is a whole number, and a telnet call with the handle
// -1 nothing either: its caller is on the standard streams.
#include <string_view>

#include "door/base/door_error.h"
#include "door/setup/drop_file.h"
#include "door/base/steps.h"
#include "drop_file_facts.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  flan::DropFileFacts f;
  try {
    f = flan::ReadDropFile(flan::DropFileKind::kDoor32, text);
  } catch (const flan::DoorError& e) {
    FLAN_FUZZ_CHECK(e.number == flan::kBadData);
    FLAN_FUZZ_CHECK(e.step == flan::kStepConnectionType || e.step == flan::kStepHandleNumber);
    return 0;
  }
  flan::fuzz::CheckFacts(f, true);
  FLAN_FUZZ_CHECK(!f.LocalSession || f.Kind == flan::Handover::kNone);
  if (f.Kind == flan::Handover::kNone && !f.LocalSession) FLAN_FUZZ_CHECK(f.PortName.empty() && f.Handle == -1);
  return 0;
}
