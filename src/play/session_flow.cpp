#include "play/session_flow.h"

#include "gamefiles/colour_scheme.h"
#include "gamefiles/history.h"
#include "play/arrival.h"
#include "play/board.h"
#include "play/call_roster.h"
#include "play/game.h"
#include "play/history_review.h"
#include "play/joining.h"
#include "play/entrance.h"
#include "play/remarks.h"
#include "play/steal.h"
#include "play/steps.h"
#include "play/throwing.h"
#include "play/traps.h"
#include "screens/game_over.h"
#include "screens/title.h"
#include "screens/winner_screen.h"

namespace flan {

namespace {

// From here on the call knows the caller only by what the entrance settled.
void TakeCaller(CallState& call, const Caller& caller) {
  call.CallerName = caller.name;
  call.CallerFirstName = caller.name.substr(0, caller.name.find(' '));
  call.VouchedBy = caller.vouched_by;
  call.UseColour = caller.colour;
}

[[noreturn]] void PlayCall(Game& game) {
  Door& door = game.door;
  CallState& call = game.call;
  // A refused board's client reads its one line alone: the call is judged
  // before the status line is drawn.
  std::optional<BoardCall> board;
  GuardUnexpectedFailures(kStepNameEntry, [&] { board = AdmitCall(door); });
  GuardUnexpectedFailures(kStepFlowSetup, [&] {
    door.DrawStatusLine();
    door.UseColourCodes();
    call = CallState{};
    // The seconds of the time of day, 0 to 59, replace start-up's seed.
    door.env().random().Seed(door.env().clock().Now().second);
    call.Colours = LoadColourScheme(door.files());
  });
  GuardUnexpectedFailures(kStepNameEntry, [&] {
    TakeCaller(call, SettleCaller(door, board));
    door.NoteCallerName(call.CallerName);
  });

  GuardUnexpectedFailures(kStepTitle, [&] {
    ShowTitle(door, call, [&] {
      if (board) NoteBoardCall(door, *board);
    });
  });
  // Starting the bulletins' writer costs a moment: paid here, between two
  // screens, the call's end only hands the write over.
  game.Standings = PrepareStandings(door);

  GuardUnexpectedFailures(kStepRosterLoad, [&] { LoadCallRoster(door.files(), door.Today(), call, game.roster); });
  if (call.GameWon) GuardUnexpectedFailures(kStepWinnerScreen, [&] { WinnerScreen(door, call, call.WinnerSlot, game.roster); });
  GuardUnexpectedFailures(kStepJoining, [&] { JoinStep(game); });

  if (call.ActivePlayers >= door.config().MinimumPlayers)
    GuardUnexpectedFailures(kStepHistory, [&] { HistoryReview(door, call, game.roster); });
  else
    GuardUnexpectedFailures(kStepTooFew, [&] { TooFewPlayers(game); });

  GuardUnexpectedFailures(kStepBoard, [&] {
    DrawPlayBoard(game);
    ListThrowers(game);
  });
  if (StealIsOffered(call)) GuardUnexpectedFailures(kStepSteal, [&] { StealOffer(game); });
  GuardUnexpectedFailures(kStepArrival, [&] { ArrivalAnimation(game); });
  GuardUnexpectedFailures(kStepThrowing, [&] { StartPlay(game); });
  GuardUnexpectedFailures(kStepRemarks, [&] { OfferSnideRemarks(game); });
  // The trap is set only in the roster in memory, so the offer must run before EndTurn saves it.
  GuardUnexpectedFailures(kStepTrapOffer, [&] { TrapOffer(game); });
  GuardUnexpectedFailures(kStepEndTurn, [&] { EndTurn(game); });
  // EndTurn ends the call; the guard only hides that from the compiler.
  door.ReturnToBbs();
}

}  // namespace

void RunGameSession(Door& door) {
  // The call state and the roster live for the whole call.
  Game game(door);
  PlayCall(game);
}

}  // namespace flan
