#include "platform/posix_env.h"

#include <fcntl.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <syslog.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/posix_console.h"
#include "platform/posix_files.h"
#include "platform/posix_line.h"
#include "platform/poll_set.h"
#include "platform/posix_signals.h"
#include "platform/posix_socket.h"
#include "platform/posix_ssh.h"
#include "platform/posix_termios.h"

namespace flan {

namespace {
// While the call ends, a screen's queue is looked at this often, so that a
// slow line that still moves is told from one that stopped.
constexpr double kLeavingSliceSeconds = 0.01;
// How long a failure's line waits for room on standard error.
constexpr double kLogRoomSeconds = 1;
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

PosixEnv::PosixEnv(std::unique_ptr<PosixFiles> files) : PosixEnv(*files, StandardStreams{}) {
  owned_files_ = std::move(files);
}

PosixEnv::PosixEnv(PosixFiles& files, StandardStreams streams) : PosixEnv(static_cast<Files&>(files), streams) {
  // A lock another line holds is waited for in the door's own wait, which
  // writes the screens meanwhile and ends at a termination signal.
  files.WaitForLocksWith([this](int release_fd, double seconds) { return WaitForRelease(release_fd, seconds); });
  waiting_files_ = &files;
}

PosixEnv::PosixEnv(Files& files, StandardStreams streams)
    : files_(&files), streams_(streams), signals_(std::make_unique<SignalWatch>()) {
  bool utf8 = streams_.utf8 ? *streams_.utf8 : EnvironmentIsUtf8();
  console_ = std::make_unique<PosixConsole>(streams_.in, streams_.out, utf8, clock_);
}

PosixEnv::~PosixEnv() {
  // Files that outlive the env wait on their own again.
  if (waiting_files_ != nullptr) waiting_files_->WaitForLocksWith(WaitOfItsOwn(nullptr));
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
    // An rlogin connection is 8-bit clean: no telnet on it.
    if (!settings.rlogin && IsTcpSocket(streams_.in)) line->UseTelnet(TelnetCodec::Role::kServer);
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
  // A caller over the network gets each burst the moment it is written.
  SendWithoutDelay(line_out_);
  return *line_;
}

void PosixEnv::Wait(const WaitFor& what) {
  Interests want;
  want.what = what;
  Loop(want);
}

void PosixEnv::FinishOutput() {
  Interests leaving;
  leaving.what.output_taken = true;
  leaving.leaving = true;
  // Every exit of the door ends here, the error trap's too: a wait that
  // fails gives up what the screens still hold, and the call still ends.
  try {
    Loop(leaving);
  } catch (...) {
  }
}

bool PosixEnv::WaitForRelease(int release_fd, double seconds) {
  if (signals_->Terminate()) return false;
  Interests lock;
  lock.what.deadline = clock_.Monotonic() + seconds;
  lock.fd = release_fd;
  lock.events = POLLIN;
  Loop(lock);
  return !signals_->Terminate();
}

void PosixEnv::Loop(const Interests& want) {
  const WaitFor& what = want.what;
  // The stall that ends a screen: a minute while the call runs, a moment
  // when it ends.
  const double still_limit = want.leaving ? kLeavingGraceSeconds : kStallSeconds;
  console_->Flush();
  if (line_) {
    line_->Flush();
    if (line_->TakeNewHangUp() && !want.leaving) return;
  }
  for (;;) {
    double now = clock_.Monotonic();
    if (want.leaving) {
      console_->CheckStill(now, still_limit);
      if (line_) line_->CheckStill(now, still_limit);
    }
    if (what.output_taken && !console_->Writing() && (!line_ || !line_->Writing())) return;

    PollSet poll;
    if (what.deadline) poll.AtMost(*what.deadline - now);
    if (want.leaving) poll.AtMost(kLeavingSliceSeconds);
    // At the end of a call a signal changes nothing: the output goes on.
    if (!want.leaving) poll.Watch(signals_->fd(), POLLIN);
    poll.Watch(want.fd, want.events);
    console_->Watch(poll, now, what.keys, still_limit);
    if (line_) line_->Watch(poll, now, what.caller, still_limit);

    // A signal that interrupted the poll is seen on its pipe in the next
    // round, which waits for the time that is left.
    const int ready = poll.Poll();
    if (ready < 0) continue;
    // What the poll saw stands for the checks of the burst that follows.
    now = clock_.Monotonic();
    bool news = ready == 0;
    if (poll.Seen(signals_->fd(), POLLIN) != 0) {
      signals_->Drain();
      news = true;
    }
    if (poll.Seen(want.fd, want.events) != 0) news = true;
    // Room alone is no news for the door: the wait goes on.
    if (console_->AfterPoll(poll, now, what.keys)) news = true;
    if (line_ && line_->AfterPoll(poll, now, what.caller)) news = true;
    if (want.leaving) {
      console_->Flush();
      if (line_) line_->Flush();
      continue;
    }
    console_->CheckStill(now, still_limit);
    if (line_) {
      line_->CheckStill(now, still_limit);
      if (line_->TakeNewHangUp()) return;
    }
    if (news || (what.deadline && now >= *what.deadline)) return;
  }
}

bool IsJournalStream(int fd) {
  const char* named = std::getenv("JOURNAL_STREAM");
  struct stat st {};
  if (named == nullptr || fd < 0 || fstat(fd, &st) != 0) return false;
  unsigned long long device = 0, inode = 0;
  char rest = 0;
  return std::sscanf(named, "%llu:%llu%c", &device, &inode, &rest) == 2 && device == st.st_dev && inode == st.st_ino;
}

int PosixEnv::LogStream() {
  // What a service manager or a BBS keeps of the door's standard error is
  // the journal, a pipe or a file; a terminal or another socket there is
  // somebody's screen or the caller, and so is any descriptor the screens
  // are written to.
  const int err = streams_.err;
  struct stat st {};
  bool to_err =
      IsJournalStream(err) || (err >= 0 && fstat(err, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISREG(st.st_mode)));
  for (int screen : {streams_.in, streams_.out, line_in_, line_out_})
    if (to_err && screen >= 0 && SameOpenFile(err, screen)) to_err = false;
  return to_err ? err : -1;
}

std::unique_ptr<AsideWork> PosixEnv::PrepareAside(const std::vector<std::string>& words) {
  return SpawnAside(aside_program_, words, LogStream());
}

void PosixEnv::LogToSystem(std::string_view line, LogPriority priority) {
  const int err = streams_.err;
  const bool journal = IsJournalStream(err);
  const bool to_err = LogStream() >= 0;
  // A call's note is for the journal, or for a sysop who asked for it.
  const bool note = priority == LogPriority::kNote;
  if (note && !journal && !streams_.log_calls) return;
  if (to_err) {
    // A pipe nobody reads must not hold the call's end: the line goes
    // there only when it is taken within a moment, in one write.
    const std::string text =
        (journal ? "<" + std::to_string(static_cast<int>(priority)) + ">" : std::string()) + std::string(line) + "\n";
    bool room = (LookNow(err, POLLOUT) & POLLOUT) != 0;
    if (!room) {
      Interests for_room;
      for_room.what.deadline = clock_.Monotonic() + kLogRoomSeconds;
      for_room.fd = err;
      for_room.events = POLLOUT;
      // A failure's line must not fail in turn: a wait that fails leaves
      // it to the system log.
      try {
        Loop(for_room);
        room = (LookNow(err, POLLOUT) & POLLOUT) != 0;
      } catch (...) {
      }
    }
    if (room) {
      ssize_t n;
      do {
        n = write(err, text.data(), text.size());
      } while (n < 0 && errno == EINTR);
      if (n == static_cast<ssize_t>(text.size())) return;
    }
  }
  if (note && !streams_.log_calls) return;
  const int level = note ? LOG_INFO : priority == LogPriority::kRefusal ? LOG_WARNING : LOG_ERR;
  if (streams_.system_log) {
    streams_.system_log(level, line);
    return;
  }
  openlog("flanbash", LOG_PID, LOG_USER);
  syslog(level, "%.*s", static_cast<int>(line.size()), line.data());
  closelog();
}

std::optional<std::string> PosixEnv::CallerAddress() {
  for (int fd : {line_in_, streams_.in}) {
    if (fd < 0) continue;
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) continue;
    char text[INET6_ADDRSTRLEN] = {};
    unsigned port = 0;
    if (peer.ss_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(&peer);
      inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
      port = ntohs(in->sin_port);
    } else if (peer.ss_family == AF_INET6) {
      const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&peer);
      inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
      port = ntohs(in6->sin6_port);
    } else {
      continue;  // a local socket: socat without nofork, say
    }
    return std::string(text) + " port " + std::to_string(port);
  }
  // systemd's Accept=yes services, and socat, name the peer.
  for (const auto& [address, port] : {std::pair{"REMOTE_ADDR", "REMOTE_PORT"}, std::pair{"SOCAT_PEERADDR", "SOCAT_PEERPORT"}}) {
    const char* a = std::getenv(address);
    if (a == nullptr || *a == '\0') continue;
    std::string text;
    for (const char* c = a; *c != '\0' && text.size() < 64; ++c) text += (*c > ' ' && *c < 127) ? *c : '?';
    const char* p = std::getenv(port);
    std::string digits;
    for (const char* c = p; c != nullptr && *c >= '0' && *c <= '9' && digits.size() < 5; ++c) digits += *c;
    if (!digits.empty()) text += " port " + digits;
    return text;
  }
  // The game's sshd: the door's line is the session's terminal.
  return SshCallerAddress();
}

bool PosixEnv::HangupSignalled() {
  // A local session whose terminal is gone has nobody left to play.
  return signals_->Terminate() || (!line_ && console_->TerminalLost());
}

}  // namespace flan
