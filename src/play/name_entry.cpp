#include "play/name_entry.h"

#include "gamefiles/names.h"
#include "play/port_login.h"

namespace flan {

namespace {

// One name, asked for on a clear screen until it can be stored. A name of
// nothing (or of blanks only) is asked for again: every caller who just
// pressed Enter would otherwise share one player. A caller on the line
// gets the name tidied (names.h): blanks at its ends or doubled inside
// would make another player of the same look.
std::string AskName(Door& door, std::string_view prompt, bool tidy) {
  for (;;) {
    door.ClearScreen();
    std::string name = door.InputAt(6, 10, prompt);
    if (tidy) name = TidyName(name);
    if (name.find_first_not_of(' ') != std::string::npos && NameIsStorable(name)) return Capitalise(name);
  }
}

}  // namespace

std::string Capitalise(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 32);
  return out;
}

void EnterCallerName(Game& game) {
  Door& door = game.door;
  std::string first, last;
  // A caller on the line proves the name with its password (port_login.h),
  // within two minutes of the connection; the console's player is the
  // sysop's own, and types the names as they come.
  const bool on_line = !door.session().LocalSession;
  if (on_line) door.SetLoginDeadline(door.StartMoment() + kLoginSeconds);
  for (bool confirmed = false; !confirmed;) {
    first = AskName(door, "Please type your First name : ", on_line);
    last = AskName(door, " Now type your last name please : ", on_line);
    for (;;) {
      door.ClearScreen();
      const std::string answer = Upper(door.InputAt(6, 10, first + " " + last + " " + " < Do I have it right (y/n) "));
      if (answer == "N") break;
      if (answer != "Y") continue;
      if (!on_line) {
        confirmed = true;
      } else if (first.size() + 1 + last.size() > kLongestTypedName) {
        door.ClearScreen();
        door.ShowAt(6, 10, "A name is at most " + std::to_string(kLongestTypedName) + " characters: type a shorter one.");
        door.Pause(3);
      } else {
        confirmed = PortLogin(door, first + " " + last);
      }
      break;
    }
  }
  door.SetLoginDeadline(std::nullopt);
  game.call.CallerName = first + " " + last;
  for (;;) {
    door.ClearScreen();
    const std::string answer = Upper(door.InputAt(6, 10, "Do you want color : "));
    if (answer == "N" || answer == "Y") {
      game.call.UseColour = answer == "Y";
      return;
    }
  }
}

}  // namespace flan
