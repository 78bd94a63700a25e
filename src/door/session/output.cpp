// Output to both screens: the caller's line gets ANSI codes and CR line
// ends; the local console gets the same stream plus a few direct screen
// operations (realised as ANSI sequences on the same terminal).
#include <string>
#include <utility>

#include "door/session/door.h"

namespace flan {

namespace {
const std::string kEsc = "\x1b";

// Digits of a number without its sign position.
std::string Unsigned(int n) { return NumberText(n).substr(1); }

// ANSI colour index of a PC text colour 0-7.
int AnsiIndex(int pc) {
  static const int kMap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kMap[pc & 7];
}
}  // namespace

std::string CursorCode(int row, int column) {
  return kEsc + "[" + Unsigned(row) + "H" + kEsc + "[" + Unsigned(column) + "C";
}

Door::Door(Env& env, DoorConfig config, MoreSettings settings)
    : env_(env), config_(std::move(config)), settings_(std::move(settings)), started_at_(env.clock().Monotonic()) {}

Door::~Door() = default;

// Every byte for either screen goes through these two: a screen whose
// buffer is full holds the door here until it takes some (the echo of each
// key as much as a whole screen), so that a reader who stops reading costs
// no more memory than the bound.
void Door::WriteLocal(std::string_view bytes) {
  if (!env_.console().HasScreen()) return;
  env_.console().Write(bytes);
  if (env_.console().Full()) KeepUpWithScreens();
}

void Door::WriteLine(std::string_view bytes) {
  if (line_ == nullptr) return;
  line_->Write(bytes);
  if (line_->Full()) KeepUpWithScreens();
}

void Door::SendText() {
  CheckEvents();
  WriteLocal(pending_prefix_ + pending_text_);
  CheckCarrier();
  if (Remote()) {
    WriteLine(pending_prefix_);
    WriteLine(pending_text_);
  }
  pending_text_.clear();
  pending_prefix_.clear();
  KeepUpWithScreens();
}

void Door::SendLine() { SendWithChecks("\r\r\n", "\r\n"); }

void Door::SendWithChecks(std::string_view local_end, std::string_view line_end) {
  CheckEvents();
  WriteLocal(pending_text_ + std::string(local_end));
  if (Remote()) {
    WriteLine(pending_prefix_);
    pending_prefix_.clear();
    WriteLine(pending_text_ + std::string(line_end));
  }
  if (Remote()) CheckCarrier();
  CheckTimeLimit();
  WarnTimeLeft();
  pending_text_.clear();
  KeepUpWithScreens();
}

void Door::SendRedLine(std::string_view text) {
  LocalColour(12, 0);
  pending_prefix_ = red_code_;
  pending_text_ = text;
  SendLine();
}

void Door::SendYellowLine(std::string_view text) {
  LocalColour(14, 0);
  pending_prefix_ = yellow_code_;
  pending_text_ = text;
  SendLine();
}

void Door::SendWhiteLine(std::string_view text) {
  LocalColour(15, 0);
  pending_prefix_ = white_code_;
  pending_text_ = text;
  SendLine();
}

void Door::UseColourCodes() {
  red_code_ = kEsc + "[1;31;40m";
  yellow_code_ = kEsc + "[1;33;40m";
  white_code_ = kEsc + "[1;37;40m";
}

void Door::UseMonoCodes() {
  red_code_.clear();
  yellow_code_.clear();
  white_code_.clear();
}

void Door::ClearScreen() {
  const std::string clear = kEsc + "[40m" + kEsc + "[2J" + kEsc + "[1H";
  WriteLine(clear + "\r");
  WriteLocal(clear + "\r\n");
  DrawStatusLine();
}

void Door::ShowAt(int row, int column, std::string_view text) {
  Send(CursorCode(row, column) + std::string(text));
}

void Door::Send(std::string_view text) {
  pending_text_ = text;
  SendText();
}

void Door::SendInColour(int fore, int back, std::string_view text) { Send(ColourCode(fore, back) + std::string(text)); }

void Door::Line(std::string_view text) {
  pending_text_ = text;
  SendLine();
}

void Door::LocalScrollRegion(int top, int bottom) {
  scroll_top_ = top;
  scroll_bottom_ = bottom;
  // Setting the region also puts the cursor at its top, as the console's
  // own scroll-region operation does.
  WriteLocal(kEsc + "[" + Unsigned(top) + ";" + Unsigned(bottom) + "r" + kEsc + "[" +
             Unsigned(top) + ";1H");
}

void Door::LocalClear() {
  std::string bytes;
  if (scroll_top_ == 1 && scroll_bottom_ == 25) {
    bytes = kEsc + "[2J";
  } else {
    for (int r = scroll_top_; r <= scroll_bottom_; ++r) bytes += kEsc + "[" + Unsigned(r) + ";1H" + kEsc + "[2K";
  }
  bytes += kEsc + "[" + Unsigned(scroll_top_) + ";1H";
  WriteLocal(bytes);
}

void Door::LocalColour(int fore, int back) {
  int f = fore & 15, b = back & 15;
  std::string fg = std::to_string(f < 8 ? 30 + AnsiIndex(f) : 90 + AnsiIndex(f));
  std::string bg = std::to_string(b < 8 ? 40 + AnsiIndex(b) : 100 + AnsiIndex(b));
  WriteLocal(kEsc + "[0;" + fg + ";" + bg + "m");
}

void Door::LocalCursor(int row, int column, bool shown) {
  WriteLocal(kEsc + "[" + Unsigned(row) + ";" + Unsigned(column) + "H" + kEsc +
             (shown ? "[?25h" : "[?25l"));
}

void Door::LocalWrite(std::string_view text) { WriteLocal(text); }

std::string Door::JoinPath(std::string_view dir, std::string_view name) {
  return ConfiguredPath(env_.files(), dir, name);
}

}  // namespace flan
