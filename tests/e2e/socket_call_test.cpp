// Callers on a TCP connection over the loopback interface, end to end: the
// socket a BBS leaves to the door in DOOR32.SYS, with a scripted telnet
// client on the other end, and a real telnet client against the door on a
// socket as its standard streams (as inetd starts it).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dropped_typing.h"
#include "support/loopback.h"
#include "support/pty_process.h"
#include "support/sample_files.h"
#include "two_players.h"

namespace flan::testing {
namespace {

constexpr char kIac = '\xff';
// The client's side of negotiation a BBS would already have had: terminal
// type offered and told, window size, echo.
const std::string kWillTtype = std::string{kIac, '\xfb', '\x18'};
const std::string kTtypeIsAnsi = std::string{kIac, '\xfa', '\x18', '\0'} + "ANSI" + std::string{kIac, '\xf0'};
const std::string kNaws = std::string{kIac, '\xfa', '\x1f', '\0', '\x50', '\0', '\x19', kIac, '\xf0'};
const std::string kDoEcho = std::string{kIac, '\xfd', '\x01'};
const std::string kNop = std::string{kIac, '\xf1'};

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A listening socket on 127.0.0.1 and the two ends of each connection.
class Loopback {
 public:
  int port() const { return listener_.port(); }
  // A client's end, kept from every child process; `receive_buffer`: a
  // small window, so that a client who stops reading is soon full.
  int Connect(int receive_buffer = 0) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receive_buffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(listener_.port()));
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ADD_FAILURE() << "connect failed";
    return fd;
  }
  // The server's end of the next connection, inherited by the door; -1
  // when none comes within `seconds`.
  int Accept(double seconds = 10) {
    pollfd p{listener_.fd(), POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(seconds * 1000)) <= 0) return -1;
    return accept(listener_.fd(), nullptr, nullptr);
  }

 private:
  LoopbackListener listener_;
};

// The caller's telnet client, scripted byte by byte.
class Client {
 public:
  explicit Client(int fd) : fd_(fd) { fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK); }
  ~Client() { HangUp(); }
  void Send(const std::string& bytes) { ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  void HangUp(bool reset = false) {
    if (fd_ < 0) return;
    if (reset) {
      linger l{1, 0};  // close with a reset, as a dropped connection ends
      setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    close(fd_);
    fd_ = -1;
  }
  // Reads what has come; true once the door's end has closed.
  bool Read() {
    char buf[4096];
    for (;;) {
      ssize_t n = read(fd_, buf, sizeof buf);
      if (n > 0) {
        output_.append(buf, static_cast<size_t>(n));
      } else {
        return n == 0;
      }
    }
  }
  // Reads until `text` comes after `from`, keeping the door's console read.
  bool Sees(PtyProcess& door, const std::string& text, size_t from = 0, double seconds = 10) {
    double until = Now() + seconds;
    for (;;) {
      Read();
      if (output_.find(text, from) != std::string::npos) return true;
      if (Now() > until) return false;
      door.WaitFor("\x01\x02\x03", 0.02);
    }
  }
  const std::string& output() const { return output_; }
  int fd() const { return fd_; }

 private:
  int fd_;
  std::string output_;
};

// The screens of a whole call, each with what a caller sends once it is
// there. Joe's call: the title's question, his history, the theft offer,
// the board once the arrival cartoon has shaded its last row, the remark
// offer and the trap offer.
struct Step {
  std::string sees;
  std::string then_send;
};
const std::string kTitleQuestion = "Do You Need Instructions (Y/N)?";
const std::string kBoardReady = "\x1b[21H\x1b[5C" + std::string(21, '\xB0');
const std::string kRemarkOffer = "to any of the players ? (Y/N) ";

std::string Door32(int type, int handle, const std::string& alias) {
  return std::to_string(type) + "\r\n" + std::to_string(handle) +
         "\r\n38400\r\nDux BBS 1.0\r\n2\r\nJoe Real\r\n" + alias + "\r\n10\r\n45\r\n1\r\n1\r\n";
}

class SocketCall : public TwoPlayerGame {
 protected:
  Loopback net_;
};

TEST_F(SocketCall, Door32SocketCallerPlaysThroughNegotiationAndTheBbsKeepsTheConnection) {
  Client client(net_.Connect());
  int bbs_end = net_.Accept();
  ASSERT_GE(bbs_end, 0);
  dir_.Write("door32.sys", Door32(2, bbs_end, "JOE CALLER"));
  PtyProcess door(FLANBASH_BIN, {}, dir_.path());

  // Negotiation between the keys, as a client sends it late or again; the
  // terminal type on the board would throw a pie at player A if it were
  // read as keys.
  const Step steps[] = {
      {kTitleQuestion, kWillTtype + kTtypeIsAnsi + kNaws + "N"},
      {"Hit any key", kDoEcho + std::string("\r\0", 2)},
      {"Steal any Pies:", "N"},
      {kBoardReady, kTtypeIsAnsi + kNop + "0"},
      {kRemarkOffer, kNaws + "N"},
      {"Get the last laugh!", "A"},
  };
  size_t from = 0;
  for (const Step& step : steps) {
    ASSERT_TRUE(client.Sees(door, step.sees, from, 20)) << client.output();
    from = client.output().size();
    client.Send(step.then_send);
  }
  ASSERT_EQ(door.WaitExit(10), 0) << door.Output();
  ASSERT_TRUE(client.Sees(door, "Leaving Flanbash and Returning to Dux Test BBS", from)) << client.output();

  EXPECT_EQ(client.output().find(kIac), std::string::npos) << "the door negotiated or answered";
  EXPECT_EQ(client.output().find("[F10]"), std::string::npos);
  EXPECT_NE(dir_.Read("players.txt").find("\"MARY SMITH\",120,15,"), std::string::npos) << dir_.Read("players.txt");
  // The sysop watched the call on the console.
  EXPECT_NE(door.Output().find(" JOE CALLER"), std::string::npos);

  // The door closed its descriptor and shut nothing down: the connection
  // is the BBS's again.
  EXPECT_FALSE(client.Read()) << "the connection was shut down";
  std::string back = "back at the BBS";
  ASSERT_EQ(write(bbs_end, back.data(), back.size()), ssize_t(back.size()));
  EXPECT_TRUE(client.Sees(door, back, 0, 2));
  close(bbs_end);
}

TEST_F(SocketCall, ClientWhoDisconnectsEndsTheCallWithinASecond) {
  struct {
    const char* name;
    std::vector<Step> steps;
    std::string waiting_at;
    bool reset;
  } cases[] = {
      {"closing at the title's question", {}, kTitleQuestion, false},
      {"closing at the theft offer after negotiation",
       {{kTitleQuestion, "N"}, {"Hit any key", kWillTtype + "\r"}}, "Steal any Pies:", false},
      {"reset on the board", {{kTitleQuestion, "N"}, {"Hit any key", "\r"}, {"Steal any Pies:", "N"}}, kBoardReady,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Client client(net_.Connect());
    int door_end = net_.Accept();
    ASSERT_GE(door_end, 0);
    dir_.Write("door32.sys", Door32(2, door_end, "JOE CALLER"));
    PtyProcess door(FLANBASH_BIN, {}, dir_.path());
    close(door_end);  // the BBS keeps no copy here
    size_t from = 0;
    for (const Step& step : c.steps) {
      ASSERT_TRUE(client.Sees(door, step.sees, from, 20)) << client.output();
      from = client.output().size();
      client.Send(step.then_send);
    }
    ASSERT_TRUE(client.Sees(door, c.waiting_at, from, 20)) << client.output();

    double start = Now();
    client.HangUp(c.reset);
    int status = door.WaitExit(1.0);
    EXPECT_EQ(status, 0) << "still running (-1) or killed (128 + signal) after the hang-up";
    EXPECT_LT(Now() - start, 1.0);
    EXPECT_EQ(dir_.Read("players.txt"), kRoster);
    EXPECT_NE(door.Output().find("Carrier Dropped - Returning to Dux Test BBS"), std::string::npos);
  }
}

TEST_F(SocketCall, BbsCopyOfTheSocketKeepsItsFlagsWhileTheDoorRunsAndAfterItIsKilled) {
  Client client(net_.Connect());
  int bbs_end = net_.Accept();
  ASSERT_GE(bbs_end, 0);
  dir_.Write("door32.sys", Door32(2, bbs_end, "JOE CALLER"));
  PtyProcess door(FLANBASH_BIN, {}, dir_.path());
  ASSERT_TRUE(client.Sees(door, kTitleQuestion)) << client.output();
  EXPECT_EQ(fcntl(bbs_end, F_GETFL) & O_NONBLOCK, 0) << "the door made the BBS's socket non-blocking";
  kill(door.pid(), SIGKILL);
  EXPECT_EQ(door.WaitExit(5), 128 + SIGKILL);
  EXPECT_EQ(fcntl(bbs_end, F_GETFL) & O_NONBLOCK, 0) << "a killed door left the BBS's socket non-blocking";
  close(bbs_end);
}

// The door's memory bound. A door built with AddressSanitizer keeps freed
// memory in quarantine (hundreds of megabytes): its figure says nothing of
// the door's own, which the normal build checks.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kMostKilobytes = 1024 * 1024;
#else
constexpr long kMostKilobytes = 16 * 1024;
#endif

// Kilobytes of peak memory of a running process.
long PeakKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

TEST_F(SocketCall, FloodOfTelnetRequestsKeepsMemoryFlatAndTheCallerAnswering) {
  // The door is the telnet server (a TCP socket on its standard streams):
  // it answers every request it refuses. The client floods requests and
  // reads nothing, then reads again and answers the title.
  dir_.Write("DORINFO1.DEF", DorinfoText());
  Client client(net_.Connect());
  int door_end = net_.Accept();
  ASSERT_GE(door_end, 0);
  PtyProcess door(FLANBASH_BIN, {}, dir_.path(), {}, door_end);
  close(door_end);
  ASSERT_TRUE(client.Sees(door, kTitleQuestion)) << client.output();

  std::string flood;
  for (int n = 0; n < 4096; ++n) flood += std::string{kIac, '\xfd', '\x18', kIac, '\xfb', '\x1f', kIac, '\xf1'};
  size_t sent = 0;
  // As fast as the door takes it. A write the socket takes in part goes on
  // where it stopped, and the flood ends on a whole command: a key typed
  // after half a command would be read as the rest of it.
  auto write_flood = [&](size_t upto) {
    const size_t at = sent % flood.size();
    ssize_t n = write(client.fd(), flood.data() + at, std::min(flood.size(), upto) - at);
    if (n > 0) {
      sent += static_cast<size_t>(n);
    } else {
      pollfd p{client.fd(), POLLOUT, 0};
      poll(&p, 1, 10);
    }
  };
  for (double until = Now() + 3; Now() < until;) write_flood(flood.size());
  for (double until = Now() + 20; sent % 8 != 0 && Now() < until;) write_flood((sent % flood.size() / 8 + 1) * 8);
  ASSERT_EQ(sent % 8, 0u) << "the door stopped reading in the middle of a command";
  const long peak = PeakKilobytes(door.pid());
  EXPECT_GT(sent, 1u << 20) << "the door stopped reading";
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, kMostKilobytes) << "kilobytes after " << sent << " bytes of requests";

  // Reading again, the caller is heard once the door has taken the flood.
  const size_t from = client.output().size();
  bool sent_key = false;
  for (double until = Now() + 20; !sent_key && Now() < until;) {
    client.Read();
    sent_key = write(client.fd(), "N", 1) == 1;
    if (!sent_key) door.WaitFor("\x01\x02\x03", 0.01);
  }
  ASSERT_TRUE(sent_key);
  EXPECT_TRUE(client.Sees(door, "Hit any key", from, 20));
  EXPECT_LT(PeakKilobytes(door.pid()), kMostKilobytes);
}

// Calls in which one side stops taking the door's output: the caller's
// client (its window and the door's socket buffer kept small) or the
// sysop's terminal. Joe plays to the board and then types throws as fast
// as the door takes them.
class StalledCall : public SocketCall {
 protected:
  struct Call {
    std::unique_ptr<Client> client;
    std::unique_ptr<PtyProcess> door;
    double started = 0;
  };
  Call PlayToTheBoard(const std::string& minutes = "45") {
    Call call;
    call.client = std::make_unique<Client>(net_.Connect(2048));
    int door_end = net_.Accept();
    EXPECT_GE(door_end, 0);
    const int small = 4096;
    setsockopt(door_end, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    dir_.Write("door32.sys", "2\r\n" + std::to_string(door_end) +
                                 "\r\n38400\r\nDux BBS 1.0\r\n2\r\nJoe Real\r\nJOE CALLER\r\n10\r\n" + minutes +
                                 "\r\n1\r\n1\r\n");
    call.started = Now();
    // No probe of the caller's character set: the session clock starts at
    // once, so that the time limit falls at a known moment.
    call.door = std::make_unique<PtyProcess>(FLANBASH_BIN, std::vector<std::string>{"--charset=cp437"}, dir_.path());
    close(door_end);
    const Step steps[] = {{kTitleQuestion, "N"}, {"Hit any key", "\r"}, {"Steal any Pies:", "N"}};
    size_t from = 0;
    for (const Step& step : steps) {
      EXPECT_TRUE(call.client->Sees(*call.door, step.sees, from, 20)) << call.client->output();
      from = call.client->output().size();
      call.client->Send(step.then_send);
    }
    EXPECT_TRUE(call.client->Sees(*call.door, kBoardReady, from, 20)) << call.client->output();
    return call;
  }
  // Seconds from `from` until the door has ended, at most `limit` (the
  // door is reaped later by WaitExit); the sysop's terminal is read
  // meanwhile when `console_read`.
  static double EndedAfter(Call& call, double from, double limit, bool console_read) {
    while (Now() < from + limit) {
      siginfo_t info{};
      if (waitid(P_PID, call.door->pid(), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == call.door->pid())
        return Now() - from;
      if (console_read) {
        call.door->Pump(0.002);
      } else {
        usleep(2000);
      }
    }
    return limit;
  }
  // Throws for `seconds` as fast as the door takes them; the client reads
  // its line only when `reading`, the sysop's terminal is read only when
  // `console_read`. Returns how many keys went.
  size_t Flood(Call& call, double seconds, bool reading, bool console_read) {
    const std::string keys(4096, 'a');
    size_t sent = 0;
    for (double until = Now() + seconds; Now() < until;) {
      ssize_t n = write(call.client->fd(), keys.data(), keys.size());
      if (n > 0) sent += static_cast<size_t>(n);
      if (reading) call.client->Read();
      if (console_read) {
        call.door->Pump(0.01);
      } else {
        pollfd p{call.client->fd(), POLLOUT, 0};
        poll(&p, 1, 10);
      }
    }
    return sent;
  }
};

TEST_F(StalledCall, CallerWhoStopsReadingIsGoneAtOnceAtF10AHangUpOrTheTimeLimit) {
  // Minutes 1.25: the deadline 15 s after the start, passed at 16 s.
  constexpr double kLimitAt = 16;
  enum class Event { kF10, kHangUp, kTimeLimit };
  struct {
    const char* name;
    Event event;
    std::string console_sees;
  } cases[] = {
      {"F10", Event::kF10, "Sysop has requested that you return to "},
      {"the caller hangs up", Event::kHangUp, "Carrier Dropped - Returning to Dux Test BBS"},
      {"the time limit", Event::kTimeLimit, "TIME LIMIT EXCEEDED!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.Write("players.txt", kRoster);
    Call call = PlayToTheBoard(c.event == Event::kTimeLimit ? "1.25" : "45");
    ASSERT_TRUE(call.door);
    EXPECT_GT(Flood(call, 2, false, true), 0u);
    ASSERT_EQ(call.door->WaitExit(0), -1) << "the door ended before the test";
    double from = Now();
    if (c.event == Event::kF10) call.door->Type("\x1b[21~");
    if (c.event == Event::kHangUp) call.client->HangUp(true);
    if (c.event == Event::kTimeLimit) from = call.started + kLimitAt;
    const double took = EndedAfter(call, from, c.event == Event::kTimeLimit ? kLimitAt + 5 : 5, true);
    EXPECT_EQ(call.door->WaitExit(1), 0) << "still running (-1) or killed";
    std::printf("  %s: ended %.0f ms after it\n", c.name, took * 1000);
    // The time limit's message stands three seconds, as it does for a
    // caller who reads.
    const double reading = c.event == Event::kTimeLimit ? 3 : 0;
    EXPECT_LT(took, reading + 0.25);  // 0.1 on a quiet machine
    EXPECT_GT(took, c.event == Event::kTimeLimit ? reading - 0.05 : 0);
    EXPECT_NE(call.door->Output().find(c.console_sees), std::string::npos);
    EXPECT_EQ(dir_.Read("players.txt"), kRoster) << "an early end saves nothing";
  }
}

TEST_F(StalledCall, SysopTerminalThatStopsReadingStillTakesF10) {
  Call call = PlayToTheBoard();
  ASSERT_TRUE(call.door);
  // The caller reads on; the sysop's terminal is read no more.
  EXPECT_GT(Flood(call, 3, true, false), 0u);
  ASSERT_EQ(call.door->WaitExit(0), -1) << "the door ended before the test";
  const size_t line_before = call.client->output().size();
  call.client->Read();
  const double from = Now();
  call.door->Type("\x1b[21~");
  const double took = EndedAfter(call, from, 5, false);
  EXPECT_EQ(call.door->WaitExit(1), 0);
  std::printf("  F10 with the sysop's terminal full: ended %.0f ms after it\n", took * 1000);
  EXPECT_LT(took, 0.25);
  EXPECT_TRUE(call.client->Sees(*call.door, "Sysop has requested that you return to ", line_before, 2));
  EXPECT_EQ(dir_.Read("players.txt"), kRoster);
}

TEST_F(StalledCall, LineThatTakesNothingForAMinuteIsALostCarrier) {
  Call call = PlayToTheBoard();
  ASSERT_TRUE(call.door);
  EXPECT_GT(Flood(call, 2, false, true), 0u);
  const double stalled = Now();
  const double took = EndedAfter(call, stalled, 75, true);
  EXPECT_EQ(call.door->WaitExit(1), 0) << "still running (-1) or killed";
  std::printf("  a line that takes nothing: carrier lost %.1f s after the caller stopped reading\n", took);
  EXPECT_GT(took, 55);
  EXPECT_LT(took, 62);
  EXPECT_NE(call.door->Output().find("Carrier Dropped - Returning to Dux Test BBS"), std::string::npos);
  EXPECT_EQ(dir_.Read("players.txt"), kRoster);
}

TEST_F(SocketCall, HandleThatCannotBeTheLineIsAStartUpFailure) {
  struct {
    const char* name;
    int type, handle;
    std::string want_log;
  } cases[] = {
      {"no such descriptor", 2, 250, " ERROR 68 at line 122 "},
      {"a terminal where a socket belongs", 2, 0, " ERROR 68 at line 123 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.Write("flan.err", "");
    dir_.Write("door32.sys", Door32(c.type, c.handle, "JOE CALLER"));
    PtyProcess door(FLANBASH_BIN, {}, dir_.path());
    EXPECT_EQ(door.WaitExit(10), 1) << door.Output();
    EXPECT_NE(dir_.Read("flan.err").find(c.want_log), std::string::npos) << dir_.Read("flan.err");
    EXPECT_NE(door.Output().find("error 68, Device unavailable:"), std::string::npos) << door.Output();
  }
}

TEST_F(SocketCall, RealTelnetClientOnTheStandardStreamsAnswersWithOneKey) {
  ASSERT_EQ(access("/usr/bin/telnet", X_OK), 0) << "scripts/build.sh installs Debian's telnet";
  dir_.Write("DORINFO1.DEF", DorinfoText());
  PtyProcess telnet("/usr/bin/telnet", {"127.0.0.1", std::to_string(net_.port())}, dir_.path());
  int door_end = net_.Accept();
  ASSERT_GE(door_end, 0) << telnet.Output();
  PtyProcess door(FLANBASH_BIN, {}, dir_.path(), {}, door_end);
  close(door_end);

  // One key, no Enter, each time: the client is in character mode.
  const Step steps[] = {
      {kTitleQuestion, "N"}, {"Hit any key", "x"}, {"Steal any Pies:", "N0"}, {kRemarkOffer, "N"},
      {"Get the last laugh!", "A"},
  };
  for (const Step& step : steps) {
    ASSERT_TRUE(telnet.WaitFor(step.sees, 20)) << telnet.Output();
    telnet.Type(step.then_send);
  }
  EXPECT_EQ(door.WaitExit(10), 0) << door.Output();
  EXPECT_TRUE(telnet.WaitFor("Leaving Flanbash and Returning to Dux Test BBS")) << telnet.Output();
  EXPECT_NE(dir_.Read("players.txt").find("\"MARY SMITH\",120,15,"), std::string::npos);
  EXPECT_GE(telnet.WaitExit(10), 0) << "telnet did not see the connection close";
}

// tmux in a UTF-8 locale: a terminal emulator of today's kind, with a
// program of the test's choice in its one window of 80 x 25.
class Tmux {
 public:
  Tmux(const std::string& dir, const std::string& command)
      : tmux_("env -i PATH=/usr/bin:/bin HOME=" + dir + " LANG=C.UTF-8 TERM=xterm tmux -u -f /dev/null -S " +
              dir + "/tmux.sock ") {
    // The window stays when the program in it ends, so that its last
    // screen can still be read.
    Run("new-session -d -x 80 -y 25 -s call \\; set-option -g status off \\; set-option -g remain-on-exit on \\; "
        "respawn-pane -k -t call '" + command + "'");
  }
  ~Tmux() { std::system((tmux_ + "kill-server >/dev/null 2>&1").c_str()); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;
  // Keys by tmux's names (Up, F1, BSpace, Escape, Enter).
  void Keys(const std::string& names) { Run("send-keys -t call " + names); }
  // Characters typed as they are, UTF-8 included.
  void Type(const std::string& text) { Run("send-keys -t call -l '" + text + "'"); }
  // The screen as UTF-8 text, one line per row.
  std::string Screen() {
    std::string out;
    if (FILE* f = popen((tmux_ + "capture-pane -p -t call 2>/dev/null").c_str(), "r")) {
      char buf[4096];
      for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
      pclose(f);
    }
    return out;
  }
  // Waits until the screen shows `text`, keeping the door's console read.
  bool Shows(PtyProcess& door, const std::string& text, double seconds = 20) {
    const double until = Now() + seconds;
    while (Screen().find(text) == std::string::npos) {
      if (Now() > until) return false;
      door.WaitFor("\x01\x02\x03", 0.05);
    }
    return true;
  }
  // Waits until the screen no longer shows `text`.
  bool Hides(PtyProcess& door, const std::string& text, double seconds = 20) {
    const double until = Now() + seconds;
    while (Screen().find(text) != std::string::npos) {
      if (Now() > until) return false;
      door.WaitFor("\x01\x02\x03", 0.05);
    }
    return true;
  }

 private:
  void Run(const std::string& args) {
    if (std::system((tmux_ + args + " >/dev/null 2>&1").c_str()) != 0) ADD_FAILURE() << "tmux " << args;
  }
  std::string tmux_;
};

// A whole call from a telnet client in tmux, the door on the socket as its
// standard streams: the drawings on the screen, and today's keys.
class Utf8Terminal : public SocketCall {
 protected:
  // `client`: the program and its arguments up to the port, which follows.
  void PlayThroughTmux(const std::string& client);
};

TEST_F(Utf8Terminal, DebiansTelnetShowsTheDrawingsAndTakesTodaysKeys) {
  ASSERT_EQ(access("/usr/bin/telnet", X_OK), 0) << "scripts/build.sh installs Debian's telnet";
  PlayThroughTmux("/usr/bin/telnet 127.0.0.1");
}

TEST_F(Utf8Terminal, PuttysPlinkShowsTheDrawingsAndTakesTodaysKeys) {
  ASSERT_EQ(access("/usr/bin/plink", X_OK), 0) << "scripts/build.sh installs Debian's putty-tools";
  PlayThroughTmux("/usr/bin/plink -telnet 127.0.0.1 -P");
}

void Utf8Terminal::PlayThroughTmux(const std::string& client) {
  ASSERT_EQ(access("/usr/bin/tmux", X_OK), 0) << "scripts/build.sh installs Debian's tmux";
  dir_.Write("DORINFO1.DEF", DorinfoText());
  Tmux tmux(dir_.path(), client + " " + std::to_string(net_.port()));
  int door_end = net_.Accept();
  ASSERT_GE(door_end, 0) << tmux.Screen();
  PtyProcess door(FLANBASH_BIN, {}, dir_.path(), {}, door_end);
  close(door_end);
  // What terminals send for cursor and function keys, Home and PgDn.
  const std::string keys_without_characters = "Up Down Left Right F1 F5 Home NPage";

  // The title: the pie, the lettering and its rules.
  ASSERT_TRUE(tmux.Shows(door, "Do You Need Instructions (Y/N)?")) << tmux.Screen();
  std::string screen = tmux.Screen();
  for (const char* drawn : {"\u2592\u2593\u2593\u2593\u2593\u2592", "\u2588\u2588\u2588\u2588\u2588\u2588  \u2588\u2588",
                            "\u2500\u2500\u2500\u2500\u2500 \u2588", "Version 2.0"})
    EXPECT_NE(screen.find(drawn), std::string::npos) << drawn << "\n" << screen;
  // A help screen's frame.
  tmux.Type("Y");
  ASSERT_TRUE(tmux.Shows(door, "Press any Key to continue")) << tmux.Screen();
  screen = tmux.Screen();
  EXPECT_NE(screen.find("\u2551  Flanbash's Help Screen #1   \u2551"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\u2554\u2550\u2550\u2550"), std::string::npos) << screen;
  tmux.Type("Q");
  ASSERT_TRUE(tmux.Shows(door, "Hit any key")) << tmux.Screen();
  tmux.Keys("Enter");
  // The board's boxes; keys without characters steal nothing.
  ASSERT_TRUE(tmux.Shows(door, "Steal any Pies:")) << tmux.Screen();
  screen = tmux.Screen();
  EXPECT_NE(screen.find("\u2591\u2590  You Have 15 Pies"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\u2584\u2584  Throwers & points \u2584\u2584"), std::string::npos) << screen;
  tmux.Keys(keys_without_characters);
  tmux.Type("N");
  // After the cartoon (its warning shaded over at its end; what is typed
  // before is dropped), keys without characters throw nothing.
  ASSERT_TRUE(tmux.Shows(door, "traps set for you", 20)) << tmux.Screen();
  ASSERT_TRUE(tmux.Hides(door, "traps set for you", 20)) << tmux.Screen();
  tmux.Keys(keys_without_characters);
  tmux.Type("0");
  // A remark typed with Backspace, e acute and a lone Escape.
  ASSERT_TRUE(tmux.Shows(door, "to any of the players ? (Y/N)")) << tmux.Screen();
  tmux.Type("Y");
  ASSERT_TRUE(tmux.Shows(door, "Enter 0 (zero) to quit :")) << tmux.Screen();
  tmux.Keys(keys_without_characters);
  tmux.Type("a");
  ASSERT_TRUE(tmux.Shows(door, "Press escape when finished")) << tmux.Screen();
  tmux.Type("cafX");
  tmux.Keys("BSpace");
  tmux.Type("\u00e9!");
  ASSERT_TRUE(tmux.Shows(door, " 1> caf\u00e9!")) << tmux.Screen();
  tmux.Keys("Escape");
  // Answered once it shows: what comes before it is dropped.
  ASSERT_TRUE(tmux.Shows(door, kConfirmationShown)) << tmux.Screen();
  tmux.Keys("Enter");
  door.WaitFor("\x01\x02\x03", 0.3);
  tmux.Type("0");
  // The trap box; keys without characters choose nobody.
  ASSERT_TRUE(tmux.Shows(door, "Get the last laugh!")) << tmux.Screen();
  screen = tmux.Screen();
  EXPECT_NE(screen.find("  \u2554\u2550\u2550"), std::string::npos) << screen;
  EXPECT_NE(screen.find("  \u255a\u2550\u2550"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\u2550\u2550\u255d"), std::string::npos) << screen;
  tmux.Keys(keys_without_characters);
  tmux.Type("A");
  EXPECT_EQ(door.WaitExit(10), 0) << door.Output();
  EXPECT_TRUE(tmux.Shows(door, "Leaving Flanbash and Returning to Dux Test BBS", 5)) << tmux.Screen();

  const std::string roster = dir_.Read("players.txt");
  EXPECT_EQ(roster.find("\"MARY SMITH\",120,15,1,0,0,0\r\n"), 0u) << roster;
  EXPECT_NE(roster.find("\"JOE CALLER\",100,15,"), std::string::npos) << roster;
  EXPECT_NE(roster.find(",0,1\r\n"), std::string::npos) << "the trap for Mary";
  EXPECT_NE(dir_.Read("FLAN1.HST").find("\"caf\x82!\"\r\n"), std::string::npos) << dir_.Read("FLAN1.HST");
}

}  // namespace
}  // namespace flan::testing
