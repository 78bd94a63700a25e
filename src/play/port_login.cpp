#include "play/port_login.h"

#include "door/base/steps.h"
#include "door/base/text.h"
#include "gamefiles/passwords.h"
#include "gamefiles/roster.h"

namespace flan {

namespace {

// A wrong password costs the caller this long, beside the hash's own time,
// so that a line cannot try many in a minute.
constexpr double kWrongPasswordPause = 2;
constexpr double kReadingPause = 3;

// Whether the roster holds `name`, without regard to case: a BBS caller's
// "JANE DOE" is not to be met by a port's "Jane Doe" either.
bool OnTheRoster(Files& files, const std::string& name) {
  const std::optional<RosterRows> rows = ReadRosterRows(files);
  if (!rows) return false;
  const std::string wanted = Upper(name);
  for (int slot = 1; slot <= kRosterSlots; ++slot)
    if (!(*rows)[slot].PlayerName.empty() && Upper((*rows)[slot].PlayerName) == wanted) return true;
  return false;
}

void Tell(Door& door, int row, const std::string& text, double pause) {
  door.ShowAt(row, 10, text);
  door.Pause(pause);
}

[[noreturn]] void EndCall(Door& door, const std::string& why) {
  // The leaving screen clears this one: the caller gets time to read why.
  door.ClearScreen();
  Tell(door, 6, why, kReadingPause);
  door.ReturnToBbs();
}

void GivePassword(Door& door, const std::string& name, const std::string& hash) {
  for (int attempt = 1;; ++attempt) {
    door.ClearScreen();
    const std::string typed = door.InputSecretAt(6, 10, "Password for " + name + " : ");
    if (PasswordMatches(hash, typed)) return;
    if (attempt == kPasswordTries) EndCall(door, "Three wrong passwords. Goodbye.");
    Tell(door, 8, "That is not the password of " + name + ".", kWrongPasswordPause);
  }
}

// False when another line's caller chose a password for the name first.
bool ChoosePassword(Door& door, const std::string& name) {
  for (int attempt = 1;; ++attempt) {
    door.ClearScreen();
    door.ShowAt(4, 10, name + " is a new name here: choose a password for it.");
    door.ShowAt(5, 10, "You will be asked for it at every call.");
    std::string prompt = "Password (";
    prompt += std::to_string(kShortestPassword);
    prompt += " characters or more) : ";
    const std::string first = door.InputSecretAt(7, 10, prompt);
    std::string problem;
    // A password is kept as its code page 437 bytes: a character without
    // one (InputSecretAt gives it as byte 0) would be lost from it.
    if (first.find('\0') != std::string::npos) {
      problem = "That password has a character this door cannot keep: choose another.";
    } else if (first.size() < kShortestPassword) {
      problem = "That password is too short.";
    } else if (door.InputSecretAt(9, 10, "The same password again : ") != first) {
      problem = "The two passwords were not the same.";
    } else {
      if (!AddPassword(door.files(), name, HashPassword(first))) {
        Tell(door, 11, "Another caller has just taken that name.", kReadingPause);
        return false;
      }
      return true;
    }
    if (attempt == kPasswordTries) EndCall(door, "No password was chosen. Goodbye.");
    Tell(door, 11, problem, kWrongPasswordPause);
  }
}

}  // namespace

bool PortLogin(Door& door, const std::string& name) {
  const std::optional<std::string> hash = FindPassword(door.files(), name);
  if (hash && !hash->empty()) {
    GivePassword(door, name, *hash);
    return true;
  }
  // A forgotten password's row keeps the name the port's.
  if (!hash && OnTheRoster(door.files(), name)) {
    door.ClearScreen();
    Tell(door, 6, name + " plays through the board: choose another name.", kReadingPause);
    return false;
  }
  return ChoosePassword(door, name);
}

}  // namespace flan
