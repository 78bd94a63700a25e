// Whole calls in-process: a game directory in memory with flan.cfg, the
// drop file of a remote caller (Jane Doe, colour), kolor.txt, hiscores.txt
// and a roster of the test's own; verbs to script the caller's keys and the
// draws, and to read the roster, the history files and the caller's screen
// afterwards.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "gamefiles/roster.h"
#include "play/arrival.h"
#include "play/session_flow.h"
#include "play/traps.h"
#include "support/door_fixture.h"
#include "support/roster_text.h"

namespace flan::testing {

inline const std::string kKolor = "1,0 14,1 11,0 15,1 10,0 12,0 13,0 9,0 14,4 7,1 2,0 15,4\r\n";
inline std::string FameText() {
  std::string text;
  for (int k = 1; k <= 10; ++k) text += "Master " + std::to_string(k) + ",01-0" + std::to_string(k % 10) + "-25\r\n";
  return text;
}

// The key that declines the title screen's instructions, and a key for
// every "press any key".
inline const std::string kTitleNo = "N";
inline const std::string kAnyKey = " ";
// The key that leaves the empty-history screen.
inline const std::string kEmptyHistoryKey = " ";
// The trap offer that ends a turn: a player leaves it with a letter, this
// one names slot A.
inline const std::string kTrapForAl = "a";
// The snide-remark offer's question, and the key that declines it.
// The arrival cartoon's three pauses and the pie's flight: a call whose
// keys all wait reaches the first throw this long after the board.
inline constexpr double kCartoonSeconds = 3 * kArrivalPause + 16 * kPieFrameSeconds;
inline const std::string kRemarkOffer = "Do you want to leave a message";
inline const std::string kNoRemarks = "N";
// The key that declines the daily theft offer.
inline const std::string kNoTheft = "N";
inline const std::string kLeavingScreen = "\xAE Leaving Flanbash";

class PlayCall : public DoorFixture {
 protected:
  void SetUp() override {
    // Twelve o'clock and 17 seconds on the 15th: the game's seed is 17.
    env.fake_clock().Set(12, 0, 17, 15);
    Settings(4, 2);
    WriteDropFile();
    env.disk().Put("kolor.txt", kKolor);
    env.disk().Put("hiscores.txt", FameText());
    // The caller's terminal answers the door's question at once, as a code
    // page 437 one: the call's times start at 0.
    env.caller().cursor_column = 3;
  }

  // flan.cfg with ThrowRange, MinimumPlayers and the bulletin switch.
  void Settings(double range, double minimum, const std::string& bulletin = "Y") {
    config_lines.bulletin = bulletin;
    config_lines.range = NumberText(range);
    config_lines.min_players = NumberText(minimum);
    config_lines.items_on_one_line = true;
    WriteConfig();
  }

  void Roster(const std::vector<Player>& players) { env.disk().Put("players.txt", FormatRoster(RowsOf(players))); }

  RosterRows Stored() { return ParseRoster(env.disk().Get("players.txt"), 0); }
  std::string History(int slot) { return env.disk().Get("FLAN" + std::to_string(slot) + ".HST"); }

  // Keys the caller types, in order, from the start of the call.
  void Keys(const std::string& keys, double after = 0) { env.caller().Type(keys, after); }
  void Draws(std::initializer_list<double> values) { env.draws().Draw(values); }

  ExitReason Call() { return Run({}, RunGameSession); }

  // The caller's screen as it stood when the leaving sequence cleared it:
  // the board before the snide-remark offer, or without one everything
  // before the leaving screen (the whole output when the call ended before
  // either).
  VtScreen& ScreenBeforeLeaving() {
    const std::string& out = Caller();
    size_t end = out.find(kRemarkOffer);
    if (end == std::string::npos) end = out.rfind(kLeavingScreen);
    return ScreenUpTo(end);
  }
  // The screen just before the leaving screen cleared it: after the
  // remarks and the trap offer.
  VtScreen& ScreenBeforeGoodbye() { return ScreenUpTo(Caller().rfind(kLeavingScreen)); }

  // Where the trap offer's box begins in the caller's output, or npos.
  size_t TrapBoxStart() { return Caller().find("\x1b[1H\x1b[1C" + TrapBoxLine(1)); }
  // The screen just before the trap offer drew its box.
  VtScreen& ScreenBeforeTrapOffer() { return ScreenOf(TrapBoxStart()); }

  bool Sent(const std::string& bytes) { return Caller().find(bytes) != std::string::npos; }
  int CountSent(const std::string& bytes) {
    int n = 0;
    for (size_t at = Caller().find(bytes); at != std::string::npos; at = Caller().find(bytes, at + 1)) ++n;
    return n;
  }

 private:
  // Everything sent before the screen clear that precedes `at`.
  VtScreen& ScreenUpTo(size_t at) {
    if (at != std::string::npos) at = Caller().rfind("\x1b[2J", at);
    return ScreenOf(at);
  }
  // Everything sent before `end` (all of it for npos).
  VtScreen& ScreenOf(size_t end) {
    screen_.emplace();
    screen_->Feed(Caller().substr(0, end));
    return *screen_;
  }
  std::optional<VtScreen> screen_;
};

}  // namespace flan::testing
