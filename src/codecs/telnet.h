// Telnet on the caller's socket, as a pure codec: bytes from the client in,
// the caller's keys and the door's answers out; the game's bytes in, bytes
// for the client out. The state carries across reads, so a command split
// between two reads is still taken whole. The socket line (posix_line)
// feeds it; nothing here touches a descriptor.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace flan {

namespace telnet {
constexpr unsigned char kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250, kSe = 240;
constexpr unsigned char kBinary = 0, kEcho = 1, kSuppressGoAhead = 3;
}  // namespace telnet

class TelnetCodec {
 public:
  enum class Role {
    // No BBS stands between the door and the client: the door negotiates
    // character mode and answers the client's requests.
    kServer,
    // The BBS negotiated with the client before handing the socket over:
    // the door takes the client's commands out and answers none of them, so
    // that nothing the BBS agreed is asked again.
    kAfterBbs,
  };
  explicit TelnetCodec(Role role);

  // What the door sends first: as server, WILL ECHO, WILL SUPPRESS-GO-AHEAD
  // and binary both ways (WILL and DO BINARY); after a BBS, nothing.
  std::string Opening() const;

  // Takes bytes from the client: appends the caller's keys to `keys` and
  // what the door owes the client to `answers`. IAC IAC is the key 255;
  // CR NUL and CR LF are one CR; every other command, a subnegotiation up
  // to IAC SE included, is no key. Neither output grows by more bytes than
  // were taken. A subnegotiation is dropped whole, however long it runs,
  // up to its IAC SE or, for one the client never closes, up to the next
  // command (which is taken as one): its bytes are never keys, and nothing
  // of it is held.
  void Decode(std::string_view bytes, std::string& keys, std::string& answers);

  // The game's bytes for the client: 255 is sent twice.
  static std::string Escape(std::string_view bytes);

  // Whether an option is in force on the door's side or the client's.
  bool DoorDoes(unsigned char option) const { return mine_[option] == State::kYes; }
  bool ClientDoes(unsigned char option) const { return theirs_[option] == State::kYes; }

 private:
  enum class State : unsigned char { kNo, kAsked, kYes };
  enum class Stage : unsigned char { kData, kAfterCr, kCommand, kOption, kSub, kSubIac };
  void Command(unsigned char byte);
  void Negotiate(unsigned char verb, unsigned char option, std::string& answers);

  Role role_;
  Stage stage_ = Stage::kData;
  unsigned char verb_ = 0;
  std::array<State, 256> mine_{};
  std::array<State, 256> theirs_{};
};

}  // namespace flan
