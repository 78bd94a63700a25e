#include "platform/posix_env.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <syslog.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/posix_console.h"
#include "platform/posix_files.h"
#include "platform/posix_line.h"
#include "platform/posix_signals.h"
#include "platform/posix_socket.h"
#include "platform/posix_termios.h"

namespace flan {

namespace {
constexpr double kModemPollSeconds = 0.1;
// While the call ends, a screen's queue is looked at this often, so that a
// slow line that still moves is told from one that stopped.
constexpr int kLeavingSliceMs = 10;
// How long a failure's line waits for room on standard error.
constexpr int kLogRoomMs = 1000;

// Milliseconds for poll, rounded up so that a wait never ends just short of
// its moment.
int MsFor(double seconds) {
  if (seconds <= 0) return 0;
  double ms = std::ceil(seconds * 1000);
  return ms >= INT_MAX ? INT_MAX : static_cast<int>(ms);
}
}  // namespace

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

bool EnvironmentIsUtf8() {
  auto var = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string_view(v == nullptr ? "" : v);
  };
  return LocaleIsUtf8(var("LC_ALL"), var("LC_CTYPE"), var("LANG"));
}

PosixEnv::PosixEnv() : PosixEnv(std::make_unique<PosixFiles>()) {}

PosixEnv::PosixEnv(std::unique_ptr<Files> files) : PosixEnv(*files, StandardStreams{}) {
  owned_files_ = std::move(files);
}

PosixEnv::PosixEnv(Files& files, StandardStreams streams)
    : files_(&files), streams_(streams), signals_(std::make_unique<SignalWatch>()) {
  bool utf8 = streams_.utf8 ? *streams_.utf8 : EnvironmentIsUtf8();
  console_ = std::make_unique<PosixConsole>(streams_.in, streams_.out, utf8, clock_);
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
  std::string name = settings.handle >= 0    ? "descriptor " + std::to_string(settings.handle)
                     : settings.device.empty() ? "standard streams"
                                               : settings.device;
  if (settings.handle >= 0) {
    if (!IsOpenDescriptor(settings.handle)) throw FileError{EBADF, name};
    if (settings.socket && !IsSocket(settings.handle)) throw FileError{ENOTSOCK, name};
  }
  if (settings.rate && !SpeedForRate(*settings.rate)) throw FileError{EINVAL, name};
  std::unique_ptr<PosixLine> line;
  if (settings.handle >= 0) {
    // The BBS may hand over the very socket or terminal that the standard
    // streams are: then nobody watches the local side.
    if (SameOpenFile(settings.handle, streams_.in) || SameOpenFile(settings.handle, streams_.out)) console_->HandToCaller();
    line = std::make_unique<PosixLine>(settings.handle, settings.handle, true, *signals_, name);
    if (settings.socket) line->UseTelnet(TelnetCodec::Role::kAfterBbs);
  } else if (settings.device.empty()) {
    console_->HandToCaller();
    line = std::make_unique<PosixLine>(streams_.in, streams_.out, false, *signals_, name);
    // A telnet client straight on the standard streams (inetd, a systemd
    // socket unit, socat): no BBS has negotiated, so the door does.
    if (IsTcpSocket(streams_.in)) line->UseTelnet(TelnetCodec::Role::kServer);
  } else {
    int fd = open(settings.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw FileError{errno, settings.device};
    line = std::make_unique<PosixLine>(fd, fd, true, *signals_, settings.device);
  }
  line->Configure(settings);
  line_ = std::move(line);
  if (settings.handle >= 0) {
    line_in_ = line_out_ = settings.handle;
  } else if (settings.device.empty()) {
    line_in_ = streams_.in;
    line_out_ = streams_.out;
  }
  return *line_;
}

void PosixEnv::WaitForInput(std::optional<double> deadline) { Wait(deadline, true); }

void PosixEnv::WaitForOutput(std::optional<double> deadline) { Wait(deadline, false); }

void PosixEnv::Wait(std::optional<double> deadline, bool for_input) {
  console_->Flush();
  if (line_) {
    line_->Flush();
    if (line_->TakeNewHangUp()) return;
  }
  for (;;) {
    double now = clock_.Monotonic();
    if (!for_input && console_->Unsent() == 0 && (!line_ || line_->Unsent() == 0)) return;
    int timeout = -1;
    auto at_most = [&timeout](double seconds) {
      int ms = MsFor(seconds);
      if (timeout < 0 || ms < timeout) timeout = ms;
    };
    if (deadline) at_most(*deadline - now);
    if (std::optional<double> keys = console_->KeyWait(now)) at_most(*keys);
    if (line_ && line_->HasInput() && for_input) at_most(0);
    if (line_ && for_input) {
      if (std::optional<double> keys = line_->KeyWait(now)) at_most(*keys);
    }
    if (line_ && line_->PollsModemLines()) at_most(kModemPollSeconds);
    // A screen that has taken nothing for a while is seen to stop in time.
    if (console_->RoomFd() >= 0) at_most(kStallSeconds - console_->StillFor(now));
    if (line_ && line_->RoomFd() >= 0) at_most(kStallSeconds - line_->StillFor(now));

    // While output waits, bytes from the caller end the wait only when it
    // is one for input; a hang-up always does.
    const short caller_events = for_input ? POLLIN : POLLRDHUP;
    pollfd fds[6] = {{signals_->fd(), POLLIN, 0},
                     {console_->KeyboardFd(), POLLIN, 0},
                     {line_ ? line_->InputFd() : -1, caller_events, 0},
                     {line_ ? line_->ModemWatchFd() : -1, POLLIN, 0},
                     {line_ ? line_->RoomFd() : -1, POLLOUT, 0},
                     {console_->RoomFd(), POLLOUT, 0}};
    const int ready = poll(fds, 6, timeout);
    if (ready < 0) return;  // a termination signal: the door ends
    if (fds[0].revents != 0) signals_->Drain();
    // What the poll saw stands for the checks of the burst that follows.
    now = clock_.Monotonic();
    console_->AfterWait(fds[1].revents, now);
    if (line_ && for_input) line_->AfterWait(fds[2].revents, now);
    if (line_ && !for_input && (fds[2].revents & (POLLHUP | POLLERR | POLLNVAL | POLLRDHUP))) line_->MarkHungUp();
    if (fds[3].revents != 0) line_->ModemLinesChanged();
    if (line_) line_->AfterRoomWait(fds[4].revents);
    console_->AfterRoomWait(fds[5].revents);
    console_->CheckStill(now, kStallSeconds);
    if (line_) {
      line_->CheckStill(now, kStallSeconds);
      if (line_->TakeNewHangUp()) return;
    }
    // Room alone is no news for the door: the wait goes on.
    bool news = ready == 0;
    for (int i = 0; i < 4; ++i) news = news || fds[i].revents != 0;
    if (news || (deadline && now >= *deadline)) return;
  }
}

void PosixEnv::FinishOutput() {
  for (;;) {
    console_->Flush();
    if (line_) line_->Flush();
    const double now = clock_.Monotonic();
    console_->CheckStill(now, kLeavingGraceSeconds);
    if (line_) line_->CheckStill(now, kLeavingGraceSeconds);
    pollfd fds[2] = {{console_->RoomFd(), POLLOUT, 0}, {line_ ? line_->RoomFd() : -1, POLLOUT, 0}};
    if (fds[0].fd < 0 && fds[1].fd < 0) return;
    poll(fds, 2, kLeavingSliceMs);
  }
}

void PosixEnv::LogToSystem(std::string_view line) {
  // What a service manager or a BBS keeps of the door's standard error is
  // a pipe or a file; a terminal or a socket there is somebody's screen or
  // the caller, and so is any descriptor the screens are written to.
  const int err = streams_.err;
  struct stat st {};
  bool to_err = err >= 0 && fstat(err, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISREG(st.st_mode));
  for (int screen : {streams_.in, streams_.out, line_in_, line_out_})
    if (to_err && screen >= 0 && SameOpenFile(err, screen)) to_err = false;
  if (to_err) {
    // A pipe nobody reads must not hold the call's end: the line goes
    // there only when it is taken within a moment, in one write.
    const std::string text = std::string(line) + "\n";
    pollfd room{err, POLLOUT, 0};
    if (poll(&room, 1, kLogRoomMs) == 1 && (room.revents & POLLOUT) != 0) {
      ssize_t n;
      do {
        n = write(err, text.data(), text.size());
      } while (n < 0 && errno == EINTR);
      if (n == static_cast<ssize_t>(text.size())) return;
    }
  }
  openlog("flanbash", LOG_PID, LOG_USER);
  syslog(LOG_ERR, "%.*s", static_cast<int>(line.size()), line.data());
  closelog();
}

bool PosixEnv::HangupSignalled() {
  // A local session whose terminal is gone has nobody left to play.
  return signals_->Terminate() || (!line_ && console_->TerminalLost());
}

}  // namespace flan
