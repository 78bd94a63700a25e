// Caller input: keys from the local keyboard and the caller's line, the
// five-minute time-out, and the checks every wait runs. Keys are read ahead
// into queues at every send and wait, so F10 is noticed anywhere and bytes
// that arrive during a pause neither get lost nor keep the wait awake.
#include <algorithm>
#include <string>

#include "door/session/door.h"

namespace flan {

namespace {
const std::string kF10("\0D", 2);
constexpr double kInputTimeoutSeconds = 5 * 60;
constexpr size_t kMaxQueued = 4096;
// At most this many line bytes are taken in one read-ahead, so that even an
// endless flood lets the caller's checks run.
constexpr size_t kMaxDrained = 16 * kMaxQueued;
// Output a screen may hold unsent before the door waits for it: more than
// any one screen of the game, so that a caller who reads gets every burst
// written once, at the next wait.
constexpr size_t kMostUnsent = 64 * 1024;
}  // namespace

void Door::ReadAhead() {
  for (;;) {
    std::string key = env_.console().ReadKey();
    if (key.empty()) break;
    if (key == kF10 && f10_enabled_ && !leaving_) SysopReturn();
    if (local_keys_.size() < kMaxQueued) local_keys_.push_back(std::move(key));
  }
  if (line_ == nullptr) return;
  // Keys beyond the queue are read and dropped: left unread, a flood would
  // wake every wait at once and turn a pause into a busy loop.
  for (size_t n = 0; n < kMaxDrained; ++n) {
    std::string key = line_->ReadKey();
    if (key.empty()) break;
    if (line_keys_.size() < kMaxQueued) line_keys_.push_back(std::move(key));
  }
}

void Door::CheckEvents() {
  ReadAhead();
  if (env_.HangupSignalled() && !leaving_) CarrierLost();
}

void Door::WaitUntil(std::optional<double> deadline) {
  // Output a screen has not taken yet is a send still going on: the time
  // limit holds over it as over every send.
  std::optional<double> until = deadline;
  if (!leaving_ && Unsent() > 0) {
    std::optional<double> limit = TimeLimitMoment();
    if (limit && (!until || *limit < *until)) until = limit;
  }
  env_.WaitForInput(until);
  CheckEvents();
  if (Unsent() > 0) CheckTimeLimit();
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
    env_.WaitForOutput(TimeLimitMoment());
    CheckEvents();
    CheckCarrier();
    CheckTimeLimit();
  }
}

std::optional<std::string> Door::TakeLocalKey() {
  if (local_keys_.empty()) return std::nullopt;
  std::string key = std::move(local_keys_.front());
  local_keys_.pop_front();
  return key;
}

std::optional<std::string> Door::TakeLineKey() {
  if (line_keys_.empty()) return std::nullopt;
  std::string key = std::move(line_keys_.front());
  line_keys_.pop_front();
  return key;
}

std::string Door::GetKey() {
  // Only a caller on the line times out; the sysop's keyboard may take as
  // long as it likes.
  std::optional<double> deadline;
  if (Remote()) deadline = env_.clock().Monotonic() + kInputTimeoutSeconds;
  CheckCarrier();
  ReadAhead();
  if (auto key = TakeLocalKey()) return *key;
  for (;;) {
    CheckCarrier();
    if (deadline && env_.clock().Monotonic() >= *deadline) InputTimeout();
    ReadAhead();
    if (auto key = TakeLineKey()) return *key;
    if (auto key = TakeLocalKey()) return *key;
    WaitUntil(deadline);
  }
}

std::string Door::AskYesNo() {
  for (;;) {
    const std::string key = GetKey();
    if (key.size() != 1) continue;
    const char c = key[0];
    if (c == 'Y' || c == 'y') return "Y";
    if (c == 'N' || c == 'n') return "N";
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
    std::string key;
    if (!type_ahead_.empty()) {
      key = type_ahead_.substr(0, 1);
      type_ahead_.erase(0, 1);
    } else {
      CheckCarrier();
      ReadAhead();
      if (auto local = TakeLocalKey()) {
        key = *local;
      } else if (auto line_key = TakeLineKey()) {
        key = *line_key;
      } else {
        WaitUntil(deadline);
        continue;
      }
    }
    unsigned char first = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
    if (key == "\r") {
      pending_text_.clear();
      SendLine();
      break;
    }
    // Terminals send DEL for the Backspace key; it erases as BS does.
    if (key == "\b" || key == "\a" || key == "\x7f") {
      if (!typed.empty()) {
        typed.pop_back();
        WriteLocal("\b \b");
        WriteLine("\b \b");
      }
      continue;
    }
    if (key.empty() || first < 32) continue;
    if (typed.size() >= 255) continue;
    WriteLocal(secret ? "*" : key);
    WriteLine(secret ? "*" : key);
    typed += key;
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
  if (local_keys_.size() > mark.local) local_keys_.resize(mark.local);
  if (line_keys_.size() > mark.line) line_keys_.resize(mark.line);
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
