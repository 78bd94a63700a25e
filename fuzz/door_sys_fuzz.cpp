// The DOOR.SYS reader: any bytes give the facts of a call, never an error;
// the port is a device path as written or an upper-case name without the
// colon, and a 7-bit caller always gets the plain screens; taking the
// handle of line 36 for the name changes nothing else.
#include <string_view>

#include "door/setup/drop_file.h"
#include "drop_file_facts.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const flan::DropFileFacts f = flan::ReadDropFile(flan::DropFileKind::kDoorSys, text);
  flan::fuzz::CheckFacts(f, true);
  FLAN_FUZZ_CHECK(f.Kind == flan::Handover::kNone);
  FLAN_FUZZ_CHECK(f.LocalSession == (f.PortName == "COM0"));
  if (!f.PortName.empty() && f.PortName[0] != '/') {
    for (char c : f.PortName) FLAN_FUZZ_CHECK(!(c >= 'a' && c <= 'z'));
  }
  if (f.EvenParity7Bits) FLAN_FUZZ_CHECK(f.GraphicsMode == "MONO");
  // The handle of line 36 in place of the real name changes the name alone.
  flan::MoreSettings handle;
  handle.DoorSysHandle = true;
  flan::DropFileFacts by_handle = flan::ReadDropFile(flan::DropFileKind::kDoorSys, text, handle);
  flan::fuzz::CheckFacts(by_handle, true);
  by_handle.FirstName = f.FirstName;
  by_handle.LastName = f.LastName;
  FLAN_FUZZ_CHECK(by_handle.PortName == f.PortName && by_handle.MinutesText == f.MinutesText &&
                  by_handle.GraphicsMode == f.GraphicsMode && by_handle.CallerRate == f.CallerRate);
  return 0;
}
