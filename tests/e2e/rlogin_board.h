// A board's side of rlogin calls end to end, and a game that serves one
// board: systemd-socket-activate accepts each connection on loopback and
// runs `flanbash --rlogin` on it (inetd style), as the socket unit does.
// The board CRUMB calls from 127.0.0.1 (or 192.0.2.0/24) with 30 minutes.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "support/pty_process.h"
#include "two_players.h"

namespace flan::testing {

inline double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline sockaddr_in Loopback(const char* address, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, address, &a.sin_addr);
  return a;
}

// A port no one listens on now, for systemd-socket-activate to take.
inline int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = Loopback("127.0.0.1", 0);
  socklen_t len = sizeof a;
  bind(fd, reinterpret_cast<sockaddr*>(&a), len);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// One connection of a board, from `source`.
class Board {
 public:
  Board(int port, const char* source) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from = Loopback(source, 0);
    sockaddr_in to = Loopback("127.0.0.1", port);
    connected_ = bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
                 connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  }
  ~Board() { close(fd_); }
  bool Connected() const { return connected_; }
  void Send(const std::string& bytes) { ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  // Reads until `text` comes after what was seen; true when it did.
  bool Sees(const std::string& text, double seconds = 30) {
    const double until = Now() + seconds;
    for (;;) {
      if (const size_t at = got_.find(text, seen_); at != std::string::npos) {
        seen_ = at + text.size();
        return true;
      }
      if (closed_ || Now() > until || !Read(until)) return false;
    }
  }
  // Reads until the door closes the connection; false when it stays open.
  bool Closes(double seconds = 20) {
    const double until = Now() + seconds;
    while (!closed_ && Now() < until) Read(until);
    return closed_;
  }
  // Waits for `text`, then sends `keys`; the rest of a script that lost its
  // way is not played.
  void At(const std::string& text, const std::string& keys) {
    if (lost_) return;
    lost_ = !Sees(text);
    ASSERT_FALSE(lost_) << "waiting for \"" << text << "\"; the board got:\n" << got_;
    Send(keys);
  }
  const std::string& Got() const { return got_; }

 private:
  bool Read(double until) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>((until - Now()) * 1000) + 1) <= 0) return false;
    char buf[4096];
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) {
      closed_ = true;
      return false;
    }
    got_.append(buf, static_cast<size_t>(n));
    return true;
  }
  int fd_ = -1;
  bool connected_ = false, closed_ = false, lost_ = false;
  std::string got_;
  size_t seen_ = 0;
};

inline std::string Handshake(const std::string& secret, const std::string& user, const std::string& terminal = "ansi-bbs/38400") {
  return std::string(1, '\0') + secret + '\0' + user + '\0' + terminal + '\0';
}

class RloginServer : public TwoPlayerGame {
 protected:
  void SetUp() override {
    ASSERT_EQ(access("/usr/bin/systemd-socket-activate", X_OK), 0) << "run-tests.sh installs systemd";
    if (geteuid() != 0) GTEST_SKIP() << "flaninst --add-board is root's";
    PtyProcess add(FLANINST_BIN, {"--add-board", "crumb", "--name", "Crumb Castle", "--from", "127.0.0.1,192.0.2.0/24",
                                  "--minutes", "30"},
                   dir_.path());
    ASSERT_EQ(add.WaitExit(20), 0) << add.Output();
    // The secret is the line after the one that names it.
    std::istringstream out(add.Output());
    for (std::string line; std::getline(out, line);)
      if (line.starts_with("The secret of CRUMB") && std::getline(out, secret_)) break;
    if (!secret_.empty() && secret_.back() == '\r') secret_.pop_back();
    ASSERT_GE(secret_.size(), 20u) << add.Output();
    server_ = std::make_unique<PtyProcess>("/usr/bin/systemd-socket-activate",
                                           std::vector<std::string>{"--inetd", "--accept", "--listen",
                                                                    "127.0.0.1:" + std::to_string(port_), FLANBASH_BIN,
                                                                    "--rlogin"},
                                           dir_.path(), std::vector<std::string>{}, -1, journal_fd_);
    // systemd-socket-activate says on standard error when it listens.
    for (const double until = Now() + 10; Journal().find("Listening on") == std::string::npos;) {
      ASSERT_LT(Now(), until) << Journal();
      server_->Pump(0.05);
    }
  }
  void TearDown() override {
    if (server_) server_->WaitExit(0);
    close(journal_fd_);
  }
  // What the doors' standard error took, which a unit's journal keeps.
  std::string Journal() {
    std::ifstream in(journal_.path() + "/journal", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string File(const std::string& name) {
    std::ifstream in(dir_.path() + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // From the title to the end of a newcomer's short call.
  static void PlaysToTheEnd(Board& board) {
    board.At("Do You Need Instructions (Y/N)?", "N");
    board.At("Do you want to register to Play : ", "Y");
    board.At("Hit any key", "x");
    board.At("Steal any Pies:", "N0");
    board.At("to any of the players ? (Y/N) ", "N");
    board.At("Get the last laugh!", "A");
  }
  int port_ = FreePort();
  TempDir journal_;
  int journal_fd_ = open((journal_.path() + "/journal").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  std::string secret_;
  std::unique_ptr<PtyProcess> server_;
};

}  // namespace flan::testing
