// The rlogin handshake of a board's call. The first byte picks where the
// rest is split; then: the rest in two runs (or one byte a run) ends as it
// does in one, with the same fields, and the same bytes left for the
// caller's line; a complete handshake is the rest's first four NULs and the
// fields between them, each sound, and keeps exactly the bytes after them;
// a refused one keeps nothing; one still read has seen fewer than four
// NULs and no field too long.
#include <string>
#include <string_view>

#include "fuzz_target.h"
#include "codecs/rlogin.h"

namespace {
using flan::RloginHandshake;

struct Ending {
  flan::RloginFault fault;
  std::string secret, tag, name, terminal, keys;
  bool operator==(const Ending&) const = default;
};

// Feeds the runs ending at `cuts` as a caller does: only until it ends.
Ending Feed(std::string_view bytes, size_t cut, bool bytewise) {
  RloginHandshake handshake;
  std::string untaken;
  auto run = [&](std::string_view part) {
    if (handshake.Ended()) {
      untaken += part;
    } else {
      handshake.Feed(part);
    }
  };
  if (bytewise) {
    for (size_t i = 0; i < bytes.size(); ++i) run(bytes.substr(i, 1));
  } else {
    run(bytes.substr(0, cut));
    run(bytes.substr(cut));
  }
  FLAN_FUZZ_CHECK(handshake.secret().size() <= flan::rlogin::kLongestField);
  FLAN_FUZZ_CHECK(handshake.tag().size() + handshake.name().size() + 2 <= flan::rlogin::kLongestField);
  FLAN_FUZZ_CHECK(handshake.terminal().size() <= flan::rlogin::kLongestField);
  if (!handshake.Complete()) {
    FLAN_FUZZ_CHECK(handshake.secret().empty() && handshake.tag().empty() && handshake.name().empty() &&
                    handshake.terminal().empty() && handshake.input().empty());
    untaken.clear();
  }
  return {handshake.fault(), handshake.secret(), handshake.tag(), handshake.name(), handshake.terminal(),
          handshake.input() + untaken};
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t cut = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);

  const Ending whole = Feed(bytes, bytes.size(), false);
  FLAN_FUZZ_CHECK(Feed(bytes, cut, false) == whole);
  if (bytes.size() <= 2048) FLAN_FUZZ_CHECK(Feed(bytes, 0, true) == whole);

  // Where the four fields end, as far as they came.
  size_t ends[4], found = 0;
  for (size_t at = 0; found < 4 && (at = bytes.find('\0', found ? ends[found - 1] + 1 : 0)) != bytes.npos; ++found)
    ends[found] = at;
  if (whole.fault == flan::RloginFault::kNone) {
    FLAN_FUZZ_CHECK(found == 4 && ends[0] == 0);
    FLAN_FUZZ_CHECK(bytes.substr(1, ends[1] - 1) == whole.secret);
    const std::string_view user = bytes.substr(ends[1] + 1, ends[2] - ends[1] - 1);
    FLAN_FUZZ_CHECK(user.size() == whole.tag.size() + 2 + whole.name.size() && user[0] == '[');
    FLAN_FUZZ_CHECK(flan::IsBoardTag(user.substr(1, whole.tag.size())));
    FLAN_FUZZ_CHECK(flan::BoardTagCapitals(user.substr(1, whole.tag.size())) == whole.tag);
    FLAN_FUZZ_CHECK(user.substr(whole.tag.size() + 2) == whole.name);
    for (char c : whole.name) FLAN_FUZZ_CHECK(static_cast<unsigned char>(c) >= 32 && c != 127);
    FLAN_FUZZ_CHECK(whole.name.find_first_not_of(' ') != std::string::npos);
    FLAN_FUZZ_CHECK(bytes.substr(ends[2] + 1, ends[3] - ends[2] - 1) == whole.terminal);
    FLAN_FUZZ_CHECK(bytes.substr(ends[3] + 1) == whole.keys);
  } else if (whole.fault == flan::RloginFault::kUnfinished) {
    FLAN_FUZZ_CHECK(found < 4 && (found == 0 || ends[0] == 0));
    size_t from = 0;
    for (size_t f = 0; f < found; from = ends[f++] + 1) FLAN_FUZZ_CHECK(ends[f] - from <= flan::rlogin::kLongestField);
    FLAN_FUZZ_CHECK(bytes.size() - from <= flan::rlogin::kLongestField);
  }
  return 0;
}
