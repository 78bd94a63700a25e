/*
 * Turns a client's opening bytes, run by run, into a board's secret, tag, caller's name and
 * terminal, or into one fault. Feed gathers the current field in field_bytes_, EndField files it
 * when its NUL comes and judges the user name at the fourth, and Refuse drops whatever was
 * gathered. fault_ steers all of it: bytes are taken while it is kUnfinished, and any other value
 * ends the reading for good.
 */
#include "codecs/rlogin.h"

#include <algorithm>
#include <utility>

namespace flan {

using namespace rlogin;

namespace {
bool IsAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Where char is signed, a byte of 128 or more is negative. Without the cast it would count as
// below 32, and a name with such letters would be refused.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }

// The fields after the empty one, as RloginHandshake counts them.
constexpr int kSecret = 1, kUser = 2, kTerminal = 3;
}  // namespace

std::string_view RloginFaultText(RloginFault fault) {
  switch (fault) {
    case RloginFault::kNone: return "the handshake is complete";
    case RloginFault::kUnfinished: return "the handshake did not end: a field's NUL never came";
    case RloginFault::kFirstFieldNotEmpty: return "the handshake does not begin with an empty field";
    case RloginFault::kSecretTooLong: return "the board's secret is longer than 256 bytes";
    case RloginFault::kUserTooLong: return "the user name is longer than 256 bytes";
    case RloginFault::kTerminalTooLong: return "the terminal type is longer than 256 bytes";
    case RloginFault::kNoTag: return "the user name does not begin with the board's [TAG]";
    case RloginFault::kBadTag: return "the board's tag is not 2 to 8 letters or digits";
    case RloginFault::kEmptyName: return "the caller's name is empty";
    case RloginFault::kControlInName: return "the caller's name holds control characters";
  }
  return "the handshake is malformed";
}

bool IsBoardTag(std::string_view tag) {
  return tag.size() >= kShortestTag && tag.size() <= kLongestTag && std::all_of(tag.begin(), tag.end(), IsAsciiAlnum);
}

std::string BoardTagCapitals(std::string_view tag) {
  std::string out(tag);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

void RloginHandshake::Feed(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size() && !Ended(); ++i) {
    const char c = bytes[i];
    if (c == '\0') {
      EndField();
      // Only the fourth NUL can make Complete true, and the loop then stops, so the rest of the
      // run has to be saved here. If that NUL is the run's last byte, input_ is empty.
      if (Complete()) input_.assign(bytes.substr(i + 1));
    } else if (field_ == 0) {
      Refuse(RloginFault::kFirstFieldNotEmpty);
    } else if (field_bytes_.size() == kLongestField) {
      // The NUL is tested for first, so a field of exactly 256 bytes can still end; only another
      // byte after those 256 lands here.
      Refuse(field_ == kSecret ? RloginFault::kSecretTooLong
             : field_ == kUser ? RloginFault::kUserTooLong
                               : RloginFault::kTerminalTooLong);
    } else {
      field_bytes_ += c;
    }
  }
}

void RloginHandshake::EndField() {
  // Feed refuses any byte in field 0, so there is nothing of it to file, and fields 1 to 3 go to
  // read_[0] to read_[2]. The clear that follows is needed because a moved-from string has no
  // settled contents.
  if (field_ > 0) read_[field_ - 1] = std::move(field_bytes_);
  field_bytes_.clear();
  if (++field_ < 4) return;
  // The server-user-name is judged whole: "[TAG]" first, the caller's name
  // after it.
  const std::string_view user = read_[kUser - 1];
  const size_t close = user.find(']');
  if (user.empty() || user[0] != '[' || close == std::string_view::npos) return Refuse(RloginFault::kNoTag);
  // In "[CRUMB]Jane Doe" close is 6, so the tag is the 5 characters from 1 and the name starts at
  // 7. The "[" found at 0 means close is at least 1, so close - 1 cannot wrap; "[]Jane" gives an
  // empty tag, which IsBoardTag refuses.
  const std::string_view tag = user.substr(1, close - 1);
  const std::string_view name = user.substr(close + 1);
  if (!IsBoardTag(tag)) return Refuse(RloginFault::kBadTag);
  if (name.find_first_not_of(' ') == std::string_view::npos) return Refuse(RloginFault::kEmptyName);
  if (std::any_of(name.begin(), name.end(), IsControl)) return Refuse(RloginFault::kControlInName);
  tag_ = BoardTagCapitals(tag);
  name_ = std::string(name);
  secret_ = std::move(read_[kSecret - 1]);
  terminal_ = std::move(read_[kTerminal - 1]);
  // user, tag and name are views into this string, so it may be cleared only after tag_ and name_
  // have their own copies.
  read_[kUser - 1].clear();
  fault_ = RloginFault::kNone;
}

void RloginHandshake::Refuse(RloginFault fault) {
  fault_ = fault;
  // Clearing alone would keep each string's capacity, so a shrink is asked for as well. tag_,
  // name_, secret_ and terminal_ need no clearing, as EndField fills them only after its last
  // check.
  for (std::string* kept : {&field_bytes_, &read_[0], &read_[1], &read_[2]}) {
    kept->clear();
    kept->shrink_to_fit();
  }
}

}  // namespace flan
