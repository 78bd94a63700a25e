// The telnet codec. The first byte picks the role and where the rest is
// split; then: the rest decoded in two reads (or one byte at a time) gives
// the keys and answers of one read of it; no read yields more keys or
// answer bytes than it brought; and the rest, escaped as the door sends it,
// decodes to itself, CR LF and CR NUL coming back as CR; and escaped inside
// a subnegotiation (closed by IAC SE, or left open until a command) it
// gives no key at all.
#include <string>
#include <string_view>

#include "fuzz_target.h"
#include "codecs/telnet.h"

namespace {
using flan::TelnetCodec;

struct Decoded {
  std::string keys, answers;
};

Decoded InReads(TelnetCodec::Role role, std::string_view bytes, size_t split, bool bytewise) {
  TelnetCodec codec(role);
  Decoded out;
  auto feed = [&](std::string_view part) {
    const size_t keys = out.keys.size(), answers = out.answers.size();
    codec.Decode(part, out.keys, out.answers);
    FLAN_FUZZ_CHECK(out.keys.size() - keys <= part.size());
    FLAN_FUZZ_CHECK(out.answers.size() - answers <= part.size() + 2);
  };
  if (bytewise) {
    for (size_t i = 0; i < bytes.size(); ++i) feed(bytes.substr(i, 1));
  } else {
    feed(bytes.substr(0, split));
    feed(bytes.substr(split));
  }
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const TelnetCodec::Role role = data[0] & 1 ? TelnetCodec::Role::kServer : TelnetCodec::Role::kAfterBbs;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t split = bytes.empty() ? 0 : (data[0] >> 1) % (bytes.size() + 1);

  const Decoded whole = InReads(role, bytes, bytes.size(), false);
  const Decoded two = InReads(role, bytes, split, false);
  FLAN_FUZZ_CHECK(two.keys == whole.keys && two.answers == whole.answers);
  if (bytes.size() <= 512) {
    const Decoded each = InReads(role, bytes, 0, true);
    FLAN_FUZZ_CHECK(each.keys == whole.keys && each.answers == whole.answers);
  }
  // A refusal answers a request of three bytes with three.
  FLAN_FUZZ_CHECK(whole.answers.size() <= bytes.size());
  if (role == TelnetCodec::Role::kAfterBbs) FLAN_FUZZ_CHECK(whole.answers.empty());

  std::string want;
  bool after_cr = false;
  for (char c : bytes) {
    if (after_cr && (c == '\n' || c == '\0')) {
      after_cr = false;
      continue;
    }
    want += c;
    after_cr = c == '\r';
  }
  const Decoded back = InReads(role, TelnetCodec::Escape(bytes), 0, false);
  FLAN_FUZZ_CHECK(back.keys == want);
  FLAN_FUZZ_CHECK(back.answers.empty());

  // Inside a subnegotiation, however long, nothing is typing: the rest,
  // escaped, between IAC SB and IAC SE gives no key and no answer, and the
  // key after it comes; left open, a command ends it just the same.
  const std::string sb = {static_cast<char>(flan::telnet::kIac), static_cast<char>(flan::telnet::kSb), 24};
  const std::string se = {static_cast<char>(flan::telnet::kIac), static_cast<char>(flan::telnet::kSe)};
  const std::string nop = {static_cast<char>(flan::telnet::kIac), static_cast<char>(241)};
  for (const std::string& end : {se, nop}) {
    const Decoded inside = InReads(role, sb + TelnetCodec::Escape(bytes) + end + "k", split, false);
    FLAN_FUZZ_CHECK(inside.keys == "k");
    FLAN_FUZZ_CHECK(inside.answers.empty());
  }
  return 0;
}
