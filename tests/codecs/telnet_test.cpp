// The telnet codec: the server's offers, commands kept out of the keys,
// answers given once, and byte 255 doubled.
#include "codecs/telnet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_env.h"

namespace flan::testing {
namespace {

using namespace flan::telnet;
using Role = TelnetCodec::Role;

// Takes ints so that commands, option numbers, characters and 0 can stand in one list. Appending
// byte by byte keeps zeros, which a string literal would end at.
std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// Four requests of three bytes: the server offers to echo, to suppress go-ahead and to send
// binary, and asks the client to send binary.
const std::string kOpening = B({kIac, kWill, kEcho, kIac, kWill, kSuppressGoAhead, kIac, kWill, kBinary, kIac, kDo, kBinary});

TEST(Telnet, ServerOffersCharacterModeAndAfterABbsNothing) {
  EXPECT_EQ(Readable(TelnetCodec(Role::kServer).Opening()), Readable(kOpening));
  EXPECT_EQ(TelnetCodec(Role::kAfterBbs).Opening(), "");
}

TEST(Telnet, CommandsNeverBecomeKeys) {
  const std::string ttype_is_ansi = B({kIac, kSb, 24, 0}) + "ANSI" + B({kIac, kSe});
  struct {
    const char* name;
    // All reads of a case go through one codec, so a command, a subnegotiation or a CR NUL pair
    // cut between reads must be carried over. In the split case the CR ends one read and its NUL
    // opens the next, and only the CR becomes a key.
    std::vector<std::string> reads;  // fed one after another
    std::string want_keys;
  } cases[] = {
      {"plain keys", {"ab1"}, "ab1"},
      {"negotiation between keys", {B({'a', kIac, kWill, 24, 'b', kIac, kDont, kEcho, 'c'})}, "abc"},
      {"terminal type subnegotiation", {"A" + ttype_is_ansi + "B"}, "AB"},
      {"a 255 inside a subnegotiation", {B({kIac, kSb, 24, kIac, kIac, 7, kIac, kSe}) + "x"}, "x"},
      {"IAC IAC is 255", {B({'a', kIac, kIac, 'b'})}, B({'a', 255, 'b'})},
      {"CR NUL and CR LF are one CR", {B({'\r', 0, 'x', '\r', '\n', 'y', '\r', 'z'})}, "\rx\ry\rz"},
      {"LF alone and NUL alone stay", {B({'\n', 0})}, B({'\n', 0})},
      {"two CRs", {B({'\r', '\r', '\n'})}, "\r\r"},
      {"other commands", {B({kIac, 241, 'a', kIac, 246, kIac, 249, kIac, 244, 'b', kIac, kSe})}, "ab"},
      {"split between reads",
       {B({'a', kIac}), B({kWill}), B({24, kIac, kSb, 24}), "ANSI", B({kIac}), B({kSe, '\r'}), B({0, kIac}), B({kIac})},
       B({'a', '\r', 255})},
      {"an unclosed subnegotiation ends at the next command",
       {B({kIac, kSb, 24, 0}) + "ANSI" + B({kIac, kWill, 31}) + "k"}, "k"},
  };
  // The role decides what is offered and answered, not what counts as a key, so both must give the
  // same keys.
  for (Role role : {Role::kServer, Role::kAfterBbs}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (role == Role::kServer ? " (server)" : " (after a BBS)"));
      TelnetCodec codec(role);
      std::string keys, answers;
      // Decode appends to both strings, so the keys of the separate reads add up.
      for (const std::string& read : c.reads) codec.Decode(read, keys, answers);
      EXPECT_EQ(Readable(keys), Readable(c.want_keys));
    }
  }
}

TEST(Telnet, ServerAnswersWhatItDidNotAskAndNothingTwice) {
  struct {
    const char* name;
    // The opening's offers count as made from construction on, without a call to Opening: DO ECHO
    // is then an agreement and needs no answer. Refusals are not remembered that way: WILL 24,
    // WONT 24, WILL 24 gets DONT 24 twice, for the two WILLs.
    std::string in;
    std::string want_answers;
    // The state left at the end. An offer alone does not switch an option on: after DONT ECHO the
    // door does not echo, and only the client's DO makes it true.
    bool door_echoes, client_binary;
  } cases[] = {
      {"the client agrees to everything", B({kIac, kDo, kEcho, kIac, kDo, kSuppressGoAhead, kIac, kDo, kBinary, kIac, kWill, kBinary}),
       "", true, true},
      {"agreeing twice", B({kIac, kDo, kEcho, kIac, kDo, kEcho}), "", true, false},
      {"the client refuses", B({kIac, kDont, kEcho, kIac, kWont, kBinary}), "", false, false},
      {"options the door does not take", B({kIac, kWill, 24, kIac, kWill, 31, kIac, kDo, 5}),
       B({kIac, kDont, 24, kIac, kDont, 31, kIac, kWont, 5}), false, false},
      {"a request already refused is answered once each time", B({kIac, kWill, 24, kIac, kWont, 24, kIac, kWill, 24}),
       B({kIac, kDont, 24, kIac, kDont, 24}), false, false},
      {"switching off what was on", B({kIac, kDo, kEcho, kIac, kDont, kEcho, kIac, kDont, kEcho}), B({kIac, kWont, kEcho}),
       false, false},
      {"the client offers suppress-go-ahead", B({kIac, kWill, kSuppressGoAhead}), B({kIac, kDo, kSuppressGoAhead}), false,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TelnetCodec codec(Role::kServer);
    std::string keys, answers;
    codec.Decode(c.in, keys, answers);
    EXPECT_EQ(Readable(answers), Readable(c.want_answers));
    EXPECT_EQ(keys, "");
    EXPECT_EQ(codec.DoorDoes(kEcho), c.door_echoes);
    EXPECT_EQ(codec.ClientDoes(kBinary), c.client_binary);

    // After a BBS the same bytes get no answer at all.
    TelnetCodec after(Role::kAfterBbs);
    std::string none;
    after.Decode(c.in, keys, none);
    EXPECT_EQ(Readable(none), "");
  }
}

TEST(Telnet, SubnegotiationIsDroppedWholeUpToItsEndOrTheNextCommand) {
  // However long it runs, nothing inside a subnegotiation is typing: it
  // ends at IAC SE or, never closed, at the client's next command, and the
  // keys after that come.
  const std::string body_1k(1024, 'x'), body_far(5000, 'x');
  // The 4,000 bytes of 255 are 2,000 doubled pairs, an even number, so the IAC SE behind the x is
  // still read as the end.
  struct {
    const char* name;
    std::string in;
    std::string want_keys;
  } cases[] = {
      {"short, closed", B({kIac, kSb, 24}) + "xterm" + B({kIac, kSe}) + "k", "k"},
      {"past a kilobyte, closed", B({kIac, kSb, 24}) + body_far + B({kIac, kSe}) + "k", "k"},
      {"past a kilobyte, never closed", B({kIac, kSb, 24}) + body_far + "k", ""},
      {"never closed, ended by a command", B({kIac, kSb, 24}) + body_1k + B({kIac, 241}) + "k", "k"},
      {"never closed, ended by a request", B({kIac, kSb, 24}) + body_far + B({kIac, kWont, 31}) + "k", "k"},
      {"doubled 255s inside", B({kIac, kSb, 24}) + std::string(4000, '\xff') + "x" + B({kIac, kSe}) + "k", "k"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (Role role : {Role::kServer, Role::kAfterBbs}) {
      TelnetCodec codec(role);
      std::string keys, answers;
      codec.Decode(c.in, keys, answers);
      EXPECT_EQ(keys, c.want_keys);
      // Even the WONT 31 that ends one case gets no answer, as that option was never on.
      EXPECT_EQ(answers, "");
    }
    // Byte by byte the same.
    TelnetCodec codec(Role::kAfterBbs);
    std::string keys, answers;
    // One byte a call puts a boundary inside each IAC pair, so the codec must keep its place
    // between calls.
    for (char ch : c.in) codec.Decode(std::string(1, ch), keys, answers);
    EXPECT_EQ(keys, c.want_keys);
  }
}

TEST(Telnet, FloodOfRequestsGetsNoMoreAnswerBytesThanItBrought) {
  std::string flood;
  // Each round brings 8 bytes and can draw at most two answers of 3 bytes: 80,000 bytes in, no
  // more than 60,000 out.
  for (int n = 0; n < 10000; ++n) flood += B({kIac, kDo, 24, kIac, kWill, 31, kIac, 241});
  TelnetCodec codec(Role::kServer);
  std::string keys, answers;
  codec.Decode(flood, keys, answers);
  EXPECT_EQ(keys, "");
  EXPECT_LE(answers.size(), flood.size());
  // The first round is answered in order: DO 24 with WONT 24, WILL 31 with DONT 31.
  EXPECT_EQ(answers.substr(0, 6), B({kIac, kWont, 24, kIac, kDont, 31}));
}

TEST(Telnet, EscapeDoublesOnly255) {
  // Two neighbouring 255s become four, as each is doubled on its own. CR, LF and NUL pass as they
  // are: Escape adds no NUL after a CR.
  EXPECT_EQ(Readable(TelnetCodec::Escape(B({'a', 255, 0, '\r', '\n', 254, 255, 255}))),
            Readable(B({'a', 255, 255, 0, '\r', '\n', 254, 255, 255, 255, 255})));
  EXPECT_EQ(TelnetCodec::Escape(""), "");
}

}  // namespace
}  // namespace flan::testing
