// The server's side of the rlogin handshake, as a pure codec: the bytes a
// board's rlogin client sends first in, the board's secret, the caller's tag
// and name and the terminal out. The client sends four fields, each ended by
// a NUL: an empty one, the client-user-name, the server-user-name and the
// terminal-type/speed. Boards that reach a door server fill them with their
// secret, "[TAG]" and the caller's name on the board ("[CRUMB]Jane Doe"),
// and their terminal ("ansi-bbs/38400", or "xtrn=CODE" naming the door they
// want). The handshake carries across reads, so a field split between two
// reads is still taken whole; nothing touches a descriptor and nothing
// waits: how long the client may take is its caller's to watch.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace flan {

namespace rlogin {
// The longest field taken: longer ones are refused at their 257th byte, so
// that a client that never sends a NUL holds no more than this.
constexpr size_t kLongestField = 256;
// What the server sends when the handshake is complete: one NUL.
constexpr std::string_view kAccepted{"\0", 1};
// A board's tag: 2 to 8 letters or digits.
constexpr size_t kShortestTag = 2, kLongestTag = 8;
}  // namespace rlogin

// Why a handshake is not (or not yet) complete, each in words of its own
// (RloginFaultText).
enum class RloginFault {
  kNone,               // complete
  kUnfinished,         // still being read: at a deadline or a hang-up, a NUL never came
  kFirstFieldNotEmpty,
  kSecretTooLong,
  kUserTooLong,
  kTerminalTooLong,
  kNoTag,              // the server-user-name does not begin with "[" and a "]" after it
  kBadTag,             // between the brackets, not 2 to 8 letters or digits
  kEmptyName,          // nothing after the tag, or only blanks
  kControlInName,      // a byte below 32 or 127 in the name
};

// The fault in plain words for the board's sysop and the log, without a
// full stop: "the caller's name is empty".
std::string_view RloginFaultText(RloginFault fault);

// Whether `tag` is a board's tag: 2 to 8 ASCII letters or digits. Tags are
// one whatever their case: the handshake gives them in capitals.
bool IsBoardTag(std::string_view tag);
// `tag` with its letters in capitals.
std::string BoardTagCapitals(std::string_view tag);

class RloginHandshake {
 public:
  // Takes the bytes the client sent, in the runs they came in. Once the
  // handshake is complete, the bytes of the run after the fourth NUL are
  // kept as the start of the caller's input (Input); once it has ended,
  // complete or not, later runs are not taken. Memory stays within
  // kLongestField for each field, whatever arrives.
  void Feed(std::string_view bytes);

  // Whether the four fields came and every one is sound.
  bool Complete() const { return fault_ == RloginFault::kNone; }
  // Whether it has ended: complete, or refused with a fault.
  bool Ended() const { return fault_ != RloginFault::kUnfinished; }
  // kNone when complete, kUnfinished while it is still read, else why it
  // was refused. A refused handshake keeps none of its fields.
  RloginFault fault() const { return fault_; }

  // The fields of a complete handshake (empty until then). The name is as
  // the board sent it, blanks included; the tag in capitals; the terminal
  // as sent, "xtrn=CODE" included.
  const std::string& secret() const { return secret_; }
  const std::string& tag() const { return tag_; }
  const std::string& name() const { return name_; }
  const std::string& terminal() const { return terminal_; }
  // The bytes that came after the fourth NUL in the same run: the caller's
  // first keys, theirs to read as the call's input.
  const std::string& input() const { return input_; }

 private:
  void EndField();
  void Refuse(RloginFault fault);

  RloginFault fault_ = RloginFault::kUnfinished;
  int field_ = 0;  // 0 to 3: the field being read
  std::string field_bytes_;
  std::string read_[3];  // the fields after the empty one, kept until the handshake is judged
  std::string secret_, tag_, name_, terminal_, input_;
};

}  // namespace flan
