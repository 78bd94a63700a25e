#include "play/port_login.h"

#include <cmath>

#include "door/base/steps.h"
#include "door/base/text.h"
#include "gamefiles/caller_keys.h"
#include "gamefiles/names.h"
#include "gamefiles/passwords.h"
#include "gamefiles/vouchers.h"

namespace flan {

namespace {

// A wrong password costs the caller this long, beside the hash's own time,
// so that a line cannot try many in a minute.
constexpr double kWrongPasswordPause = 2;
constexpr double kReadingPause = 3;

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

double WallNow(Door& door) { return WallSeconds(door.env().clock().Now()); }

std::string Whole(double value) { return std::to_string(static_cast<long long>(std::ceil(value))); }

// The journal (or wherever the system keeps the door's complaints) learns
// of every wrong password, and from where, so that a sysop sees a guesser.
void LogWrongPassword(Door& door, const std::string& name, const WrongPasswords& run) {
  const std::optional<std::string> from = door.env().CallerAddress();
  door.env().LogToSystem("wrong password for \"" + name + "\" from " + (from ? *from : "an unknown address") + " (" +
                             Whole(run.count) + " in a row)",
                         LogPriority::kRefusal);
}

// A name that guessers have tried lately is asked for its password only
// once its wait is over, counted from the last wrong password on any line.
// A wait that would outlast the time to log in ends the call at once.
void WaitForTurn(Door& door, const std::string& name) {
  for (;;) {
    const double now = WallNow(door);
    const double wait = WaitBeforeTry(WrongPasswordsOf(door.files(), name, now), now);
    if (wait <= 0 && TakeTurn(door.files(), name, now)) return;
    // Another line's caller took the turn a moment ago: the next one is a
    // wait away again.
    if (wait <= 0) continue;
    const std::optional<double> deadline = door.LoginDeadline();
    if (deadline && door.env().clock().Monotonic() + wait >= *deadline) {
      door.NoteCallEnding("refused (too many wrong passwords for \"" + name + "\" lately)");
      EndCall(door, "Too many wrong passwords for " + name + " lately. Call again in " + Whole(wait) + " seconds.");
    }
    door.ClearScreen();
    Tell(door, 6, "Too many wrong passwords for " + name + " lately: wait " + Whole(wait) + " seconds.", wait);
  }
}

void GivePassword(Door& door, const std::string& name, const std::string& hash) {
  for (int attempt = 1;; ++attempt) {
    WaitForTurn(door, name);
    door.ClearScreen();
    std::string typed = door.InputSecretAt(6, 10, "Password for " + name + " : ");
    const bool right = PasswordMatches(hash, typed);
    WipeSecret(typed);
    if (right) {
      ForgetWrongPasswords(door.files(), name);
      return;
    }
    LogWrongPassword(door, name, NoteWrongPassword(door.files(), name, WallNow(door)));
    if (attempt == kPasswordTries) {
      door.NoteCallEnding("refused (three wrong passwords for \"" + name + "\")");
      EndCall(door, "Three wrong passwords. Goodbye.");
    }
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
    std::string first = door.InputSecretAt(7, 10, prompt);
    std::string problem;
    // A password is kept as its code page 437 bytes: a character without
    // one (InputSecretAt gives it as byte 0) would be lost from it.
    if (first.find('\0') != std::string::npos) {
      problem = "That password has a character this door cannot keep: choose another.";
    } else if (first.size() < kShortestPassword) {
      problem = "That password is too short.";
    } else {
      std::string again = door.InputSecretAt(9, 10, "The same password again : ");
      const bool same = again == first;
      WipeSecret(again);
      if (!same) problem = "The two passwords were not the same.";
    }
    if (problem.empty()) {
      const std::string hash = HashPassword(first);
      WipeSecret(first);
      const Choice choice = AddPassword(door.files(), name, hash);
      if (choice == Choice::kStored) return true;
      Tell(door, 11, choice == Choice::kTaken ? "Another caller has just taken that name." : LookAlikeText(name),
           kReadingPause);
      return false;
    }
    WipeSecret(first);
    if (attempt == kPasswordTries) {
      door.NoteCallEnding("refused (no password chosen for \"" + name + "\")");
      EndCall(door, "No password was chosen. Goodbye.");
    }
    Tell(door, 11, problem, kWrongPasswordPause);
  }
}

// Whether every held name `name` looks like is one a board vouches for.
bool AllThroughBoards(Files& files, const std::vector<std::string>& alike) {
  for (const std::string& held : alike) {
    const std::string voucher = VoucherOf(files, held);
    if (voucher.empty() || voucher == kVouchedByPort) return false;
  }
  return true;
}

// The fingerprint of the key the caller came by over ssh, if any.
std::string CallerFingerprint(Door& door) {
  const std::optional<std::string> key = door.env().CallerKey();
  return key ? KeyFingerprint(*key) : std::string();
}

// After a right password, a caller who came by a key not yet tied to the
// name is offered the tie, once a call.
void OfferKeyTie(Door& door, const std::string& name, const std::string& fingerprint) {
  if (fingerprint.empty() || KeyTied(door.files(), name, fingerprint)) return;
  for (;;) {
    door.ClearScreen();
    door.ShowAt(6, 10, "Your key is " + fingerprint + ".");
    const std::string answer = Upper(door.InputAt(8, 10, std::string(kKeyTieQuestion) + " (y/n) "));
    if (answer == "N") return;
    if (answer != "Y") continue;
    TieKey(door.files(), name, fingerprint);
    Tell(door, 10, "This key stands for your password from now on.", kReadingPause);
    return;
  }
}

}  // namespace

std::string LookAlikeText(const std::string& name) {
  return name + " is too like the name of another player: choose another name.";
}

bool PortLogin(Door& door, const std::string& name) {
  Files& files = door.files();
  // A hash file an older door left readable by the nodes' group is made
  // the port's alone before anything of it is used.
  KeepPasswordsPrivate(files);
  const std::string voucher = VoucherOf(files, name);
  if (voucher == kVouchedByPort) {
    const std::optional<std::string> hash = FindPassword(files, name);
    if (hash && !hash->empty()) {
      // A key tied to the name stands for its password: no guess is made,
      // so no wait for guessers holds it back.
      const std::string fingerprint = CallerFingerprint(door);
      if (KeyTied(files, name, fingerprint)) {
        const std::optional<std::string> from = door.env().CallerAddress();
        door.env().LogToSystem("\"" + name + "\" came in by the key " + fingerprint + " from " +
                                   (from ? *from : "an unknown address"),
                               LogPriority::kNote);
        return true;
      }
      GivePassword(door, name, *hash);
      OfferKeyTie(door, name, fingerprint);
      return true;
    }
    // A forgotten password: the name stays the port's, and chooses anew.
    return ChoosePassword(door, name);
  }
  const std::vector<std::string> alike = voucher.empty() ? HeldNamesMeant(HeldNames(files), name)
                                                         : std::vector<std::string>{name};
  if (!alike.empty()) {
    door.ClearScreen();
    Tell(door, 6, AllThroughBoards(files, alike) ? name + " plays through the board: choose another name." : LookAlikeText(name),
         kReadingPause);
    return false;
  }
  return ChoosePassword(door, name);
}

}  // namespace flan
