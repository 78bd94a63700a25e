// Caller input: keys from the local keyboard and the caller's line, the
// five-minute time-out, and the checks every wait runs. Keys are read ahead
// into queues at every send and wait, so F10 is noticed anywhere and bytes
// that arrive during a pause neither get lost nor keep the wait awake.
#include <algorithm>
#include <string>
#include <variant>

#include "door/session/door.h"

namespace flan {

namespace {
constexpr double kInputTimeoutSeconds = 5 * 60;
// Output a screen may hold unsent before the door waits for it: more than
// any one screen of the game, so that a caller who reads gets every burst
// written once, at the next wait.
constexpr size_t kMostUnsent = 64 * 1024;
}  // namespace

void Door::ReadAhead() {
  ReadLocalAhead();
  ReadLineAhead();
}

void Door::ReadLocalAhead() {
  while (std::optional<Key> key = env_.console().ReadKey()) {
    if (*key == kF10 && f10_enabled_ && !leaving_) SysopReturn();
    local_keys_.Push(*key);
  }
}

void Door::ReadLineAhead() {
  if (line_ == nullptr) return;
  // What one read-ahead takes of a flood is bounded by the line's intake.
  while (std::optional<TerminalEvent> event = line_->Read()) {
    if (const Key* key = std::get_if<Key>(&*event)) {
      line_keys_.Push(*key);
    } else if (asking_cursor_) {
      // What follows the answer waits for the character set it tells.
      cursor_report_ = std::get<CursorReport>(*event);
      return;
    }
    // A report that comes when nothing asks (too late for its question) is
    // nothing the caller typed.
  }
}

void Door::CheckEvents() {
  ReadAhead();
  if (env_.HangupSignalled() && !leaving_) CarrierLost();
}

void Door::WaitUntil(std::optional<double> deadline) {
  // Output a screen has not taken yet is a send still going on: the time
  // limit holds over it as over every send.
  const std::optional<double> until = Unsent() > 0 ? UntilTimeLimit(deadline) : deadline;
  env_.Wait({.deadline = until, .keys = true, .caller = true});
  CheckEvents();
  if (Unsent() > 0) CheckTimeLimit();
}

void Door::WaitForKey(std::optional<double> deadline) {
  // The caller's time runs out while the door waits for a key or a line as
  // well as while it sends: the time-limit exit comes at the deadline, not
  // with the next line sent after it.
  CheckTimeLimit();
  CheckLoginDeadline();
  WaitUntil(UntilTimeLimit(deadline));
  CheckTimeLimit();
  CheckLoginDeadline();
}

std::optional<double> Door::UntilTimeLimit(std::optional<double> deadline) {
  std::optional<double> limit = leaving_ ? std::nullopt : TimeLimitMoment();
  if (!leaving_ && login_deadline_ && (!limit || *login_deadline_ < *limit)) limit = login_deadline_;
  return limit && (!deadline || *limit < *deadline) ? limit : deadline;
}

size_t Door::Unsent() {
  size_t line = line_ != nullptr ? line_->Unsent() : 0;
  return std::max(env_.console().Unsent(), line);
}

void Door::KeepUpWithScreens() {
  // A screen that takes its output slower than the door writes it holds the
  // door here, in a wait that runs the checks of every wait and every send:
  // F10, the hang-up (a line that takes nothing for a minute is one) and
  // the time limit still end the call.
  while (!leaving_ && Unsent() >= kMostUnsent) {
    env_.Wait({.deadline = TimeLimitMoment(), .keys = true, .output_taken = true});
    CheckEvents();
    CheckCarrier();
    CheckTimeLimit();
  }
}

Key Door::GetKey() {
  // Only a caller on the line times out; the sysop's keyboard may take as
  // long as it likes.
  std::optional<double> deadline;
  if (Remote()) deadline = env_.clock().Monotonic() + kInputTimeoutSeconds;
  CheckCarrier();
  ReadAhead();
  if (auto key = local_keys_.Take()) return *key;
  for (;;) {
    CheckCarrier();
    if (deadline && env_.clock().Monotonic() >= *deadline) InputTimeout();
    ReadAhead();
    if (auto key = line_keys_.Take()) return *key;
    if (auto key = local_keys_.Take()) return *key;
    WaitForKey(deadline);
  }
}

std::string Door::AskYesNo() {
  for (;;) {
    const Key key = GetKey();
    if (key == 'Y' || key == 'y') return "Y";
    if (key == 'N' || key == 'n') return "N";
  }
}

std::string Door::InputLine(std::string_view prompt) { return ReadTypedLine(prompt, false); }

std::string Door::InputSecretAt(int row, int column, std::string_view prompt) {
  type_ahead_.clear();
  return ReadTypedLine(CursorCode(row, column) + std::string(prompt), true);
}

std::string Door::ReadTypedLine(std::string_view prompt, bool secret) {
  pending_text_ = prompt;
  SendWithChecks("", "");
  std::string typed;
  double deadline = env_.clock().Monotonic() + kInputTimeoutSeconds;
  for (;;) {
    if (env_.clock().Monotonic() >= deadline) InputTimeout();
    std::optional<Key> key;
    if (!type_ahead_.empty()) {
      key = type_ahead_[0];
      type_ahead_.erase(0, 1);
    } else {
      CheckCarrier();
      ReadAhead();
      key = local_keys_.Take();
      if (!key) key = line_keys_.Take();
      if (!key) {
        WaitForKey(deadline);
        continue;
      }
    }
    if (*key == '\r') {
      pending_text_.clear();
      SendLine();
      break;
    }
    // Terminals send DEL for the Backspace key; it erases as BS does.
    if (*key == '\b' || *key == '\a' || *key == '\x7f') {
      if (!typed.empty()) {
        typed.pop_back();
        WriteLocal("\b \b");
        WriteLine("\b \b");
      }
      continue;
    }
    // Named keys (arrows, function keys) and control characters are passed
    // over.
    if (!key->HasCharacter() || key->Byte() < 32) continue;
    if (typed.size() >= 255) continue;
    const std::string character(1, key->Character());
    WriteLocal(secret ? "*" : character);
    WriteLine(secret ? "*" : character);
    typed += character;
    CheckCarrier();
  }
  size_t p = secret ? std::string::npos : typed.find(';');
  if (p != std::string::npos) {
    std::string rest = typed.substr(p + 1);
    for (char& c : rest)
      if (c == ';') c = '\r';
    type_ahead_ += rest + "\r";
    typed.erase(p);
  }
  pending_text_.clear();
  pending_prefix_.clear();
  return typed;
}

std::string Door::InputAt(int row, int column, std::string_view prompt) {
  return InputLine(CursorCode(row, column) + std::string(prompt));
}

void Door::Pause(double seconds) {
  double until = env_.clock().Monotonic() + seconds;
  CheckCarrier();
  ReadAhead();
  while (env_.clock().Monotonic() < until) {
    WaitUntil(until);
    CheckCarrier();
  }
}

Door::TypedAhead Door::MarkTypedAhead() {
  ReadAhead();
  return {local_keys_.size(), line_keys_.size()};
}

void Door::DropTypedSince(const TypedAhead& mark) {
  ReadAhead();
  local_keys_.KeepFirst(mark.local);
  line_keys_.KeepFirst(mark.line);
}

void Door::DropTypingUntilQuiet(double quiet) {
  const double give_up = env_.clock().Monotonic() + kInputTimeoutSeconds;
  CheckCarrier();
  ReadAhead();
  double until = env_.clock().Monotonic() + quiet;
  for (;;) {
    if (!local_keys_.empty() || !line_keys_.empty()) {
      local_keys_.clear();
      line_keys_.clear();
      until = std::min(env_.clock().Monotonic() + quiet, give_up);
    }
    if (env_.clock().Monotonic() >= until) return;
    WaitUntil(until);
    CheckCarrier();
  }
}

void Door::InputTimeout() {
  // Like every exit, the time-out switches F10 and the time checks off, so
  // its message is not followed by a second ending.
  leaving_ = true;
  Line("No input in 5 minutes!  Returning to BBS.");
  LeaveDoor(ExitReason::kInputTimeout);
}

}  // namespace flan
