// A board's callers over rlogin end to end, the door started as a socket
// unit starts it: systemd-socket-activate accepts each connection on
// loopback and runs `flanbash --rlogin` on it (inetd style). A scripted
// board speaks the handshake from 127.0.0.1 (the board's address) or
// 127.0.0.2 (another): each refusal tells the board why in one line, logs
// the address and the reason, and writes nothing of the game; an admitted
// caller plays under the board's name, and a name another player holds
// makes the caller choose one, which the board's name keeps.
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
namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

sockaddr_in Loopback(const char* address, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, address, &a.sin_addr);
  return a;
}

// A port no one listens on now, for systemd-socket-activate to take.
int FreePort() {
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

std::string Handshake(const std::string& secret, const std::string& user, const std::string& terminal = "ansi-bbs/38400") {
  return std::string(1, '\0') + secret + '\0' + user + '\0' + terminal + '\0';
}

class RloginCall : public TwoPlayerGame {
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

TEST_F(RloginCall, TheBoardsCallerPlaysUnderItsNameWithNoPasswordAndLeavesForTheBoard) {
  Board board(port_, "127.0.0.1");
  ASSERT_TRUE(board.Connected());
  board.Send(Handshake(secret_, "[CRUMB]Jane  Doe "));
  PlaysToTheEnd(board);
  EXPECT_TRUE(board.Sees("Leaving Flanbash and Returning to Crumb Castle")) << board.Got();
  EXPECT_TRUE(board.Closes());
  // One NUL answers the handshake; the line is 8-bit clean from there: no
  // telnet offer, the pictures' code page 437 bytes as they are.
  EXPECT_EQ(board.Got().substr(0, 1), std::string(1, '\0'));
  EXPECT_EQ(board.Got().find('\xFF'), std::string::npos);
  EXPECT_NE(board.Got().find('\xB1'), std::string::npos);
  for (const char* asked : {"Please type your First name", "Password", "Do you want color"})
    EXPECT_EQ(board.Got().find(asked), std::string::npos) << asked;
  EXPECT_NE(File("players.txt").find("\"Jane Doe\",100,"), std::string::npos) << File("players.txt");
  EXPECT_NE(File("vouchers.txt").find("\"Jane Doe\",\"BOARD CRUMB\""), std::string::npos) << File("vouchers.txt");

  // A one-word name is a handle, played as it is.
  Board handle(port_, "127.0.0.1");
  handle.Send(Handshake(secret_, "[crumb]Zed", "xtrn=FLANBASH"));
  PlaysToTheEnd(handle);
  EXPECT_TRUE(handle.Closes());
  EXPECT_NE(File("players.txt").find("\"Zed\",100,"), std::string::npos) << File("players.txt");
}

TEST_F(RloginCall, EachRefusalTellsTheBoardAndTheLogAndWritesNothingOfTheGame) {
  const struct {
    const char* source;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"127.0.0.2", Handshake(secret_, "[CRUMB]Jane Doe"), "the board CRUMB does not call from 127.0.0.2"},
      {"127.0.0.1", Handshake(secret_ + "x", "[CRUMB]Jane Doe"), "the secret of the board CRUMB is wrong"},
      {"127.0.0.1", Handshake(secret_, "[DUX]Jane Doe"), "no board here has the tag DUX"},
      {"127.0.0.1", Handshake(secret_, "Jane Doe"), "[TAG]"},
      {"127.0.0.1", Handshake(secret_, "[CRUMB]Jane\x1b[2JDoe"), "control"},
      {"127.0.0.1", Handshake(secret_, "[CRUMB]" + std::string(300, 'J')), "long"},
      {"127.0.0.1", Handshake(secret_, "[CRUMB]Jane Doe of the Very Long Name Castle"), "longer than 28 characters"},
      // Half a handshake, and the board waits: refused at 10 seconds.
      {"127.0.0.1", std::string(1, '\0') + secret_ + '\0' + "[CRUMB]Jane", "within 10 seconds"},
  };
  const std::string roster = File("players.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    Board board(port_, c.source);
    ASSERT_TRUE(board.Connected());
    const double start = Now();
    board.Send(c.bytes);
    EXPECT_TRUE(board.Sees("Flanbash refused the call: ", 15)) << board.Got();
    EXPECT_TRUE(board.Sees(c.reason, 1)) << board.Got();
    EXPECT_TRUE(board.Closes());
    EXPECT_LT(Now() - start, 13);
    EXPECT_EQ(board.Got().find("Jane"), std::string::npos) << "the handshake's bytes came back";
    EXPECT_EQ(board.Got().find("\x1b[6n"), std::string::npos) << "a refused board's terminal was asked";
    const std::string log = File("flan.err");
    const std::string last = log.substr(log.rfind("Flanbash ", log.size() - 2));
    EXPECT_NE(last.find("ERROR 70 at line 126"), std::string::npos) << last;
    EXPECT_NE(last.find("rlogin call from " + std::string(c.source) + " port "), std::string::npos) << last;
    EXPECT_NE(last.find(c.reason), std::string::npos) << last;
    EXPECT_NE(Journal().find("rlogin call from " + std::string(c.source) + " port "), std::string::npos) << Journal();
    EXPECT_NE(Journal().find(c.reason), std::string::npos) << Journal();
  }
  EXPECT_EQ(File("players.txt"), roster);
  EXPECT_EQ(access((dir_.path() + "/vouchers.txt").c_str(), F_OK), -1);
}

TEST_F(RloginCall, AHeldNameMakesTheBoardsCallerChooseOneWhichTheNextCallPlays) {
  {
    Board board(port_, "127.0.0.1");
    board.Send(Handshake(secret_, "[CRUMB]Mary Smith"));
    board.At("Mary Smith is another player's name in this game: choose a name of your own.", "");
    board.At("Please type your First name : ", "mary\r");
    board.At(" Now type your last name please : ", "crumb\r");
    board.At(" < Do I have it right (y/n) ", "y\r");
    PlaysToTheEnd(board);
    EXPECT_TRUE(board.Closes());
  }
  EXPECT_NE(File("players.txt").find("\"Mary Crumb\",100,"), std::string::npos) << File("players.txt");
  EXPECT_NE(File("players.txt").find("\"MARY SMITH\",120,"), std::string::npos);
  EXPECT_NE(File("board_names.txt").find("\"[CRUMB]Mary Smith\",\"Mary Crumb\""), std::string::npos);
  // The next call of the board's Mary Smith is Mary Crumb's, unasked.
  Board again(port_, "127.0.0.1");
  again.Send(Handshake(secret_, "[CRUMB]Mary Smith"));
  again.At("Do You Need Instructions (Y/N)?", "N");
  again.At("Hit any key", "x");
  EXPECT_TRUE(again.Sees("traps set for you")) << again.Got();
  EXPECT_EQ(again.Got().find("another player's name"), std::string::npos);
}

}  // namespace
}  // namespace flan::testing
