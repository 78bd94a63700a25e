#include "platform/posix_console.h"

#include <poll.h>
#include <sys/stat.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>
#include <variant>

#include "platform/posix_socket.h"
#include "platform/posix_termios.h"

namespace flan {

namespace {
// A burst to the local screen is written once it grows this large, so that
// a long screen does not pile up.
constexpr size_t kConsoleFlushAt = 4096;
}  // namespace

PosixConsole::PosixConsole(int in, int out, bool utf8, Clock& clock)
    : in_(in), out_(out), clock_(clock), out_tty_(IsTty(out)), translate_(utf8 && out_tty_),
      eight_bit_terminal_(!utf8 && out_tty_), decoder_(translate_) {
  // Without a terminal to look at there is nobody at the keyboard either;
  // its terminal then keeps its normal mode, so that Ctrl-C there still
  // ends the program.
  if (out_tty_) keyboard_ = in;
}

void PosixConsole::TakeTerminal() {
  if (taken_) return;
  taken_ = true;
  if (keyboard_ >= 0) {
    // One look tells a terminal and gives the settings to restore; one that
    // has hung up already answers EIO, and its first read says it is lost.
    if (tcgetattr(in_, &saved_) == 0) {
      termios raw = ConsoleTermios(saved_);
      raw_ = tcsetattr(in_, TCSANOW, &raw) == 0;
    }
    keyboard_stream_ = SharedStream(in_, O_RDONLY);
    keyboard_ = keyboard_stream_.fd();
  } else {
    // No keyboard is read, but the standard input's end is still seen: a
    // socket, pipe or terminal tells it by hanging up; /dev/null or a file,
    // from which no key can come, is at its end already.
    struct stat st {};
    input_ended_ = fstat(in_, &st) == 0 && (S_ISREG(st.st_mode) || (S_ISCHR(st.st_mode) && !IsTty(in_)));
  }
  // The screen, most often the keyboard's own terminal, or a pipe or file
  // with no keyboard at all, is written without waiting, so that a reader
  // who stops reading never holds the door in a write; its flags stay the
  // BBS's (posix_stream.h).
  screen_ = SharedStream(out_, O_WRONLY);
  output_.UseStream(screen_);
}

void PosixConsole::Write(std::string_view bytes) {
  if (!has_screen_ || output_.Gone()) return;
  if (translate_) {
    output_.Append(translator_.Translate(bytes));
  } else if (eight_bit_terminal_) {
    output_.Append(WithoutC1Controls(bytes));
  } else {
    output_.Append(bytes);
  }
  if (output_.Unsent() >= kConsoleFlushAt) Flush();
}

void PosixConsole::Flush() {
  TakeTerminal();
  output_.WriteNow();
}

void PosixConsole::CheckStill(double now, double limit) {
  if (output_.StillFor(now) < limit) return;
  // Nobody reads this terminal any more: a local session has lost its
  // player; a remote call goes on without the sysop's screen.
  output_.GiveUp();
  terminal_lost_ = true;
}

std::optional<Key> PosixConsole::ReadKey() {
  TakeTerminal();
  const double now = clock_.Monotonic();
  for (;;) {
    if (std::optional<TerminalEvent> event = decoder_.Next(now)) {
      // The sysop's terminal is never asked where its cursor is.
      if (const Key* key = std::get_if<Key>(&*event)) return *key;
      continue;
    }
    if (keyboard_ < 0 || !intake_.MayRead(now)) return std::nullopt;
    char buf[256];
    const ssize_t n = keyboard_stream_.Read(buf, sizeof buf);
    if (n > 0) {
      intake_.Took(static_cast<size_t>(n), sizeof buf, now);
      decoder_.Feed(std::string_view(buf, static_cast<size_t>(n)), now);
      explicit_bzero(buf, static_cast<size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      intake_.FoundNothing(now);
      return std::nullopt;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      CloseKeyboard();
      return std::nullopt;
    }
  }
}

void PosixConsole::Watch(PollSet& poll, double now, bool keys, double still_limit) {
  TakeTerminal();
  if (keys && keyboard_ >= 0) {
    poll.Watch(keyboard_, POLLIN);
    if (std::optional<double> due = decoder_.Wait(now)) poll.AtMost(*due);
  } else if (keys && has_screen_ && !terminal_lost_) {
    if (input_ended_) {
      terminal_lost_ = true;
      poll.AtMost(0);
    } else {
      poll.Watch(in_, POLLRDHUP);
    }
  }
  const int room = output_.RoomFd();
  poll.Watch(room, POLLOUT);
  // A screen that has taken nothing for a while is seen to stop in time.
  if (room >= 0) poll.AtMost(still_limit - output_.StillFor(now));
}

bool PosixConsole::AfterPoll(const PollSet& poll, double now, bool keys) {
  bool news = false;
  if (keys && keyboard_ >= 0) {
    const short seen = poll.Seen(keyboard_, POLLIN);
    if (seen & POLLNVAL) {
      CloseKeyboard();
    } else {
      intake_.AfterWait(seen != 0, now);
    }
    news = seen != 0;
  } else if (keys && poll.Seen(in_, POLLRDHUP) != 0) {
    terminal_lost_ = true;
    news = true;
  }
  const int room = output_.RoomFd();
  const short room_seen = poll.Seen(room, POLLOUT);
  if (room_seen & (POLLERR | POLLNVAL)) {
    output_.GiveUp();
  } else if (room_seen != 0) {
    Flush();
  }
  return news;
}

void PosixConsole::CloseKeyboard() {
  if (keyboard_ < 0) return;
  // A terminal that hung up, or a file, pipe or socket at its end: nobody
  // is left to type.
  terminal_lost_ = true;
  keyboard_ = -1;
}

void PosixConsole::HandToCaller() {
  output_.Clear();
  Release();
}

void PosixConsole::Release() {
  if (output_.Unsent() > 0) Flush();
  taken_ = true;  // never taken again
  if (raw_) tcsetattr(in_, TCSANOW, &saved_);
  raw_ = false;
  keyboard_ = -1;
  keyboard_stream_.Close();
  screen_.Close();
  has_screen_ = false;
}

}  // namespace flan
