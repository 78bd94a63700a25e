#include "platform/posix_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <span>
#include <utility>

#include "platform/posix_socket.h"
#include "platform/posix_termios.h"

namespace flan {

namespace {
constexpr size_t kLineFlushAt = 16384;
// A sequence from the caller's terminal may come in pieces over a slow or
// busy line: a lone ESC waits this long for the rest. At 300 bit/s a byte
// takes a thirtieth of a second.
constexpr double kLineEscapeWait = 0.15;
// Reads one ReadKey may make when what comes holds no key (noise, broken
// characters): a flood cannot keep it from returning.
constexpr int kReadsPerKey = 16;
// What the cursor-position question keeps of the terminal's bytes while it
// waits for the report.
constexpr size_t kProbeInputLimit = 4096;
// One read takes a key burst whole: a read that fills less than this found
// everything the kernel held, so no second read is needed to learn that.
constexpr size_t kReadSize = 4096;
// Between two waits at most this much is taken from the line, keys and
// telnet commands alike, so that a flood cannot keep the door from its
// checks, its output and its answers.
constexpr size_t kMostTakenPerWait = 16 * kReadSize;
// Telnet answers are owed to a client that reads them: one that lets this
// much of the door's output pile up unread gets no more of them.
constexpr size_t kMostAnswersHeld = 4096;

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b) &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}
}  // namespace

PosixLine::PosixLine(int in, int out, bool owned, SignalWatch& signals, std::string name)
    : in_(in), out_(out), owned_(owned), signals_(signals), name_(std::move(name)),
      in_stream_(in, in == out ? O_RDWR : O_RDONLY), decoder_(false, kLineEscapeWait) {
  if (out_ != in_) out_stream_ = SharedStream(out_, O_WRONLY);
  output_.UseStream(out_ != in_ ? out_stream_ : in_stream_);
}

PosixLine::~PosixLine() {
  for (auto it = terminals_.rbegin(); it != terminals_.rend(); ++it) {
    termios back = it->saved;
    // A device the door opened is closed here; with HUPCL that would
    // drop DTR and hang up the caller the BBS is about to take back.
    if (owned_) back.c_cflag &= ~HUPCL;
    // Output given up on stays given up: waiting for the terminal to
    // send it would keep the door from ending.
    tcsetattr(it->fd, hung_up_ || output_.Gone() ? TCSANOW : TCSADRAIN, &back);
  }
  out_stream_.Close();
  in_stream_.Close();
  if (owned_) close(in_);
}

void PosixLine::Configure(const LineSettings& settings) {
  bool in_is_tty = false;
  const int fds[] = {in_, out_};
  for (int fd : std::span(fds, in_ == out_ ? 1 : 2)) {
    bool known = false;
    for (const Saved& s : terminals_) known = known || s.fd == fd;
    if (known) {
      in_is_tty = in_is_tty || fd == in_;
      continue;
    }
    // One look tells a terminal (anything else fails it) and gives the
    // settings to restore.
    termios found{};
    if (tcgetattr(fd, &found) != 0) continue;
    if (fd == in_) in_is_tty = true;
    std::optional<termios> raw = LineTermios(found, settings);
    if (!raw) throw FileError{EINVAL, name_};
    // The other stream of the same terminal (the standard streams) finds
    // it set already: nothing to set, nothing to give back.
    if (SameSettings(found, *raw)) continue;
    terminals_.push_back({fd, found});
    if (tcsetattr(fd, TCSANOW, &*raw) != 0) throw FileError{errno, name_};
  }
  int bits = 0;
  modem_lines_ = in_is_tty && ioctl(in_, TIOCMGET, &bits) == 0;
  if (modem_lines_ && !modem_watch_) modem_watch_ = ModemWatch::ForDevice(in_);
}

void PosixLine::UseTelnet(TelnetCodec::Role role) {
  telnet_.emplace(role);
  // Nothing was written before: the offers go first.
  output_.Append(telnet_->Opening());
}

void PosixLine::Write(std::string_view bytes) {
  if (hung_up_) return;
  std::string translated;
  if (utf8_) {
    translated = translator_.Translate(bytes);
    bytes = translated;
  }
  if (telnet_) {
    output_.Append(TelnetCodec::Escape(bytes));
  } else {
    output_.Append(bytes);
  }
  if (output_.Unsent() >= kLineFlushAt) Flush();
}

bool PosixLine::Flush() {
  if (!hung_up_) output_.WriteNow();
  if (output_.Gone()) hung_up_ = true;
  return Carrier();
}

void PosixLine::CheckStill(double now, double limit) {
  if (hung_up_ || output_.StillFor(now) < limit) return;
  output_.GiveUp();
  hung_up_ = true;
}

void PosixLine::AfterRoomWait(short revents) {
  if (revents & (POLLHUP | POLLERR | POLLNVAL)) {
    // Not reported yet: the wait that saw it ends at once.
    hung_up_ = true;
    output_.GiveUp();
  } else if (revents != 0) {
    Flush();
  }
}

bool PosixLine::ByteWaiting() {
  if (next_ < input_.size()) return true;
  if (hung_up_) return false;
  const double now = MonotonicSeconds();
  if (nothing_waiting_.Stands(now)) return false;
  char buf[kReadSize];
  ssize_t n;
  do {
    n = in_stream_.Read(buf, sizeof buf);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
    nothing_waiting_.Renew(now);
    return false;
  }
  if (n <= 0) {
    hung_up_ = true;  // end of file or EIO: never read again
    return false;
  }
  const size_t got = static_cast<size_t>(n);
  taken_since_wait_ += got;
  if (got < sizeof buf || taken_since_wait_ >= kMostTakenPerWait) nothing_waiting_.Renew(now);
  input_.clear();
  next_ = 0;
  if (!telnet_) {
    input_.assign(buf, got);
    return true;
  }
  // A read of commands alone holds no key; the answers go out with the
  // next flush.
  std::string answers;
  telnet_->Decode(std::string_view(buf, got), input_, answers);
  if (output_.Unsent() < kMostAnswersHeld) output_.Append(answers);
  return !input_.empty();
}

unsigned char PosixLine::ReadByte() {
  if (next_ >= input_.size()) return 0;
  return static_cast<unsigned char>(input_[next_++]);
}

std::string PosixLine::ReadKey() {
  const double now = MonotonicSeconds();
  std::string key = decoder_.Next(now);
  for (int reads = 0; key.empty() && reads < kReadsPerKey && ByteWaiting(); ++reads) {
    decoder_.Feed(std::string_view(input_).substr(next_), now);
    next_ = input_.size();
    key = decoder_.Next(now);
  }
  return key;
}

void PosixLine::UseCharset(Charset charset) {
  utf8_ = charset == Charset::kUtf8;
  translator_ = Cp437ToUtf8();
  decoder_.SetUtf8(utf8_);
}

std::optional<int> PosixLine::AskCursorColumn(std::string_view probe, double seconds) {
  output_.Append(telnet_ ? TelnetCodec::Escape(probe) : std::string(probe));
  if (!Flush()) return std::nullopt;
  const double until = MonotonicSeconds() + seconds;
  std::string got;
  std::optional<int> column;
  for (;;) {
    while (got.size() < kProbeInputLimit && ByteWaiting()) {
      got.append(input_, next_);
      next_ = input_.size();
    }
    if (std::optional<CursorReport> report = FindCursorReport(got)) {
      got.erase(report->at, report->length);
      column = report->column;
      break;
    }
    const double left = until - MonotonicSeconds();
    if (left <= 0 || hung_up_ || got.size() >= kProbeInputLimit) break;
    // A termination signal ends the wait; the door's next wait takes it.
    pollfd fds[2] = {{in_, POLLIN, 0}, {signals_.fd(), POLLIN, 0}};
    const int ms = static_cast<int>(left * 1000) + 1;
    if (poll(fds, 2, ms) < 0 || fds[1].revents != 0) break;
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      hung_up_ = true;  // the door's next check ends the call
      break;
    }
    nothing_waiting_.Expire();
  }
  // What the caller typed meanwhile is kept as keys.
  decoder_.Feed(got, MonotonicSeconds());
  return column;
}

bool PosixLine::Carrier() {
  if (hung_up_) return false;
  if (!modem_lines_ && signals_.Hangup()) {
    hung_up_ = true;
    return false;
  }
  const double now = MonotonicSeconds();
  if (carrier_up_.Stands(now)) return true;
  if (modem_lines_) {
    int bits = 0;
    if (ioctl(in_, TIOCMGET, &bits) != 0) {
      hung_up_ = true;
      return false;
    }
    if ((bits & TIOCM_CAR) == 0) return false;
  } else {
    // A socket whose client closed its side reports POLLRDHUP alone.
    pollfd fd{in_, POLLIN | POLLRDHUP, 0};
    if (poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL | POLLRDHUP))) hung_up_ = true;
    if (hung_up_) return false;
  }
  carrier_up_.Renew(now);
  return true;
}

void PosixLine::AfterWait(short revents, double now) {
  if (revents & (POLLHUP | POLLERR | POLLNVAL)) {
    MarkHungUp();
    return;
  }
  taken_since_wait_ = 0;
  if (revents & POLLIN) {
    nothing_waiting_.Expire();
  } else {
    nothing_waiting_.Renew(now);
  }
  // A hang-up of a line without modem lines wakes the poll; carrier detect
  // does not, so that answer is not renewed here.
  if (!modem_lines_) carrier_up_.Renew(now);
}

void PosixLine::RaiseDtr() {
  int dtr = TIOCM_DTR;
  if (IsTty(out_)) ioctl(out_, TIOCMBIS, &dtr);
}

bool PosixLine::TakeNewHangUp() {
  if (!hung_up_ || hangup_reported_) return false;
  hangup_reported_ = true;
  return true;
}

}  // namespace flan
