#include "platform/posix_env.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/posix_files.h"
#include "platform/posix_termios.h"

namespace flan {

namespace {
// A burst to the local screen is written once it grows this large, so that
// a long screen does not pile up.
constexpr size_t kConsoleFlushAt = 4096;
constexpr size_t kLineFlushAt = 16384;
// Output waiting for a slow line is drained in slices this long, so that a
// caller who drops meanwhile is noticed at once.
constexpr int kSliceMs = 100;
constexpr double kModemPollSeconds = 0.1;
constexpr int kSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};

// The signal handler can reach only these; the rest of the program asks
// SignalWatch.
volatile sig_atomic_t g_terminate = 0;
volatile sig_atomic_t g_hangup = 0;
int g_wake_fd = -1;

extern "C" void OnSignal(int number) {
  int saved = errno;
  g_terminate = 1;
  if (number == SIGHUP) g_hangup = 1;
  if (g_wake_fd >= 0) {
    ssize_t ignored = write(g_wake_fd, "x", 1);
    (void)ignored;
  }
  errno = saved;
}

// Milliseconds for poll, rounded up so that a wait never ends just short of
// its moment.
int MsFor(double seconds) {
  if (seconds <= 0) return 0;
  double ms = std::ceil(seconds * 1000);
  return ms >= INT_MAX ? INT_MAX : static_cast<int>(ms);
}

bool IsTty(int fd) { return fd >= 0 && isatty(fd) == 1; }

bool TrimmedEmpty(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// Puts a descriptor in non-blocking mode and gives its flags back later.
class NonBlocking {
 public:
  explicit NonBlocking(int fd) : fd_(fd), flags_(fcntl(fd, F_GETFL)) {
    if (flags_ >= 0 && !(flags_ & O_NONBLOCK)) fcntl(fd_, F_SETFL, flags_ | O_NONBLOCK);
  }
  ~NonBlocking() {
    if (flags_ >= 0) fcntl(fd_, F_SETFL, flags_);
  }
  NonBlocking(const NonBlocking&) = delete;
  NonBlocking& operator=(const NonBlocking&) = delete;

 private:
  int fd_;
  int flags_;
};

// Writes `bytes` to `fd` with as few write() calls as it takes them. While
// the descriptor takes nothing, waits on it and on the signal pipe in slices
// of kSliceMs and asks `keep_going` between slices. Returns how many bytes
// went out; sets `gone` when the descriptor failed for good (EPIPE, EIO, a
// hang-up).
template <typename KeepGoing>
size_t Drain(int fd, std::string_view bytes, int signal_fd, KeepGoing keep_going, bool& gone) {
  size_t done = 0;
  while (done < bytes.size() && !gone) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!keep_going()) break;
      pollfd fds[2] = {{fd, POLLOUT, 0}, {signal_fd, POLLIN, 0}};
      if (poll(fds, 2, kSliceMs) > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) gone = true;
    } else {
      gone = true;
    }
  }
  return done;
}

}  // namespace

// Termination signals become a flag and a byte in a pipe, so that poll
// wakes; the door then unwinds to main like a lost carrier.
class SignalWatch {
 public:
  SignalWatch() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
      read_fd_ = fds[0];
      write_fd_ = fds[1];
    }
    g_terminate = 0;
    g_hangup = 0;
    g_wake_fd = write_fd_;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &old_[i]);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &old_pipe_);
  }
  ~SignalWatch() {
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &old_[i], nullptr);
    sigaction(SIGPIPE, &old_pipe_, nullptr);
    g_wake_fd = -1;
    if (read_fd_ >= 0) close(read_fd_);
    if (write_fd_ >= 0) close(write_fd_);
  }
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  int fd() const { return read_fd_; }
  bool Terminate() const { return g_terminate != 0; }
  bool Hangup() const { return g_hangup != 0; }
  // Empties the pipe, so that the next wait blocks again.
  void Drain() {
    char buf[64];
    while (read_fd_ >= 0 && read(read_fd_, buf, sizeof buf) > 0) {
    }
  }

 private:
  int read_fd_ = -1;
  int write_fd_ = -1;
  struct sigaction old_[std::size(kSignals)] {};
  struct sigaction old_pipe_ {};
};

// The sysop's terminal on the standard streams.
class PosixConsole : public Console {
 public:
  PosixConsole(int in, int out, bool utf8, SignalWatch& signals, Clock& clock)
      : in_(in), out_(out), signals_(signals), clock_(clock), translate_(utf8 && IsTty(out)),
        decoder_(translate_) {
    // Without a terminal to look at there is nobody at the keyboard either;
    // its terminal then keeps its normal mode, so that Ctrl-C there still
    // ends the program.
    if (IsTty(out)) {
      if (IsTty(in) && tcgetattr(in, &saved_) == 0) {
        termios raw = ConsoleTermios(saved_);
        raw_ = tcsetattr(in, TCSANOW, &raw) == 0;
      }
      keyboard_ = in;
      keyboard_is_tty_ = IsTty(in);
      keyboard_mode_.emplace(in);
    }
  }
  ~PosixConsole() override { Release(); }
  PosixConsole(const PosixConsole&) = delete;
  PosixConsole& operator=(const PosixConsole&) = delete;

  void Write(std::string_view bytes) override {
    if (!has_screen_ || dead_) return;
    buffer_ += translate_ ? translator_.Translate(bytes) : std::string(bytes);
    if (buffer_.size() >= kConsoleFlushAt) Flush();
  }

  void Flush() override {
    // A terminal that takes nothing must not keep a signalled door from
    // ending; one that is gone takes nothing more.
    Drain(out_, buffer_, signals_.fd(), [&] { return !signals_.Terminate(); }, dead_);
    buffer_.clear();
  }

  std::string ReadKey() override {
    double now = clock_.Monotonic();
    if (keyboard_ >= 0 && decoder_.Wait(now) != std::optional<double>(0.0)) {
      char buf[256];
      ssize_t n = read(keyboard_, buf, sizeof buf);
      if (n > 0) {
        decoder_.Feed(std::string_view(buf, static_cast<size_t>(n)), now);
      } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        CloseKeyboard();
      }
    }
    return decoder_.Next(now);
  }

  bool HasScreen() const override { return has_screen_; }

  // The descriptor to watch for keys, or -1.
  int KeyboardFd() const { return keyboard_; }
  // How long the key decoder needs before its next key (see KeyDecoder).
  std::optional<double> KeyWait(double now) const { return decoder_.Wait(now); }
  // True once the keyboard's terminal hung up.
  bool TerminalLost() const { return terminal_lost_; }
  void CloseKeyboard() {
    if (keyboard_ < 0) return;
    if (keyboard_is_tty_) terminal_lost_ = true;
    keyboard_ = -1;
  }

  // Gives the standard streams back as they were found; afterwards
  // nothing is written and no key is read.
  void Release() {
    Flush();
    if (raw_) tcsetattr(in_, TCSANOW, &saved_);
    raw_ = false;
    keyboard_mode_.reset();
    keyboard_ = -1;
    has_screen_ = false;
  }

 private:
  int in_, out_;
  SignalWatch& signals_;
  Clock& clock_;
  bool translate_;
  Cp437ToUtf8 translator_;
  KeyDecoder decoder_;
  termios saved_{};
  bool raw_ = false;
  int keyboard_ = -1;
  bool keyboard_is_tty_ = false;
  std::optional<NonBlocking> keyboard_mode_;
  bool has_screen_ = true;
  bool dead_ = false;
  bool terminal_lost_ = false;
  std::string buffer_;
};

// The caller's line: a serial device, a pseudo-terminal, or the standard
// streams a BBS hands over (a terminal, pipes or a socket).
class PosixLine : public Line {
 public:
  // Takes `in` and `out` (the same descriptor for a device); `owned`: a
  // device this door opened, closed at the end.
  PosixLine(int in, int out, bool owned, SignalWatch& signals, std::string name)
      : in_(in), out_(out), owned_(owned), signals_(signals), name_(std::move(name)) {
    in_mode_.emplace(in_);
    if (out_ != in_) out_mode_.emplace(out_);
  }

  ~PosixLine() override {
    for (auto it = terminals_.rbegin(); it != terminals_.rend(); ++it) {
      termios back = it->saved;
      // A device the door opened is closed here; with HUPCL that would
      // drop DTR and hang up the caller the BBS is about to take back.
      if (owned_) back.c_cflag &= ~HUPCL;
      tcsetattr(it->fd, hung_up_ ? TCSANOW : TCSADRAIN, &back);
    }
    out_mode_.reset();
    in_mode_.reset();
    if (owned_) close(in_);
  }
  PosixLine(const PosixLine&) = delete;
  PosixLine& operator=(const PosixLine&) = delete;

  // Raw mode at `settings`' speed and framing on every terminal among the
  // descriptors. Throws FileError when the settings cannot be applied.
  void Configure(const LineSettings& settings) {
    for (int fd : {in_, out_}) {
      if (!IsTty(fd)) continue;
      bool known = false;
      for (const Saved& s : terminals_) known = known || s.fd == fd || SameTerminal(s.fd, fd);
      if (known) continue;
      termios found{};
      if (tcgetattr(fd, &found) != 0) throw FileError{errno, name_};
      std::optional<termios> raw = LineTermios(found, settings);
      if (!raw) throw FileError{EINVAL, name_};
      terminals_.push_back({fd, found});
      if (tcsetattr(fd, TCSANOW, &*raw) != 0) throw FileError{errno, name_};
    }
    int bits = 0;
    modem_lines_ = IsTty(in_) && ioctl(in_, TIOCMGET, &bits) == 0;
  }

  void Write(std::string_view bytes) override {
    if (hung_up_) return;
    buffer_.append(bytes);
    if (buffer_.size() >= kLineFlushAt) Flush();
  }

  bool Flush() override {
    size_t done = Drain(out_, buffer_, signals_.fd(),
                        [&] { return !signals_.Terminate() && Carrier(); }, hung_up_);
    // Stopped by a signal with bytes left: not delivered either.
    bool delivered = done >= buffer_.size();
    buffer_.clear();
    return delivered && Carrier();
  }

  bool ByteWaiting() override {
    if (next_ < input_.size()) return true;
    if (hung_up_) return false;
    char buf[256];
    for (;;) {
      ssize_t n = read(in_, buf, sizeof buf);
      if (n > 0) {
        input_.assign(buf, static_cast<size_t>(n));
        next_ = 0;
        return true;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
      hung_up_ = true;  // end of file or EIO: never read again
      return false;
    }
  }

  unsigned char ReadByte() override {
    if (next_ >= input_.size()) return 0;
    return static_cast<unsigned char>(input_[next_++]);
  }

  bool Carrier() override {
    if (hung_up_) return false;
    if (modem_lines_) {
      int bits = 0;
      if (ioctl(in_, TIOCMGET, &bits) == 0) return (bits & TIOCM_CAR) != 0;
      hung_up_ = true;
      return false;
    }
    if (signals_.Hangup()) {
      hung_up_ = true;
      return false;
    }
    pollfd fd{in_, POLLIN, 0};
    if (poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL))) hung_up_ = true;
    return !hung_up_;
  }

  void RaiseDtr() override {
    int dtr = TIOCM_DTR;
    if (IsTty(out_)) ioctl(out_, TIOCMBIS, &dtr);
  }

  // The descriptor to watch for bytes, or -1 once the line hung up.
  int InputFd() const { return hung_up_ ? -1 : in_; }
  // True once for a hang-up that no wait has reported yet: that wait ends
  // at once, later ones block as usual (a dead line cannot wake them).
  bool TakeNewHangUp() {
    if (!hung_up_ || hangup_reported_) return false;
    hangup_reported_ = true;
    return true;
  }
  bool HasInput() const { return next_ < input_.size(); }
  // Carrier detect cannot wake poll: a wait on such a line looks every
  // tenth of a second.
  bool WatchesModemLines() const { return modem_lines_ && !hung_up_; }
  void MarkHungUp() {
    hung_up_ = true;
    hangup_reported_ = true;
  }

 private:
  struct Saved {
    int fd;
    termios saved;
  };
  static bool SameTerminal(int a, int b) {
    const char* name_a = ttyname(a);
    if (name_a == nullptr) return false;
    std::string first = name_a;
    const char* name_b = ttyname(b);
    return name_b != nullptr && first == name_b;
  }

  int in_, out_;
  bool owned_;
  SignalWatch& signals_;
  std::string name_;
  std::optional<NonBlocking> in_mode_, out_mode_;
  std::vector<Saved> terminals_;
  bool modem_lines_ = false;
  bool hung_up_ = false;
  bool hangup_reported_ = false;
  std::string buffer_;
  std::string input_;
  size_t next_ = 0;
};

LocalTime PosixClock::Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm parts{};
  localtime_r(&ts.tv_sec, &parts);
  LocalTime t;
  t.hour = parts.tm_hour;
  t.minute = parts.tm_min;
  t.second = parts.tm_sec;
  t.fraction = ts.tv_nsec / 1e9;
  t.day = parts.tm_mday;
  t.month = parts.tm_mon + 1;
  t.year = parts.tm_year + 1900;
  return t;
}

double PosixClock::Monotonic() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

PosixRandom::PosixRandom() { Seed(0); }

void PosixRandom::Seed(double seed) {
  uint64_t bits = 0;
  std::memcpy(&bits, &seed, sizeof bits);
  std::seed_seq sequence{static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)};
  generator_.seed(sequence);
}

double PosixRandom::Next() { return static_cast<double>(generator_() >> 11) * 0x1.0p-53; }

namespace {
bool EnvironmentIsUtf8() {
  auto var = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string_view(v == nullptr ? "" : v);
  };
  return LocaleIsUtf8(var("LC_ALL"), var("LC_CTYPE"), var("LANG"));
}
}  // namespace

PosixEnv::PosixEnv() : PosixEnv(std::make_unique<PosixFiles>()) {}

PosixEnv::PosixEnv(std::unique_ptr<Files> files) : PosixEnv(*files, StandardStreams{}) {
  owned_files_ = std::move(files);
}

PosixEnv::PosixEnv(Files& files, StandardStreams streams)
    : files_(&files), streams_(streams), signals_(std::make_unique<SignalWatch>()) {
  bool utf8 = streams_.utf8 ? *streams_.utf8 : EnvironmentIsUtf8();
  console_ = std::make_unique<PosixConsole>(streams_.in, streams_.out, utf8, *signals_, clock_);
}

PosixEnv::~PosixEnv() {
  line_.reset();
  console_.reset();
  signals_.reset();
}

Console& PosixEnv::console() { return *console_; }

Line* PosixEnv::line() { return line_.get(); }

Line& PosixEnv::OpenLine(const LineSettings& settings) {
  if (line_) return *line_;
  if (!TrimmedEmpty(settings.rate) && !SpeedForRate(settings.rate)) {
    throw FileError{EINVAL, settings.device.empty() ? "standard streams" : settings.device};
  }
  std::unique_ptr<PosixLine> line;
  if (settings.device.empty()) {
    console_->Release();
    line = std::make_unique<PosixLine>(streams_.in, streams_.out, false, *signals_, "standard streams");
  } else {
    int fd = open(settings.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw FileError{errno, settings.device};
    line = std::make_unique<PosixLine>(fd, fd, true, *signals_, settings.device);
  }
  line->Configure(settings);
  line_ = std::move(line);
  return *line_;
}

void PosixEnv::WaitForInput(std::optional<double> deadline) {
  console_->Flush();
  if (line_) {
    line_->Flush();
    if (line_->TakeNewHangUp()) return;
  }
  double now = clock_.Monotonic();
  int timeout = -1;
  auto at_most = [&timeout](double seconds) {
    int ms = MsFor(seconds);
    if (timeout < 0 || ms < timeout) timeout = ms;
  };
  if (deadline) at_most(*deadline - now);
  if (std::optional<double> keys = console_->KeyWait(now)) at_most(*keys);
  if (line_ && line_->HasInput()) at_most(0);
  if (line_ && line_->WatchesModemLines()) at_most(kModemPollSeconds);

  pollfd fds[3] = {{signals_->fd(), POLLIN, 0},
                   {console_->KeyboardFd(), POLLIN, 0},
                   {line_ ? line_->InputFd() : -1, POLLIN, 0}};
  if (poll(fds, 3, timeout) <= 0) return;
  if (fds[0].revents != 0) signals_->Drain();
  if (fds[1].revents & POLLNVAL) console_->CloseKeyboard();
  if (fds[2].revents & (POLLHUP | POLLERR | POLLNVAL)) line_->MarkHungUp();
}

bool PosixEnv::HangupSignalled() {
  // A local session whose terminal is gone has nobody left to play.
  return signals_->Terminate() || (!line_ && console_->TerminalLost());
}

}  // namespace flan
