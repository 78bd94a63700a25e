// The key decoder on the caller's line, where any bytes may come. The first
// byte picks the character set and where the rest is split; then: the rest
// fed in two pieces gives the events of one piece; no more events come than
// bytes; DEL never comes through; once the gap has passed nothing stays
// pending. A cursor report holds numbers of at most four digits, and
// ESC "[" row ";" column "R" in the bytes gives one. Its well-formed UTF-8
// alone gives the same keys on a UTF-8 and on a code page 437 terminal.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz_target.h"
#include "codecs/key_decoder.h"

namespace {
using flan::KeyDecoder;

constexpr double kAt = 10.0;
constexpr double kAfterTheGap = kAt + 1.0;

// Every event of `bytes` fed in pieces split at `split`, all at one
// moment, then what the gap lets out.
std::vector<flan::TerminalEvent> Events(bool utf8, std::string_view bytes, size_t split) {
  KeyDecoder decoder(utf8, 0.15);
  std::vector<flan::TerminalEvent> events;
  auto drain = [&](double now) {
    while (std::optional<flan::TerminalEvent> event = decoder.Next(now)) events.push_back(*event);
  };
  decoder.Feed(bytes.substr(0, split), kAt);
  drain(kAt);
  decoder.Feed(bytes.substr(split), kAt);
  drain(kAt);
  drain(kAfterTheGap);
  FLAN_FUZZ_CHECK(!decoder.Wait(kAfterTheGap).has_value());
  return events;
}

// Whether `bytes` hold ESC "[" row ";" column "R" with numbers of one to
// four digits.
bool HoldsReport(std::string_view bytes) {
  for (size_t at = bytes.find("\x1b["); at != std::string_view::npos; at = bytes.find("\x1b[", at + 1)) {
    size_t i = at + 2, digits = 0;
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9') ++i, ++digits;
    if (digits == 0 || digits > 4 || i >= bytes.size() || bytes[i] != ';') continue;
    size_t j = i + 1;
    digits = 0;
    while (j < bytes.size() && bytes[j] >= '0' && bytes[j] <= '9') ++j, ++digits;
    if (digits > 0 && digits <= 4 && j < bytes.size() && bytes[j] == 'R') return true;
  }
  return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool utf8 = data[0] & 1;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t split = bytes.empty() ? 0 : (data[0] >> 1) % (bytes.size() + 1);

  const std::vector<flan::TerminalEvent> whole = Events(utf8, bytes, bytes.size());
  FLAN_FUZZ_CHECK(Events(utf8, bytes, split) == whole);
  FLAN_FUZZ_CHECK(whole.size() <= bytes.size());
  bool reported = false;
  for (const flan::TerminalEvent& event : whole) {
    if (const flan::Key* key = std::get_if<flan::Key>(&event)) {
      FLAN_FUZZ_CHECK(*key != flan::Key('\x7f'));
      continue;
    }
    const flan::CursorReport& report = std::get<flan::CursorReport>(event);
    FLAN_FUZZ_CHECK(report.row >= 0 && report.row < 10000 && report.column >= 0 && report.column < 10000);
    reported = true;
  }
  FLAN_FUZZ_CHECK(!reported || HoldsReport(bytes));

  // Well-formed UTF-8 means the same keys whatever the terminal's set: the
  // rest read as code points and written back as UTF-8 (each ill-formed
  // byte left out) decodes alike on both.
  std::string utf8_only;
  for (size_t at = 0; at < bytes.size();) {
    const unsigned char lead = static_cast<unsigned char>(bytes[at]);
    const size_t need = lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    bool ok = need != 0 && at + need <= bytes.size();
    for (size_t k = 1; ok && k < need; ++k) {
      const unsigned char b = static_cast<unsigned char>(bytes[at + k]);
      const unsigned char low = k > 1 ? 0x80 : lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
      const unsigned char high = k > 1 ? 0xBF : lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
      ok = b >= low && b <= high;
    }
    if (!ok) {
      ++at;
      continue;
    }
    // ESC and what follows it may join into a sequence differently once
    // bytes are left out: only text without ESC is compared.
    if (lead != 0x1b) utf8_only.append(bytes.substr(at, need));
    at += need;
  }
  FLAN_FUZZ_CHECK(Events(true, utf8_only, split % (utf8_only.size() + 1)) ==
                  Events(false, utf8_only, split % (utf8_only.size() + 1)));
  return 0;
}
