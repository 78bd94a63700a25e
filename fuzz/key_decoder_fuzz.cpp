// The key decoder on the caller's line, where any bytes may come. The first
// byte picks the character set and where the rest is split; then: the rest
// fed in two pieces gives the keys of one piece; every key is one byte or
// byte 0 and a scan code; no more keys come than bytes; DEL never comes
// through; once the gap has passed nothing stays pending. A cursor report
// found in the bytes is a whole one.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_target.h"
#include "codecs/key_decoder.h"

namespace {
using flan::KeyDecoder;

constexpr double kAt = 10.0;
constexpr double kAfterTheGap = kAt + 1.0;

// Every key of `bytes` fed in pieces split at `split`, all at one moment,
// then what the gap lets out.
std::vector<std::string> Keys(bool utf8, std::string_view bytes, size_t split) {
  KeyDecoder decoder(utf8, 0.15);
  std::vector<std::string> keys;
  auto drain = [&](double now) {
    for (std::string key = decoder.Next(now); !key.empty(); key = decoder.Next(now)) keys.push_back(key);
  };
  decoder.Feed(bytes.substr(0, split), kAt);
  drain(kAt);
  decoder.Feed(bytes.substr(split), kAt);
  drain(kAt);
  drain(kAfterTheGap);
  FLAN_FUZZ_CHECK(!decoder.Wait(kAfterTheGap).has_value());
  return keys;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool utf8 = data[0] & 1;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t split = bytes.empty() ? 0 : (data[0] >> 1) % (bytes.size() + 1);

  const std::vector<std::string> whole = Keys(utf8, bytes, bytes.size());
  FLAN_FUZZ_CHECK(Keys(utf8, bytes, split) == whole);
  FLAN_FUZZ_CHECK(whole.size() <= bytes.size());
  for (const std::string& key : whole) {
    FLAN_FUZZ_CHECK(key.size() == 1 || (key.size() == 2 && key[0] == '\0'));
    FLAN_FUZZ_CHECK(key != "\x7f");
  }

  if (std::optional<flan::CursorReport> report = flan::FindCursorReport(bytes)) {
    FLAN_FUZZ_CHECK(report->at + report->length <= bytes.size());
    const std::string_view found = bytes.substr(report->at, report->length);
    FLAN_FUZZ_CHECK(found.substr(0, 2) == "\x1b[" && found.back() == 'R');
    FLAN_FUZZ_CHECK(report->row >= 0 && report->row < 10000 && report->column >= 0 && report->column < 10000);
  }
  return 0;
}
