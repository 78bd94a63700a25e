// Caller input: keys from the local keyboard and the caller's line, the
// five-minute time-out, and the checks every wait runs. Keys are read ahead
// into queues at every send and wait, so F10 is noticed anywhere and bytes
// that arrive during a pause neither get lost nor keep the wait awake.
#include <algorithm>
#include <string>
#include <variant>

#include <sodium.h>

#include "door/session/door.h"

namespace flan {

namespace {
constexpr double kInputTimeoutSeconds = 5 * 60;
}  // namespace

void KeyQueue::Push(Key key, uint64_t after_marks) {
  while (!dropping_.empty() && dropping_.front().second <= after_marks) dropping_.pop_front();
  if (!dropping_.empty() && dropping_.front().first <= after_marks) return;
  if (keys_.size() < kMostQueued) keys_.push_back({key, after_marks});
}

std::optional<Key> KeyQueue::Take() {
  if (keys_.empty()) return std::nullopt;
  const Key key = keys_.front().key;
  sodium_memzero(&keys_.front(), sizeof(Queued));
  keys_.pop_front();
  return key;
}

void KeyQueue::DropArrivedBetween(uint64_t from, uint64_t to) {
  if (from >= to) return;
  const auto kept = std::remove_if(keys_.begin(), keys_.end(), [&](const Queued& queued) {
    return queued.after_marks >= from && queued.after_marks < to;
  });
  // What remove_if leaves past the kept keys is wiped before it goes.
  for (auto it = kept; it != keys_.end(); ++it) sodium_memzero(&*it, sizeof(Queued));
  keys_.erase(kept, keys_.end());
  while (!dropping_.empty() && dropping_.back().second >= from) {
    from = std::min(from, dropping_.back().first);
    to = std::max(to, dropping_.back().second);
    dropping_.pop_back();
  }
  dropping_.push_back({from, to});
}

void Door::ReadAhead() {
  ReadLocalAhead();
  ReadLineAhead();
}

void Door::ReadLocalAhead() {
  while (std::optional<Key> key = env_.console().ReadKey()) {
    if (*key == kF10 && f10_enabled_ && !leaving_) SysopReturn();
    local_keys_.Push(*key, local_marks_);
  }
}

Door::TypingMark Door::MarkTyping() {
  ReadLocalAhead();
  TypingMark mark;
  mark.local = ++local_marks_;
  if (line_ != nullptr) mark.line = line_->MarkOutput();
  return mark;
}

void Door::DropTypedBetween(const TypingMark& from, const TypingMark& to) {
  local_keys_.DropArrivedBetween(from.local, to.local);
  line_keys_.DropArrivedBetween(from.line, to.line);
  // Answers stacked with ";" were typed before any output given since the
  // line they came with: a drop from the start takes them, and a stretch
  // that reads no keys began after them.
  if (from.local == 0 && from.line == 0) type_ahead_.clear();
}

void Door::DropTypedBeforePrompt() { DropTypedBetween({}, MarkTyping()); }

void Door::DropTypedSince(const TypingMark& since) { DropTypedBetween(since, MarkTyping()); }

void Door::ReadLineAhead() {
  if (line_ == nullptr) return;
  // What one read-ahead takes of a flood is bounded by the line's intake.
  while (std::optional<TerminalEvent> event = line_->Read()) {
    if (const Key* key = std::get_if<Key>(&*event)) {
      line_keys_.Push(*key, line_->LastReadAfterMarks());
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
  while (!leaving_ && (env_.console().Full() || (line_ != nullptr && line_->Full()))) {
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
  return ReadTypedLine(CursorCode(row, column) + std::string(prompt), true);
}

std::string Door::ReadTypedLine(std::string_view prompt, bool secret) {
  pending_text_ = prompt;
  SendWithChecks("", "");
  // A secret is what the caller types once the prompt shows: keys typed
  // before it (the rest of a burst that answered the last question, say)
  // were meant for something else.
  if (secret) DropTypedBeforePrompt();
  std::string typed;
  // A secret's characters stay in the one buffer, wiped as they are erased
  // (the caller wipes what it is given): a buffer grown anew would leave the
  // old one's copy behind.
  if (secret) typed.reserve(255);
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
        sodium_memzero(&typed.back(), 1);
        typed.pop_back();
        WriteLocal("\b \b");
        WriteLine("\b \b");
      }
      continue;
    }
    // A character with no code page 437 byte counts in a secret, as byte 0
    // (which no key types), so that a password chosen with one is refused
    // rather than cut short. Other named keys (arrows, function keys) and
    // control characters are passed over.
    const bool unkept = secret && key->Name() == KeyName::kNoCp437;
    if (!unkept && (!key->HasCharacter() || key->Byte() < 32)) continue;
    if (typed.size() >= 255) continue;
    const char character = unkept ? '\0' : key->Character();
    const std::string_view shown = secret ? std::string_view("*") : std::string_view(&character, 1);
    WriteLocal(shown);
    WriteLine(shown);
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

void Door::InputTimeout() {
  // Like every exit, the time-out switches F10 and the time checks off, so
  // its message is not followed by a second ending.
  leaving_ = true;
  Line("No input in 5 minutes!  Returning to BBS.");
  LeaveDoor(ExitReason::kInputTimeout);
}

}  // namespace flan
