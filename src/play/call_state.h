// The state of one call: who the caller is, where the caller stands in the
// roster and what happened in this call so far. The session flow owns one
// CallState for the run; the roster load fills its roster fields, the play
// steps change the rest, and the roster save may move the caller's slot
// (call_roster.h).
//
// Numbers that the game counts (points, pies, slots, totals) are held as
// doubles, like the roster's columns: they are whole numbers, printed with
// NumberText (door/base/text.h), which writes a whole double without a point.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "gamefiles/history.h"
#include "play/caller.h"
#include "screens/colours.h"

namespace flan {

// One throw of this call: whom it hit and how it ended.
struct ThrowEntry {
  int victim = 0;   // roster slot 1..20
  int outcome = 0;  // ThrowOutcome, never kTrapped
};

// The colours (UseColour, Colours) come from CallColours.
struct CallState : CallColours {
  // Who the caller is, as the entrance settled it (caller.h).
  std::string CallerName;       // first name, one blank, last name
  std::string CallerFirstName;  // CallerName up to its first blank
  Voucher VouchedBy = Voucher::kConsole;

  int CallerSlot = 0;      // 0: the caller is not on the roster
  int FreeSlot = 0;        // lowest free slot at load; 0: roster full
  int ActivePlayers = 0;   // named slots (plus the caller once joined)
  bool GameWon = false;    // some row had 500 or more points at load
  int WinnerSlot = 0;      // highest slot with 500 or more points at load
  double PiesInHand = 0;   // pies the caller may still throw
  bool PlayedToday = true; // false: first call of the day, or not on the roster

  int ThrowCount = 0;               // throws made in this call
  std::vector<ThrowEntry> ThrowLog;  // entry n describes throw n
  double VisitTotal = 0;            // this call's change of the caller's points
  int TrapsSetForCaller = 0;        // rows whose trap targets the caller
  int RemarksSaved = 0;             // snide remarks saved in this call
  std::map<int, size_t> HistoryBytesWritten;  // by slot: bytes this call appended
};

}  // namespace flan
