#include "play/remarks.h"

#include "gamefiles/colour_scheme.h"
#include "gamefiles/history.h"
#include "play/board.h"
#include "play/call_history.h"

namespace flan {

namespace {

const std::string kVerticalLine = "\xB3";
const std::string kBlank41(41, ' ');
const std::string kBlank46(46, ' ');
constexpr Key kEnter = '\r';
constexpr Key kBackspace = '\b';
// What most terminals send for the Backspace key.
constexpr Key kDelete = '\x7f';
constexpr Key kEscape = '\x1b';

// The box on the left that asks for the addressee; the cursor waits after
// its colon.
void ShowTargetPrompt(Door& door) {
  door.ShowAt(7, 1, kBlank41);
  door.ShowAt(5, 1, " Enter the letter of the user you want   ");
  door.ShowAt(6, 1, "  to leave a 5 lines smart remark to:    ");
  door.ShowAt(7, 1, kBlank41);
  door.ShowAt(8, 1, "      Enter 0 (zero) to quit :           ");
  door.ShowAt(9, 1, kBlank41);
  door.ShowAt(8, 31);
}

// The editor of one remark: line after line below the prompt, each with
// the vertical line at its right end. Returns every line it opened, the
// empty ones included; escape ends the remark on the line it is typed in.
std::vector<std::string> EditRemark(Door& door) {
  std::vector<std::string> lines;
  std::string carry;
  for (int n = 1; n <= kRemarkLines; ++n) {
    std::string line = std::move(carry);
    carry.clear();
    door.ShowAt(14 + n, 46, kVerticalLine);
    door.ShowAt(14 + n, 1, std::string(" ").append(std::to_string(n)).append("> ").append(line));
    bool escaped = false;
    for (;;) {
      const Key key = door.GetKey();
      if (key == kEnter) break;
      if (key == kEscape) {
        escaped = true;
        break;
      }
      if (key == kBackspace || key == kDelete) {
        // Never further back than the start of this line.
        if (!line.empty()) {
          line.pop_back();
          door.Send(kEraseSequence);
        }
        continue;
      }
      if (!IsRemarkCharacter(key)) continue;
      const std::string character(1, key.Character());
      door.Send(character);
      line += character;
      if (line.size() <= kRemarkWidth) continue;
      carry = WrapRemarkLine(line);
      std::string erase;
      for (size_t i = 0; i < carry.size(); ++i) erase += kEraseSequence;
      if (!erase.empty()) door.Send(erase);
      door.ShowAt(14 + n, 46, kVerticalLine);
      break;
    }
    lines.push_back(std::move(line));
    if (escaped) break;
  }
  // A word carried out of the fifth line has nowhere to go.
  return lines;
}

// After the remark: "Y" types it again from the addressee on, Enter keeps
// it; keys typed before the question shows (the rest of a paste that ran
// past the editor's end) count for neither. Returns true to keep it.
bool ConfirmRemark(Door& door) {
  door.ShowAt(13, 1, " Thankyou, End of Message. Hit [ENTER]  ");
  door.ShowAt(12, 1, "Press (Y) if you want to re-type message");
  door.DropTypedBeforePrompt();
  for (;;) {
    const Key key = door.GetKey();
    if (key == 'Y' || key == 'y') return false;
    if (key == kEnter) return true;
  }
}

// The name a saved remark is signed with. An onlooker has no roster row;
// the remark carries the name the caller came with rather than none.
std::string WriterName(const Game& game) {
  if (game.call.CallerSlot == 0) return game.call.CallerName;
  return game.roster[game.call.CallerSlot].PlayerName;
}

// Clears the editor rows and the confirmation once a remark is saved; the
// prompt and the list stay, and the cursor goes back after the prompt.
void ClearAfterSaving(Game& game) {
  Door& door = game.door;
  SelectColourPair(door, game.call, 8);
  for (int r = 15; r <= 20; ++r) door.ShowAt(r, 1, kBlank46);
  door.ShowAt(12, 1, kBlank46);
  door.ShowAt(13, 1, kBlank46);
  SelectColourPair(door, game.call, 6);
  door.ShowAt(8, 31);
}

// Asks for addressees and takes remarks until the caller presses "0" or
// has saved the call's last remark.
void TakeRemarks(Game& game) {
  Door& door = game.door;
  ShowTargetPrompt(door);
  for (;;) {
    const Key key = door.GetKey();
    SelectColourPair(door, game.call, 7);
    if (key == '0') return;
    const int target = SlotFromKey(key, game.roster);
    if (target == 0) continue;
    door.ShowAt(13, 2, " Press escape when finished ");
    const std::vector<std::string> remark = EditRemark(door);
    if (!ConfirmRemark(door)) {
      ShowTargetPrompt(door);
      continue;
    }
    AppendForCall(game, target, RemarkBlock(WriterName(game), remark));
    ClearAfterSaving(game);
    // Five remarks make a full call; the trap offer follows.
    if (++game.call.RemarksSaved >= kRemarksPerCall) return;
  }
}

}  // namespace

std::string WrapRemarkLine(std::string& line) {
  if (line.size() <= kRemarkWidth) return "";
  const size_t last = line.size() - 1;
  for (size_t back = 0; back < kWrapReach && back <= last; ++back) {
    const size_t p = last - back;
    if (line[p] != ' ') continue;
    std::string carry = line.substr(p + 1);
    line.erase(p + 1);
    return carry;
  }
  return "";
}

bool IsRemarkCharacter(Key key) {
  if (!key.HasCharacter()) return false;
  const unsigned char c = key.Byte();
  return c >= 32 && c != 127 && c != '"';
}

void ShowTargetList(Game& game) {
  Door& door = game.door;
  for (int s = 1; s <= kRosterSlots; ++s) {
    const PlayerRow& row = game.roster[s];
    if (row.PlayerName.empty()) continue;
    SelectColourPair(door, game.call, 6);
    // A longer name is cut to the 28 characters the list gives it.
    std::string name = row.PlayerName.substr(0, kBoardNameWidth);
    name.resize(kBoardNameWidth, ' ');
    door.ShowAt(s + 1, 47, std::string("[").append(1, SlotLetter(s)).append("] ").append(name));
    door.ShowAt(s + 1, 74, PointsText(row.PlayerPoints));
  }
}

void OfferSnideRemarks(Game& game) {
  Door& door = game.door;
  door.ClearScreen();
  SelectColourPair(door, game.call, 5);
  door.ShowAt(5, 20, "Do you want to leave a message");
  door.ShowAt(6, 20, "to any of the players ? (Y/N) ");
  const std::string answer = door.AskYesNo();
  door.ClearScreen();
  ShowTargetList(game);
  if (answer == "N") return;
  SelectColourPair(door, game.call, 7);
  TakeRemarks(game);
}

}  // namespace flan
