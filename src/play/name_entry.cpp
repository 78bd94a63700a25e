#include "play/name_entry.h"

#include "gamefiles/names.h"

namespace flan {

namespace {

// One name, asked for on a clear screen until it can be stored. A name of
// nothing (or of blanks only) is asked for again: every caller who just
// pressed Enter would otherwise share one player. A tidied name has no
// blanks at its ends or doubled inside, which would make another player
// of the same look.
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

std::string EnterName(Door& door, const ProveName& prove) {
  const bool proved = static_cast<bool>(prove);
  for (;;) {
    const std::string first = AskName(door, "Please type your First name : ", proved);
    const std::string last = AskName(door, " Now type your last name please : ", proved);
    const std::string name = first + " " + last;
    for (;;) {
      door.ClearScreen();
      const std::string answer = Upper(door.InputAt(6, 10, name + " " + " < Do I have it right (y/n) "));
      if (answer == "N") break;
      if (answer != "Y") continue;
      if (!proved) return name;
      if (name.size() > kLongestTypedName) {
        door.ClearScreen();
        door.ShowAt(6, 10, "A name is at most " + std::to_string(kLongestTypedName) + " characters: type a shorter one.");
        door.Pause(3);
      } else if (prove(door, name)) {
        return name;
      }
      break;
    }
  }
}

bool AskColour(Door& door) {
  for (;;) {
    door.ClearScreen();
    const std::string answer = Upper(door.InputAt(6, 10, "Do you want color : "));
    if (answer == "N" || answer == "Y") return answer == "Y";
  }
}

}  // namespace flan
