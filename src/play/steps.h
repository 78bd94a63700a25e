// Step numbers of the play stages (3xx): GuardUnexpectedFailures
// (door/base/steps.h) gives each stage of the session flow its number, and
// docs/steps.md lists every number.
#pragma once

#include "screens/steps.h"

namespace flan {

enum PlayStep : int {
  kStepFlowSetup = 301,   // status line, tables, re-seeding, colour scheme
  kStepNameEntry = 302,   // the caller types a name
  kStepRosterLoad = 303,  // loading the roster for the call
  kStepJoining = 304,     // join prompt, decline, roster full
  kStepHistory = 305,     // the caller's history review
  kStepTooFew = 306,      // the not-enough-players screen and its save
  kStepBoard = 307,       // drawing the play board and the throwers
  kStepThrowing = 308,    // the throwing loop
  kStepEndTurn = 309,     // the save and the throw lines
  kStepSteal = 310,       // the daily theft offer
  kStepArrival = 311,     // the arrival cartoon and the trap warning
  kStepRemarks = 312,     // the snide remark offer, the editor and the saves
  kStepTrapOffer = 313,   // the trap offer on the way out
};

}  // namespace flan
