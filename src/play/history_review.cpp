#include "play/history_review.h"

#include <optional>
#include <string>

#include "gamefiles/colour_scheme.h"
#include "gamefiles/history.h"

namespace flan {

namespace {
const std::string kBlank65(65, ' ');
}  // namespace

void HistoryReview(Door& door, const CallState& call, const PlayerRoster& roster) {
  const int slot = call.CallerSlot;
  if (!IsRosterSlot(slot)) return;
  // A newcomer who joined in this call has no history yet: what the slot's
  // file still holds was written to its last player, and goes at the save.
  std::optional<ShownHistory> shown;
  if (!roster.NameAtLoad[slot].empty()) shown = ReadHistoryForReview(door.files(), slot);
  if (!shown) {
    door.ClearScreen();
    SelectColourPair(door, call, 3);
    const char* rows[] = {
        nullptr,
        nullptr,
        "                   Looks like your lucky day                     ",
        "                   No one has thrown pies at you                 ",
        "                   Since last night!                             ",
        nullptr,
        "                        Hit any key                              ",
        nullptr,
        nullptr,
    };
    for (int i = 0; i < 9; ++i) door.ShowAt(7 + i, 10, rows[i] ? rows[i] : kBlank65);
    door.GetKey();
    return;
  }

  door.ClearScreen();
  SelectColourPair(door, call, 2);
  door.ShowAt(5, 10, "Well...well.. looks like you've been the target for some");
  door.ShowAt(6, 10, "of the users.  Let's take a look at your adventures.    ");
  door.ShowAt(20, 32, "<<Press any Key>>");
  door.GetKey();

  door.ClearScreen();
  door.Send("\n");
  int page = 0;
  door.ShowAt(1, 1);
  for (HistoryItemReader items(shown->text); std::optional<std::string> item = items.Next();) {
    door.Line(*item);
    if (++page > 20) {
      door.Send(" << Press Any Key >>");
      door.GetKey();
      page = 0;
      door.ClearScreen();
      door.Send("\n");
    }
  }
  // Shown: only its length and digest are needed from here on.
  std::string().swap(shown->text);
  door.Send("\n");
  door.Line("            Your current score is " + NumberText(roster[slot].PlayerPoints));
  door.Line("            Do you Want to Delete this file ? (Y/N)");
  if (door.AskYesNo() == "Y") RemoveShownHistory(door.files(), slot, *shown);
}

}  // namespace flan
