// flan.cfg: any bytes give the sysop's settings or DoorError 62 at step 101
// (fewer than nine lines) or 62 / 13 at step 102 (items 10 to 12); the
// settings read are lines of the text, never holding a LF (a CR inside a
// line is the line's), and the port rate an item 12 names is a number or
// none.
#include <string_view>

#include "door/setup/config.h"
#include "door/base/door_error.h"
#include "door/base/steps.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  flan::DoorConfig config;
  try {
    config = flan::ParseDoorConfig(text);
  } catch (const flan::DoorError& e) {
    FLAN_FUZZ_CHECK(e.step == flan::kStepConfigLines || e.step == flan::kStepConfigItems);
    FLAN_FUZZ_CHECK(e.number == flan::kReadPastEnd || (e.number == flan::kBadData && e.step == flan::kStepConfigItems));
    return 0;
  }
  for (const std::string* line : {&config.BbsName, &config.DropFileDir, &config.BulletinOption, &config.BulletinDir,
                                  &config.BulletinFile, &config.LocalName}) {
    FLAN_FUZZ_CHECK(line->find('\n') == std::string::npos);
    FLAN_FUZZ_CHECK(line->empty() || text.find(*line) != std::string_view::npos);
  }
  FLAN_FUZZ_CHECK(config.BbsName.size() <= size);
  if (std::optional<long> rate = flan::PortRateOf(config.PortRate)) FLAN_FUZZ_CHECK(*rate >= 0);
  return 0;
}
