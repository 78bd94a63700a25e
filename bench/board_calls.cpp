// Benchmark of the door server that boards reach over rlogin, started as
// the socket units start it: systemd-socket-activate accepts each loopback
// connection and runs the door on it (inetd style).
//
//  1. The wait from connect to the title over rlogin (`flanbash --rlogin`:
//     the handshake of a board, its admission, the title) beside the telnet
//     port's (`flanbash -D`): with a drop file that names the caller, whose
//     first screen is the title too, and with the port's own drop file,
//     whose first screen is the name prompt (a login, then the title).
//     Median of RUNS calls each, taken in turn; the ratio of the two titles
//     should be about 1. Each caller, Ann Able and Jane Doe, has the name vouched
//     for at her first call only; every board's call notes its last call
//     (board_last.txt, flushed), which no port call writes.
//  2. The memory of 20 calls at once from three boards (7, 7 and 6 calls,
//     all from 127.0.0.1, as boards through SSH tunnels come), each waiting
//     at the title: the sum of the calls' peak resident sizes (VmHWM) and
//     of their proportional shares (Pss), which counts what the calls share
//     (the program's pages) once.
//
//   board_calls [--runs N] [--program PATH]
//
// The caller answers the door's charset question at once (a code page 437
// terminal) and no telnet offer. Needs systemd-socket-activate (systemd).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "env/env.h"
#include "figures.h"
#include "gamefiles/boards.h"
#include "platform/posix_files.h"
#include "support/config_text.h"
#include "support/pty_process.h"
#include "support/sample_files.h"

namespace {

using flan::bench::Median;
using flan::bench::Now;
using flan::testing::PtyProcess;
using flan::testing::TempDir;

const std::string kTitle = "Do You Need Instructions (Y/N)?";
const std::string kNamePrompt = "Please type your First name : ";
const char* const kSocketActivate = "/usr/bin/systemd-socket-activate";

sockaddr_in Loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// A port nobody listens on now.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = Loopback(0);
  socklen_t length = sizeof a;
  bind(fd, reinterpret_cast<sockaddr*>(&a), length);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
  close(fd);
  return ntohs(a.sin_port);
}

// A game directory with three boards, each with the secret "SECRET" and
// its tag, calling from 127.0.0.1.
struct Game {
  Game() {
    dir.Write("flan.cfg", flan::testing::ConfigText({.bbs_name = "Bench BBS"}));
    CopyColoursAndFame(dir);
    // The port's drop file, naming a caller of its line.
    std::ifstream port(PORT_DROP_FILE, std::ios::binary);
    std::string named((std::istreambuf_iterator<char>(port)), {});
    const size_t line7 = named.find("\r\n0\r\n") + 5;  // after line 6, the empty lines 7 and 8
    named.replace(line7, 4, "JANE\r\nDOE\r\n");
    dir.Write("DORINFO2.DEF", named);
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    flan::PosixFiles files;
    std::vector<flan::Board> boards;
    for (const char* tag : {"ONE", "TWO", "THREE"}) {
      boards.push_back({tag, std::string("Board ") + tag, {"127.0.0.1"}, 60, flan::kBoardCalls});
      flan::StoreBoardSecret(files, tag, std::string("SECRET") + tag);
    }
    flan::WriteBoards(files, boards);
    std::filesystem::current_path(here);
  }
  TempDir dir;
};

// systemd-socket-activate on a port of its own, running `args` per call.
class Server {
 public:
  Server(const Game& game, std::vector<std::string> args) : port_(FreePort()) {
    args.insert(args.begin(), {"--inetd", "--accept", "--listen", "127.0.0.1:" + std::to_string(port_)});
    const std::string journal = game.dir.path() + "/journal." + std::to_string(port_);
    journal_fd_ = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    process_ = std::make_unique<PtyProcess>(kSocketActivate, args, game.dir.path(), std::vector<std::string>{}, -1,
                                            journal_fd_);
    for (const double until = Now() + 10; Now() < until;) {
      std::ifstream in(journal);
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      if (text.find("Listening on") != std::string::npos) return;
      process_->Pump(0.02);
    }
  }
  ~Server() {
    process_->WaitExit(0);
    ::close(journal_fd_);
  }
  int port() const { return port_; }
  // The calls it runs now.
  std::vector<pid_t> Calls() const {
    std::vector<pid_t> pids;
    std::ifstream in("/proc/" + std::to_string(process_->pid()) + "/task/" + std::to_string(process_->pid()) +
                     "/children");
    for (long pid; in >> pid;) pids.push_back(static_cast<pid_t>(pid));
    return pids;
  }

 private:
  int port_;
  int journal_fd_ = -1;
  std::unique_ptr<PtyProcess> process_;
};

// One caller's connection: it answers the charset question and reads.
class Caller {
 public:
  explicit Caller(int port) : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const sockaddr_in to = Loopback(port);
    connected_ = connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
  }
  ~Caller() { close(fd_); }
  bool connected() const { return connected_; }
  void Send(const std::string& bytes) { (void)!write(fd_, bytes.data(), bytes.size()); }
  // Reads until `text` came; false after `seconds` or a closed connection.
  bool Sees(const std::string& text, double seconds = 20) {
    for (const double until = Now() + seconds;;) {
      if (got_.find(text) != std::string::npos) return true;
      const double left = until - Now();
      if (left <= 0) return false;
      const std::optional<std::string> bytes = flan::bench::ReadWithin(fd_, left);
      if (!bytes) return false;
      got_ += *bytes;
      if (!answered_ && got_.find("\x1b[6n") != std::string::npos) {
        answered_ = true;
        Send("\x1b[1;3R");
      }
    }
  }

 private:
  int fd_;
  bool connected_ = false, answered_ = false;
  std::string got_;
};

std::string Handshake(const std::string& tag, const std::string& name) {
  return std::string(1, '\0') + "SECRET" + tag + '\0' + "[" + tag + "]" + name + '\0' + "ansi-bbs/38400" + '\0';
}

// One call's wait from connect to `screen`; nullopt when it did not come.
std::optional<double> TimeToScreen(int port, const std::string& first_bytes, const std::string& screen) {
  const double start = Now();
  Caller caller(port);
  if (!caller.connected()) return std::nullopt;
  if (!first_bytes.empty()) caller.Send(first_bytes);
  if (!caller.Sees(screen)) return std::nullopt;
  return Now() - start;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 15;
  std::string program = FLANBASH_BIN;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--program") == 0) program = std::filesystem::absolute(argv[i + 1]).string();
  }
  if (access(kSocketActivate, X_OK) != 0) {
    std::printf("board_calls: needs %s (Debian's systemd)\n", kSocketActivate);
    return 2;
  }
  Game game;
  {
    Server rlogin(game, {program, "--rlogin"});
    Server named(game, {program, "-D", game.dir.path() + "/DORINFO2.DEF"});
    Server login(game, {program, "-D", PORT_DROP_FILE});
    std::vector<double> times[3];
    for (int r = 0; r < runs; ++r) {
      const std::optional<double> call[3] = {
          TimeToScreen(rlogin.port(), Handshake("ONE", "Ann Able"), kTitle),
          TimeToScreen(named.port(), "", kTitle), TimeToScreen(login.port(), "", kNamePrompt)};
      for (int k = 0; k < 3; ++k) {
        if (!call[k]) {
          std::printf("  a call did not reach its first screen\n");
          return 2;
        }
        times[k].push_back(*call[k]);
      }
    }
    const double board = Median(times[0]), port = Median(times[1]), prompt = Median(times[2]);
    std::printf("connect to the first screen of %s through systemd-socket-activate, median of %d calls each\n",
                program.c_str(), runs);
    std::printf("  %-56s %7.1f ms\n", "rlogin: the handshake, the board admitted, the title", board * 1000);
    std::printf("  %-56s %7.1f ms\n", "telnet port, a drop file naming the caller: the title", port * 1000);
    std::printf("  %-56s %7.1f ms\n", "telnet port, its own drop file: the name prompt", prompt * 1000);
    std::printf("  %-56s %7.2f  (about 1 wanted)\n", "ratio of the titles, rlogin to telnet", board / port);
  }

  Server rlogin(game, {program, "--rlogin"});
  std::vector<std::unique_ptr<Caller>> callers;
  const struct {
    const char* tag;
    int calls;
  } boards[] = {{"ONE", 7}, {"TWO", 7}, {"THREE", 6}};
  for (const auto& board : boards)
    for (int k = 0; k < board.calls; ++k) {
      callers.push_back(std::make_unique<Caller>(rlogin.port()));
      callers.back()->Send(Handshake(board.tag, std::string("Caller ") + board.tag + " " + std::to_string(k)));
    }
  for (auto& caller : callers)
    if (!caller->Sees(kTitle, 30)) {
      std::printf("  a call of the 20 did not reach the title\n");
      return 2;
    }
  const std::vector<pid_t> calls = rlogin.Calls();
  long peak = 0, pss = 0;
  for (pid_t pid : calls) {
    peak += flan::bench::PeakKiB(pid).value_or(0);
    pss += flan::bench::PssKiB(pid).value_or(0);
  }
  std::printf("memory of %zu calls at once from three boards, each at the title\n", calls.size());
  std::printf("  %-56s %7.2f MiB (%.0f KiB a call)\n", "peak resident sizes summed (VmHWM)", peak / 1024.0,
              calls.empty() ? 0.0 : static_cast<double>(peak) / static_cast<double>(calls.size()));
  std::printf("  %-56s %7.2f MiB (%.0f KiB a call)\n", "proportional shares summed (Pss)", pss / 1024.0,
              calls.empty() ? 0.0 : static_cast<double>(pss) / static_cast<double>(calls.size()));
  return calls.size() == callers.size() ? 0 : 2;
}
