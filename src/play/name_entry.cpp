#include "play/name_entry.h"

#include "play/port_login.h"

namespace flan {

namespace {

// One name, asked for on a clear screen until it can be stored. A name of
// nothing (or of blanks only) is asked for again: every caller who just
// pressed Enter would otherwise share one player.
std::string AskName(Door& door, std::string_view prompt) {
  for (;;) {
    door.ClearScreen();
    const std::string name = door.InputAt(6, 10, prompt);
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
  // A caller on the line proves the name with its password (port_login.h);
  // the console's player is the sysop's own.
  for (bool confirmed = false; !confirmed;) {
    first = AskName(door, "Please type your First name : ");
    last = AskName(door, " Now type your last name please : ");
    for (;;) {
      door.ClearScreen();
      const std::string answer = Upper(door.InputAt(6, 10, first + " " + last + " " + " < Do I have it right (y/n) "));
      if (answer == "N") break;
      if (answer == "Y") {
        confirmed = door.session().LocalSession || PortLogin(door, first + " " + last);
        break;
      }
    }
  }
  game.call.CallerName = first + " " + last;
  for (;;) {
    door.ClearScreen();
    const std::string answer = Upper(door.InputAt(6, 10, "Do you want color : "));
    if (answer == "N" || answer == "Y") {
      game.call.UseColour = answer == "Y" ? 1 : 0;
      return;
    }
  }
}

}  // namespace flan
