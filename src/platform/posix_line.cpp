#include "platform/posix_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <string.h>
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
// One read takes a key burst whole.
constexpr size_t kReadSize = 4096;
// Where carrier detect cannot wake a wait, the wait looks this often.
constexpr double kModemPollSeconds = 0.1;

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
  raw_ = settings.rlogin;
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
  // What the kernel holds from the caller is looked at before a write that
  // may hand a mark on, not after it: once the bytes are out the caller's
  // answer can be back before the door looks (a busy machine may pause the
  // door between the two calls).
  const uint64_t arrived = unhanded_.empty() ? 0 : Arrived();
  if (!hung_up_) output_.WriteNow();
  if (output_.Gone()) hung_up_ = true;
  NoteHandOffs(arrived);
  return Carrier();
}

uint64_t PosixLine::Arrived() const {
  // Asked only while a mark waits: the one look that tells what the kernel
  // holds.
  int waiting = 0;
  if (ioctl(in_, FIONREAD, &waiting) != 0 || waiting < 0) waiting = 0;
  return bytes_read_ + static_cast<uint64_t>(waiting);
}

uint64_t PosixLine::MarkOutput() {
  unhanded_.push_back(output_.Appended());
  ++marks_made_;
  // Output the line has taken whole is handed on already.
  if (output_.Unsent() == 0) NoteHandOffs(Arrived());
  return marks_made_;
}

void PosixLine::NoteHandOffs(uint64_t arrived) {
  while (!unhanded_.empty() && output_.Handed() >= unhanded_.front()) {
    unhanded_.pop_front();
    limits_.push_back(arrived);
  }
  ReachLimits();
}

void PosixLine::ReachLimits() {
  bool passed = false;
  while (!limits_.empty() && bytes_read_ >= limits_.front()) {
    limits_.pop_front();
    ++marks_reached_;
    passed = true;
  }
  if (passed) passed_from_.push_back({bytes_decoded_, marks_reached_});
}

void PosixLine::CheckStill(double now, double limit) {
  if (hung_up_ || output_.StillFor(now) < limit) return;
  output_.GiveUp();
  hung_up_ = true;
}

bool PosixLine::TakeBytes(double now) {
  if (hung_up_ || !intake_.MayRead(now)) return false;
  char buf[kReadSize];
  // A read stops at the next mark's limit.
  size_t ask = sizeof buf;
  if (!limits_.empty()) ask = static_cast<size_t>(std::min<uint64_t>(ask, limits_.front() - bytes_read_));
  ssize_t n;
  do {
    n = in_stream_.Read(buf, ask);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
    intake_.FoundNothing(now);
    return false;
  }
  if (n <= 0) {
    hung_up_ = true;  // end of file or EIO: never read again
    return false;
  }
  const size_t got = static_cast<size_t>(n);
  intake_.Took(got, ask, now);
  std::string_view keys(buf, got);
  if (raw_) {
    // The handshake's bytes: its codec bounds them, and ReadRaw takes them
    // after every read.
    raw_bytes_.append(keys);
    bytes_read_ += got;
    explicit_bzero(buf, got);
    return true;
  }
  std::string from_telnet, answers;
  if (telnet_) {
    // The answers go out with the next flush.
    telnet_->Decode(keys, from_telnet, answers);
    output_.AppendOwed(answers);
    keys = from_telnet;
  }
  decoder_.Feed(keys, now);
  bytes_decoded_ += keys.size();
  bytes_read_ += got;
  // The caller's bytes (a password among them) stay only in the decoder.
  explicit_bzero(buf, got);
  explicit_bzero(from_telnet.data(), from_telnet.size());
  ReachLimits();
  return true;
}

std::optional<TerminalEvent> PosixLine::Read() {
  const double now = MonotonicSeconds();
  for (;;) {
    if (std::optional<TerminalEvent> event = decoder_.Next(now)) {
      const uint64_t start = decoder_.LastEventStart();
      while (!passed_from_.empty() && passed_from_.front().first <= start) {
        last_read_after_ = passed_from_.front().second;
        passed_from_.pop_front();
      }
      return event;
    }
    if (!TakeBytes(now)) return std::nullopt;
  }
}

std::string PosixLine::ReadRaw() {
  if (raw_) TakeBytes(MonotonicSeconds());
  std::string out;
  out.swap(raw_bytes_);
  return out;
}

void PosixLine::StartKeys(std::string_view first_keys) {
  raw_ = false;
  decoder_.Feed(first_keys, MonotonicSeconds());
  bytes_decoded_ += first_keys.size();
}

void PosixLine::UseCharset(Charset charset) {
  utf8_ = charset == Charset::kUtf8;
  translator_ = Cp437ToUtf8();
  decoder_.SetUtf8(utf8_);
}

void PosixLine::AskCursorPosition(std::string_view question) {
  if (hung_up_) return;
  output_.Append(telnet_ ? TelnetCodec::Escape(question) : std::string(question));
  Flush();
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
    if (LookNow(in_, POLLRDHUP) != 0) hung_up_ = true;
    if (hung_up_) return false;
  }
  carrier_up_.Renew(now);
  return true;
}

void PosixLine::Watch(PollSet& poll, double now, bool input, double still_limit) {
  // While output waits, bytes from the caller do not end the wait; a
  // hang-up always does (a socket whose client closed its side reports
  // POLLRDHUP alone).
  poll.Watch(InputFd(), input ? POLLIN : POLLRDHUP);
  if (input) {
    if (std::optional<double> due = decoder_.Wait(now)) poll.AtMost(*due);
  }
  poll.Watch(RoomFd(), POLLOUT);
  // A line that has taken nothing for a while is seen to stop in time.
  if (RoomFd() >= 0) poll.AtMost(still_limit - output_.StillFor(now));
  poll.Watch(ModemWatchFd(), POLLIN);
  if (PollsModemLines()) poll.AtMost(kModemPollSeconds);
}

bool PosixLine::AfterPoll(const PollSet& poll, double now, bool input) {
  const int in = InputFd(), room = RoomFd(), modem = ModemWatchFd();
  bool news = false;
  const short seen = poll.Seen(in, input ? POLLIN : POLLRDHUP);
  if (seen & (POLLHUP | POLLERR | POLLNVAL | POLLRDHUP)) {
    MarkHungUp();
    news = true;
  } else if (input && in >= 0) {
    intake_.AfterWait((seen & POLLIN) != 0, now);
    news = seen != 0;
    // A hang-up of a line without modem lines wakes the poll; carrier
    // detect does not, so that answer is not renewed here.
    if (!modem_lines_) carrier_up_.Renew(now);
  }
  const short room_seen = poll.Seen(room, POLLOUT);
  if (room_seen & (POLLHUP | POLLERR | POLLNVAL)) {
    // Not reported yet: the wait that saw it ends at once.
    hung_up_ = true;
    output_.GiveUp();
  } else if (room_seen != 0) {
    Flush();
  }
  if (poll.Seen(modem, POLLIN) != 0) {
    // The next Carrier reads the modem lines again.
    modem_watch_->Drain();
    carrier_up_.Expire();
    news = true;
  }
  return news;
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
