#include "codecs/telnet.h"

namespace flan {

using namespace telnet;

namespace {
// What the door is willing to do itself, and to let the client do.
bool DoorMay(unsigned char option) {
  return option == kBinary || option == kEcho || option == kSuppressGoAhead;
}
bool ClientMay(unsigned char option) { return option == kBinary || option == kSuppressGoAhead; }

void Say(std::string& out, unsigned char verb, unsigned char option) {
  out += static_cast<char>(kIac);
  out += static_cast<char>(verb);
  out += static_cast<char>(option);
}
}  // namespace

TelnetCodec::TelnetCodec(Role role) : role_(role) {
  if (role_ != Role::kServer) return;
  for (unsigned char option : {kEcho, kSuppressGoAhead, kBinary}) mine_[option] = State::kAsked;
  theirs_[kBinary] = State::kAsked;
}

std::string TelnetCodec::Opening() const {
  std::string out;
  if (role_ != Role::kServer) return out;
  Say(out, kWill, kEcho);
  Say(out, kWill, kSuppressGoAhead);
  Say(out, kWill, kBinary);
  Say(out, kDo, kBinary);
  return out;
}

void TelnetCodec::Decode(std::string_view bytes, std::string& keys, std::string& answers) {
  for (char c : bytes) {
    unsigned char b = static_cast<unsigned char>(c);
    switch (stage_) {
      case Stage::kAfterCr:
        stage_ = Stage::kData;
        if (b == 0 || b == '\n') break;
        [[fallthrough]];
      case Stage::kData:
        if (b == kIac) {
          stage_ = Stage::kCommand;
        } else {
          keys += c;
          if (b == '\r') stage_ = Stage::kAfterCr;
        }
        break;
      case Stage::kCommand:
        if (b == kIac) {
          keys += c;
          stage_ = Stage::kData;
        } else {
          Command(b);
        }
        break;
      case Stage::kOption:
        stage_ = Stage::kData;
        Negotiate(verb_, b, answers);
        break;
      case Stage::kSub:
        // Nothing of a subnegotiation is kept, however long it runs: none
        // of its bytes is ever a key.
        if (b == kIac) stage_ = Stage::kSubIac;
        break;
      case Stage::kSubIac:
        // IAC IAC is a 255 inside the subnegotiation; any command but SE
        // means the client never closed it, and is taken as a command.
        if (b == kIac) {
          stage_ = Stage::kSub;
        } else if (b == kSe) {
          stage_ = Stage::kData;
        } else {
          Command(b);
        }
        break;
    }
  }
}

void TelnetCodec::Command(unsigned char byte) {
  stage_ = Stage::kData;
  if (byte >= kWill) {
    verb_ = byte;
    stage_ = Stage::kOption;
  } else if (byte == kSb) {
    stage_ = Stage::kSub;
  }
  // NOP, data mark, break, go-ahead, AYT and the rest: no key, no answer.
}

void TelnetCodec::Negotiate(unsigned char verb, unsigned char option, std::string& answers) {
  bool server = role_ == Role::kServer;
  bool about_door = verb == kDo || verb == kDont;
  bool enable = verb == kDo || verb == kWill;
  State& state = about_door ? mine_[option] : theirs_[option];
  bool allowed = about_door ? DoorMay(option) : ClientMay(option);
  unsigned char yes = about_door ? kWill : kDo;
  unsigned char no = about_door ? kWont : kDont;
  if (enable) {
    if (state == State::kAsked) {
      state = State::kYes;  // the answer to the door's own offer
    } else if (state == State::kNo) {
      if (server && allowed) state = State::kYes;
      if (server) Say(answers, allowed ? yes : no, option);
    }
  } else if (state != State::kNo) {
    // A refusal of an offer needs no answer; switching off what was on
    // is acknowledged.
    if (server && state == State::kYes) Say(answers, no, option);
    state = State::kNo;
  }
}

std::string TelnetCodec::Escape(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    out += c;
    if (static_cast<unsigned char>(c) == kIac) out += c;
  }
  return out;
}

}  // namespace flan
