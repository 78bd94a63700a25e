// Caller input: what GetKey, AskYesNo and InputLine return, the line's
// editing and echo, stacked answers, the time-outs, pauses and hang-ups.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "door/session/door.h"
#include "support/door_settings.h"
#include "support/fake_env.h"

namespace flan::testing {
namespace {

// A door with a caller on a serial device; the verbs catch how a routine
// ended the call.
class Input : public ::testing::Test {
 protected:
  // Tests that don't call this run a local session, where the keyboard is the only source of keys.
  void Remote() {
    door.OpenSerialLine({"", "", "", "/dev/ttyS1", "2400 BAUD,N,8,1"});
  }
  // Runs `step`; returns how it ended the call, or nullopt when it returned.
  std::optional<ExitReason> Ends(const std::function<void()>& step) {
    // Only DoorExit is caught. Another exception, such as a DoorError, goes on to the test
    // framework and fails the test.
    try {
      step();
    } catch (const DoorExit& exit) {
      return exit.reason;
    }
    return std::nullopt;
  }
  std::string Local() { return Readable(env.keyboard().output); }
  std::string Caller() { return Readable(env.caller().output); }
  // Must stand before `door`, which is built from it: members are constructed in the order they
  // are declared.
  FakeEnv env;
  Door door{env, ConfigNamed("Dux BBS")};
};

// Over a stretch that reads no keys: what had arrived by its start is kept
// on both keyboards, in order; what came from then until its last output
// went out is dropped, a key the door reads only afterwards too; what comes
// after that is the caller's.
TEST_F(Input, KeysTypedOverAStretchAreDroppedAndThoseBeforeAndAfterItKept) {
  Remote();
  env.caller().Type("ab");
  env.keyboard().Type("x");
  const Door::TypingMark start = door.MarkTyping();
  env.caller().Type("cd", 1);
  env.keyboard().Type("y", 2);
  door.Pause(3);
  door.Send("the stretch's last output");
  // Typed at the very moment it goes out: it was waiting then.
  env.caller().Type("w");
  door.DropTypedSince(start);
  env.caller().Type("e", 0.1);
  for (char want : {'x', 'a', 'b', 'e'}) EXPECT_EQ(door.GetKey(), want);
}

// A prompt that asks for it takes only what is typed once it shows, on the
// line and at the sysop's keyboard: what came before it, at once or long
// before, is dropped; a key a moment after it is taken at once.
TEST_F(Input, APromptTakesOnlyWhatIsTypedOnceItShows) {
  Remote();
  env.caller().Type("early");
  env.keyboard().Type("s");
  env.caller().Type("Y", 0.5);
  door.Pause(1);
  door.ShowAt(12, 1, "Press (Y) : ");
  env.caller().Type("t");
  door.DropTypedBeforePrompt();
  env.caller().Type("\r", 0.1);
  env.keyboard().Type("k", 0.2);
  EXPECT_EQ(door.GetKey(), '\r');
  EXPECT_NEAR(env.now, 1.1, 1e-9);
  EXPECT_EQ(door.GetKey(), 'k');
  // Elsewhere typing ahead is kept.
  env.caller().Type("n");
  door.ShowAt(13, 1, "Next : ");
  EXPECT_EQ(door.GetKey(), 'n');
}

TEST_F(Input, InputLineEditsWithBackspaceBelAndDelAndEchoesOnBothScreens) {
  Remote();
  // Backspace takes b, BEL takes c and DEL takes a, leaving "dx". The literal is split after \x7f
  // because the d would otherwise be read as another hex digit.
  env.caller().Type("ab\bc\a\x7f" "dx\r");
  EXPECT_EQ(door.InputLine(), "dx");
  EXPECT_EQ(Caller(), "ab<08> <08>c<08> <08><08> <08>dx<0D><0A>");
  EXPECT_EQ(Local(), "ab<08> <08>c<08> <08><08> <08>dx<0D><0D><0A>");
}

TEST_F(Input, InputLineIgnoresBackspaceOnEmptyLineControlKeysAndExtendedKeys) {
  // Nothing here is echoed or kept. Of all the input only the byte B2 is text, so codes above 127
  // must not be filtered out with the control keys.
  env.keyboard().Type("\b\x01");
  env.keyboard().Press(kUpArrow);
  env.keyboard().Type("\x7f\xb2\r");
  EXPECT_EQ(door.InputLine(), "\xb2");
  EXPECT_EQ(Local(), "<B2><0D><0D><0A>");
}

TEST_F(Input, InputLineKeepsAtMost255Characters) {
  // The 45 characters beyond the limit are neither stored nor echoed, but the CR after them still
  // ends the line.
  env.keyboard().Type(std::string(300, 'x') + "\r");
  EXPECT_EQ(door.InputLine(), std::string(255, 'x'));
  EXPECT_EQ(env.keyboard().output, std::string(255, 'x') + "\r\r\n");
}

TEST_F(Input, StackedAnswersAreQueuedAndEchoedAsIfTyped) {
  struct { std::string typed; std::vector<std::string> lines; } cases[] = {
      {"A;B;C\r", {"A", "B", "C"}},
      {";X\r", {"", "X"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    env.keyboard().Type(c.typed);
    for (const auto& want : c.lines) EXPECT_EQ(door.InputLine(), want);
  }
  // Nothing stacked is left over: the next line is typed afresh.
  env.keyboard().Type("D\r");
  EXPECT_EQ(door.InputLine(), "D");
}

// A secret is what is typed once its prompt shows: on the line, after the
// line handed the prompt on; at the sysop's keyboard, after it was written.
// What either keyboard had typed before is dropped, not taken for it.
TEST_F(Input, SecretTakesOnlyWhatIsTypedOnceItsPromptShows) {
  Remote();
  env.caller().Type("y\rearly\r");
  env.keyboard().Type("sysop");
  env.caller().TypeOnceShown("Secret : ", "late\r");
  EXPECT_EQ(door.InputSecretAt(1, 1, "Secret : "), "late");
  // Typed at the very moment the prompt goes out: it was waiting then.
  env.caller().Type("x\r");
  env.caller().TypeOnceShown("Again : ", "z\r");
  EXPECT_EQ(door.InputSecretAt(1, 1, "Again : "), "z");
  // Ordinary lines take typing ahead as before.
  env.caller().Type("ahead\r");
  env.keyboard().Type("k\r", 1);
  EXPECT_EQ(door.InputLine(), "ahead");
  EXPECT_EQ(door.InputSecretAt(1, 1, "Local : "), "k");
}

// A caller who reads nothing never sees the prompt: whatever comes is typed
// before it, and the secret prompt waits until it times out.
TEST_F(Input, SecretPromptTheCallerNeverReceivedTakesNothing) {
  Remote();
  env.caller().takes_nothing = true;
  env.caller().Type("blind\r", 5);
  EXPECT_EQ(Ends([&] { door.InputSecretAt(1, 1, "Secret : "); }), ExitReason::kInputTimeout);
}

// Whether any readable memory of this process holds `xored`'s bytes, each
// XORed back with 0x5A (so that the search does not find itself).
bool MemoryHolds(const std::string& xored) {
  std::ifstream maps("/proc/self/maps");
  const int mem = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
  if (mem < 0) return false;
  std::string line, chunk;
  bool found = false;
  while (!found && std::getline(maps, line)) {
    unsigned long from = 0, to = 0;
    char perms[5] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %4s", &from, &to, perms) != 3 || perms[0] != 'r') continue;
    if (line.find("[vvar]") != std::string::npos || line.find("[vsyscall]") != std::string::npos) continue;
    if (to - from > (1ul << 30)) continue;  // no heap of a test is this large
    chunk.resize(to - from);
    const ssize_t n = pread(mem, chunk.data(), chunk.size(), static_cast<off_t>(from));
    for (ssize_t at = 0; !found && at + static_cast<ssize_t>(xored.size()) <= n; ++at) {
      size_t k = 0;
      while (k < xored.size() && (chunk[at + k] ^ 0x5A) == xored[k]) ++k;
      found = k == xored.size();
    }
  }
  close(mem);
  return found;
}

// Once the caller has wiped the secret it was given, no copy of it is left
// in the door's buffers: a long one typed key by key leaves no buffer it
// outgrew behind.
TEST_F(Input, SecretLeavesNoCopyOnceTheCallerWipesIt) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator keeps freed memory aside and its shadow is no heap to scan";
#endif
  Remote();
  // Made as the test runs, so that no copy lies in the program's own bytes.
  std::string typed, xored;
  for (int k = 0; k < 40; ++k) typed += static_cast<char>('!' + (k * 37 + 11) % 90);
  for (char c : typed) xored += static_cast<char>(c ^ 0x5A);
  std::vector<Key> keys(typed.begin(), typed.end());
  keys.push_back('\r');
  env.caller().TypeOnceShown("Secret : ", std::move(keys));
  explicit_bzero(typed.data(), typed.size());
  std::string secret = door.InputSecretAt(1, 1, "Secret : ");
  ASSERT_EQ(secret.size(), 40u);
  explicit_bzero(secret.data(), secret.size());
  // 14 bytes in a row of it, where a freed buffer keeps them (it loses its
  // first 16 to the allocator's own use).
  EXPECT_FALSE(MemoryHolds(xored.substr(16, 14)));
}

// A character with no code page 437 byte (the euro sign from a UTF-8
// terminal) is byte 0 in a secret, shown as "*"; an ordinary line passes
// over it.
TEST_F(Input, CharacterWithoutACodePage437ByteIsByteZeroInASecret) {
  Remote();
  const Key euro(KeyName::kNoCp437);
  env.caller().TypeOnceShown("Secret : ", {'a', euro, 'b', '\r'});
  EXPECT_EQ(door.InputSecretAt(1, 1, "Secret : "), std::string("a\0b", 3));
  EXPECT_NE(Caller().find("Secret : ***<0D><0A>"), std::string::npos);
  env.caller().Press('a');
  env.caller().Press(euro);
  env.caller().Type("b\r");
  EXPECT_EQ(door.InputLine(), "ab");
}

// The echo counts against the line's bound like every other byte: a caller
// who types a key and its erasure without end while reading nothing holds
// the door at the bound, not a growing buffer, until the line is gone.
TEST_F(Input, EchoToACallerWhoReadsNothingStopsAtTheLinesBound) {
  Remote();
  env.caller().takes_nothing = true;
  for (int k = 0; k < 50000; ++k) env.caller().Type("a\x7f", 0.001 * k);
  env.caller().HangUp(100);
  EXPECT_EQ(Ends([&] { door.InputLine(); }), ExitReason::kCarrierLost);
  EXPECT_GE(env.caller().held.size(), kMostUnsent);
  EXPECT_LE(env.caller().held.size(), kMostUnsent + 4);
}

TEST_F(Input, InputLineTimesOutFiveMinutesAfterItStartedEvenWhileTyping) {
  Remote();
  env.caller().Type("a", 100);
  env.caller().Type("b", 250);
  env.caller().Type("c", 299);
  // One second too late: the 300 seconds run from the call of InputLine, and the c at 299 doesn't
  // extend them.
  env.caller().Type("\r", 301);
  EXPECT_EQ(Ends([&] { door.InputLine(); }), ExitReason::kInputTimeout);
  EXPECT_EQ(Caller(), "abcNo input in 5 minutes!  Returning to BBS.<0D><0A>");
  EXPECT_EQ(env.caller().dtr_raised, 1);
}

TEST_F(Input, LocalInputLineTimesOutButLocalGetKeyWaitsForever) {
  env.keyboard().Type("k", 3 * 3600);
  EXPECT_EQ(door.GetKey(), 'k');
  EXPECT_EQ(Ends([&] { door.InputLine(); }), ExitReason::kInputTimeout);
}

TEST_F(Input, RemoteGetKeyTimesOutAndTakesTheLineBeforeTheKeyboard) {
  Remote();
  env.caller().Type("L", 10);
  env.keyboard().Type("K", 10);
  EXPECT_EQ(door.GetKey(), 'L');
  EXPECT_EQ(door.GetKey(), 'K');
  EXPECT_EQ(Ends([&] { door.GetKey(); }), ExitReason::kInputTimeout);
  EXPECT_GE(env.now, 310);
  EXPECT_LT(env.now, 311);
}

TEST_F(Input, AskYesNoDropsOtherKeysWithoutEcho) {
  env.keyboard().Type("xq");
  env.keyboard().Press(kUpArrow);
  env.keyboard().Type("y");
  EXPECT_EQ(door.AskYesNo(), "Y");
  env.keyboard().Type("1N");
  EXPECT_EQ(door.AskYesNo(), "N");
  EXPECT_EQ(env.keyboard().output, "");
}

TEST_F(Input, HangUpWhileWaitingEndsTheCallWithTheLocalMessage) {
  Remote();
  env.caller().HangUp(42);
  struct { const char* name; std::function<void()> step; } waits[] = {
      {"GetKey", [&] { door.GetKey(); }},
      {"InputLine", [&] { door.InputLine(); }},
      {"Pause", [&] { door.Pause(100); }},
  };
  for (const auto& w : waits) {
    SCOPED_TRACE(w.name);
    EXPECT_EQ(Ends(w.step), ExitReason::kCarrierLost);
    // (51 - 7) / 2 = 22
    EXPECT_NE(Local().find("\\e[22GCarrier Dropped - Returning to Dux BBS<0D><0A>"), std::string::npos);
    EXPECT_EQ(Caller().find("Carrier"), std::string::npos);
  }
  // The first wait ends at the hang-up and the other two at once, so the clock stands still after
  // 42.
  EXPECT_EQ(env.now, 42);
}

TEST_F(Input, PauseWaitsTheWholeTimeAndKeepsTheKeysForLater) {
  Remote();
  env.caller().Type("z", 1);
  door.Pause(3);
  EXPECT_GE(env.now, 3);
  EXPECT_EQ(door.GetKey(), 'z');
}

TEST_F(Input, AFloodDuringAPauseIsDroppedBeyondTheQueueAndWakesTheWaitOnlyOnce) {
  Remote();
  env.caller().Type("k" + std::string(9999, 'x'), 1);
  door.Pause(3);
  EXPECT_GE(env.now, 3);
  EXPECT_LE(env.waits, 2);
  EXPECT_EQ(door.GetKey(), 'k');
  env.caller().Type("z");
  int taken = 0;
  Key key = 0;
  while ((key = door.GetKey()) == 'x') ++taken;
  EXPECT_EQ(taken, 4095);
  EXPECT_EQ(key, 'z');
}

TEST_F(Input, SignalledHangupEndsALocalWaitToo) {
  // No line is open here, yet the signal ends the wait with the same reason as a lost carrier.
  env.signal_at = 5;
  EXPECT_EQ(Ends([&] { door.GetKey(); }), ExitReason::kCarrierLost);
}

}  // namespace
}  // namespace flan::testing
