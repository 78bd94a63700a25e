// A board across the internet reaches the game through an SSH tunnel, end
// to end with OpenSSH's own server and client: a private sshd (its own host
// key, config and port) takes the board's account with the shipped sshd
// settings (docs/examples/sshd-flanbash-boards.conf) and the key line of the
// sysop's guide, and ssh opens the tunnel with the command line of the
// board's shipped unit (docs/examples/flanbash-tunnel.service). Through it
// the board's caller plays; the account itself runs no command, gets no
// shell, and opens nothing but the game's port.
#include <pwd.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "rlogin_board.h"
#include "support/loopback.h"

namespace flan::testing {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// `text` with every `from` replaced by `to`; a `from` it lacks is a fault
// of the test's picture of the file.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  EXPECT_NE(text.find(from), std::string::npos) << from;
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The key line of the sysop's guide for a board's account, with the game's
// port as the test serves it.
std::string KeyLine(int game_port, const std::string& public_key) {
  return "restrict,port-forwarding,permitopen=\"127.0.0.1:" + std::to_string(game_port) +
         "\",command=\"/usr/sbin/nologin\" " + public_key;
}

class RloginTunnel : public RloginServer {
 protected:
  void SetUp() override {
    RloginServer::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* program : {kSshd, "/usr/bin/ssh", "/usr/bin/ssh-keygen"})
      if (access(program, X_OK) != 0) GTEST_SKIP() << program << " is missing (openssh-server, openssh-client)";
    const passwd* me = getpwuid(geteuid());
    ASSERT_NE(me, nullptr);
    user_ = me->pw_name;
    // sshd run by root separates its privileges into this directory, which
    // Debian's ssh service makes at its start.
    if (geteuid() == 0) mkdir("/run/sshd", 0755);
    const std::string& t = ssh_.path();
    for (const char* key : {"host", "key"}) {
      PtyProcess keygen("/usr/bin/ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-C", key, "-f", t + "/" + key}, t);
      ASSERT_EQ(keygen.WaitExit(20), 0) << keygen.Output();
    }
    mkdir((t + "/keys").c_str(), 0755);
    ssh_.Write("keys/" + user_, KeyLine(port_, Slurp(t + "/key.pub")));
    ssh_.Write("known_hosts", "[127.0.0.1]:" + std::to_string(sshd_port_) + " " + Slurp(t + "/host.pub"));
    // The shipped settings for the boards' group, as this user's, for the
    // game's port here and the test's key directory.
    std::string boards = Slurp(EXAMPLES_DIR "/sshd-flanbash-boards.conf");
    boards = Replaced(boards, "Match Group flanbash-boards", "Match User " + user_);
    boards = Replaced(boards, "/etc/ssh/flanbash-boards/%u", t + "/keys/%u");
    boards = Replaced(boards, "PermitOpen 127.0.0.1:513", "PermitOpen 127.0.0.1:" + std::to_string(port_));
    // A private server: the checks of the files' owners would reach up to
    // the world-writable temporary directory. Root's sshd asks PAM, as
    // Debian's does; another user's cannot.
    ssh_.Write("sshd_config", "Port " + std::to_string(sshd_port_) + "\nListenAddress 127.0.0.1\nHostKey " + t +
                                  "/host\nPidFile none\nStrictModes no\nPasswordAuthentication no\n"
                                  "KbdInteractiveAuthentication no\nPermitRootLogin prohibit-password\nUsePAM " +
                                  (geteuid() == 0 ? "yes" : "no") + "\n" + boards);
    PtyProcess check(kSshd, {"-t", "-f", t + "/sshd_config"}, t);
    if (check.WaitExit(20) != 0) GTEST_SKIP() << "sshd cannot run here: " << check.Output();
    sshd_ = std::make_unique<PtyProcess>(kSshd, std::vector<std::string>{"-D", "-e", "-f", t + "/sshd_config"}, t);
    ASSERT_TRUE(sshd_->WaitFor("Server listening", 20)) << sshd_->Output();
  }
  void TearDown() override {
    if (sshd_) sshd_->WaitExit(0);
    RloginServer::TearDown();
  }
  // ssh as the board's unit runs it, to this sshd as the board's account,
  // with `forward` in place of the unit's -L.
  std::unique_ptr<PtyProcess> Tunnel(const std::string& forward, const std::string& flag = "-L") {
    std::string unit = Slurp(EXAMPLES_DIR "/flanbash-tunnel.service");
    std::string line = unit.substr(unit.find("\nExecStart=") + 11);
    line = line.substr(0, line.find('\n'));
    line = Replaced(line, "/var/lib/flanbash-tunnel/", ssh_.path() + "/");
    line = Replaced(line, "-L 127.0.0.1:2513:127.0.0.1:513", flag + " " + forward);
    line = Replaced(line, "-p 22 board-crumb@game.example.org", "-p " + std::to_string(sshd_port_) + " " + user_ + "@127.0.0.1");
    std::vector<std::string> words = Words(line);
    const std::string program = words.front();
    words.erase(words.begin());
    return std::make_unique<PtyProcess>(program, words, ssh_.path());
  }
  // The account's own command line, for what it may not do.
  PtyProcess Ssh(const std::vector<std::string>& tail) {
    std::vector<std::string> args = {"-F", "none", "-i", ssh_.path() + "/key", "-o", "IdentitiesOnly=yes",
                                     "-o", "BatchMode=yes", "-o", "UserKnownHostsFile=" + ssh_.path() + "/known_hosts",
                                     "-p", std::to_string(sshd_port_), user_ + "@127.0.0.1"};
    args.insert(args.end(), tail.begin(), tail.end());
    return PtyProcess("/usr/bin/ssh", args, ssh_.path());
  }
  static constexpr const char* kSshd = "/usr/sbin/sshd";
  TempDir ssh_;
  std::string user_;
  int sshd_port_ = FreePort();
  std::unique_ptr<PtyProcess> sshd_;
};

// Connects to the tunnel's own end once ssh has opened it.
std::unique_ptr<Board> ThroughTheTunnel(int port, PtyProcess& ssh) {
  for (const double until = Now() + 20; Now() < until; ssh.Pump(0.05)) {
    auto board = std::make_unique<Board>(port, "127.0.0.1");
    if (board->Connected()) return board;
  }
  ADD_FAILURE() << "the tunnel never opened; ssh said:\n" << ssh.Output();
  return nullptr;
}

TEST_F(RloginTunnel, TheBoardsCallerPlaysThroughTheTunnel) {
  const int local = FreePort();
  auto ssh = Tunnel("127.0.0.1:" + std::to_string(local) + ":127.0.0.1:" + std::to_string(port_));
  auto board = ThroughTheTunnel(local, *ssh);
  ASSERT_TRUE(board);
  board->Send(Handshake(secret_, "[CRUMB]Tess Tunnel"));
  PlaysToTheEnd(*board);
  EXPECT_TRUE(board->Sees("Leaving Flanbash and Returning to Crumb Castle")) << board->Got();
  EXPECT_TRUE(board->Closes());
  // Admitted: the door took the tunnel's end on this host, 127.0.0.1, for
  // the board's address.
  EXPECT_NE(File("players.txt").find("\"Tess Tunnel\",100,"), std::string::npos) << File("players.txt");
}

TEST_F(RloginTunnel, TheBoardsAccountRunsNothingAndOpensNothingButTheGamesPort) {
  // A command, and a shell on a terminal that types one: neither runs.
  {
    PtyProcess command = Ssh({"id"});
    EXPECT_NE(command.WaitExit(20), 0) << command.Output();
    EXPECT_NE(command.Output().find("This account is currently not available."), std::string::npos) << command.Output();
    EXPECT_EQ(command.Output().find("uid="), std::string::npos) << command.Output();
    PtyProcess shell = Ssh({});
    shell.Type("id\r");
    EXPECT_NE(shell.WaitExit(20), 0) << shell.Output();
    EXPECT_EQ(shell.Output().find("uid="), std::string::npos) << shell.Output();
  }

  // Another port of this host and a Unix socket: ssh takes the connection
  // at its end, and the victim never sees one.
  LoopbackListener other;
  TempDir socket_dir;
  const std::string path = socket_dir.path() + "/victim.sock";
  const int unix_listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(unix_listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(unix_listener, 4), 0);
  const struct {
    const char* victim;
    std::string target;
    int listener;
  } targets[] = {{"another port", "127.0.0.1:" + std::to_string(other.port()), other.fd()}, {"a Unix socket", path, unix_listener}};
  for (const auto& target : targets) {
    SCOPED_TRACE(target.victim);
    const int local = FreePort();
    auto ssh = Tunnel("127.0.0.1:" + std::to_string(local) + ":" + target.target);
    auto board = ThroughTheTunnel(local, *ssh);
    ASSERT_TRUE(board);
    board->Send("hello");
    EXPECT_TRUE(board->Closes());
    EXPECT_EQ(board->Got(), "");
    pollfd p{target.listener, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 200), 0) << "the victim was reached";
  }
  close(unix_listener);

  // A port opened on the game's host for others (ssh -R): refused, and
  // nobody listens there.
  const int remote = FreePort();
  auto ssh = Tunnel("127.0.0.1:" + std::to_string(remote) + ":127.0.0.1:" + std::to_string(port_), "-R");
  EXPECT_NE(ssh->WaitExit(20), 0) << ssh->Output();
  EXPECT_NE(ssh->Output().find("remote port forwarding failed"), std::string::npos) << ssh->Output();
  EXPECT_FALSE(Board(remote, "127.0.0.1").Connected());
}

}  // namespace
}  // namespace flan::testing
