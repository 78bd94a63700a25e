// The session clock, the time limit and the sysop's status line. Elapsed
// time is measured on the monotonic clock from the start of the session, so
// a call that runs past midnight keeps its deadline and its time-outs.
#include <algorithm>
#include <cmath>
#include <string>

#include "door/session/door.h"

namespace flan {

int Door::SecondsOfDay() {
  if (clock_started_)
    return static_cast<int>(session_.SessionStart +
                            std::floor(env_.clock().Monotonic() - mono_start_));
  LocalTime t = env_.clock().Now();
  return t.hour * 3600 + t.minute * 60 + t.second;
}

int Door::Today() { return env_.clock().Now().day; }

void Door::StartSessionClock() {
  session_.SessionStart = SecondsOfDay();
  mono_start_ = env_.clock().Monotonic();
  session_.SessionDeadline = session_.SessionStart + SecondsAllowed(session_.MinutesText);
  clock_started_ = true;
}

std::optional<double> Door::TimeLimitMoment() {
  if (!clock_started_) return std::nullopt;
  // SecondsOfDay passes the deadline once a whole second more than the
  // allowance has gone by.
  return mono_start_ + static_cast<double>(session_.SessionDeadline - session_.SessionStart) + 1;
}

namespace {
// How long the time limit's message stands before the screen is cleared,
// as long as the other texts a caller reads on the way out.
constexpr double kTimeLimitReadingSeconds = 3;

int MinutesLeft(long deadline, long now) {
  return static_cast<int>(std::floor((deadline - now) / 60.0));
}
}  // namespace

void Door::CheckTimeLimit() {
  if (!clock_started_ || leaving_) return;
  if (SecondsOfDay() <= session_.SessionDeadline) return;
  leaving_ = true;
  // The limit may fall in the middle of a prompt or of a line being typed:
  // the message starts a line of its own, and stands a moment before the
  // clear takes it away.
  Line();
  SendRedLine("TIME LIMIT EXCEEDED!");
  Pause(kTimeLimitReadingSeconds);
  ClearScreen();
  LeaveDoor(ExitReason::kTimeLimit);
}

void Door::CheckLoginDeadline() {
  if (!login_deadline_ || leaving_ || env_.clock().Monotonic() < *login_deadline_) return;
  login_deadline_.reset();
  ClearScreen();
  ShowAt(6, 10, kLoginTimeText);
  // The leaving screen clears this one: time to read it first.
  Pause(3);
  ReturnToBbs();
}

void Door::WarnTimeLeft() {
  if (!clock_started_ || leaving_) return;
  long now = SecondsOfDay();
  if (now <= session_.SessionDeadline - 180) return;
  int m = MinutesLeft(session_.SessionDeadline, now);
  if (m == session_.LastWarned) return;
  std::string text = "** You have" + NumberText(m) + " minutes remaining! **";
  WriteLocal(text + "\r\n");
  session_.LastWarned = m;
  if (Remote()) WriteLine(text + "\n\a");
}

void Door::DrawStatusLine() {
  const std::string blanks(79, ' ');
  LocalScrollRegion(1, 25);
  LocalClear();
  LocalCursor(25, 1, false);
  LocalColour(1, 15);
  LocalWrite(blanks);
  // Before the session clock runs there are no minutes to show.
  std::string minutes = clock_started_ ? NumberText(MinutesLeft(session_.SessionDeadline, SecondsOfDay())) : "   ";
  std::string centre = session_.ProgramName + " " + session_.VersionText;
  int c = (79 - static_cast<int>(centre.size())) / 2;
  LocalCursor(24, 1, false);
  std::string name = " " + session_.StatusName;
  LocalWrite(name);
  int row = 24, column = 1 + static_cast<int>(name.size());
  if (column > c) c = column + 1;
  // Moving to a column writes blanks up to it; from beyond it, the cursor
  // goes to that column of the next row.
  auto move_to = [&](int target) {
    if (column > target) {
      ++row;
      column = target;
      LocalCursor(row, column, false);
    } else {
      LocalWrite(std::string(target - column, ' '));
      column = target;
    }
  };
  auto write = [&](const std::string& text) {
    LocalWrite(text);
    column += static_cast<int>(text.size());
  };
  move_to(c);
  write(centre);
  move_to(60);
  write("(" + session_.RateText + ")");
  move_to(76);
  write(minutes + " ");
  LocalColour(1, 15);
  LocalCursor(25, 1, false);
  LocalWrite(blanks);
  LocalCursor(25, 24, false);
  LocalWrite("[F10]=Return to BBS");
  LocalCursor(24, 80, false);
  LocalWrite(" ");
  LocalScrollRegion(1, 23);
  SendYellowLine(blanks);
  Line();
  LocalCursor(1, 1, true);
}

}  // namespace flan
