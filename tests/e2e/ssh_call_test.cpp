// The game's SSH port end to end: OpenSSH's own server started from the
// package's configuration, PAM service and login shell (test copies with
// only their paths put in a scratch directory, and a free port), and
// OpenSSH's client. sshd runs as root in a mount namespace of its own,
// where the port's user, its locked password and the login shell come from
// scratch copies of /etc/passwd and /etc/shadow, /etc/pam.d holds only the
// instance's own service, and /run and /var/log are empty: nothing of the
// machine's accounts, PAM or login records changes. Without root (or
// without sshd and unshare) the tests skip.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "support/loopback.h"
#include "support/pty_process.h"
#include "two_players.h"

namespace flan::testing {
namespace {

constexpr unsigned kPortUser = 64711;
constexpr unsigned kNodesGroup = 64710;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& text, mode_t mode = 0644) {
  std::ofstream(path) << text;
  chmod(path.c_str(), mode);
}

// `text` with every `from` put as `to`.
std::string Swapped(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
  return text;
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

// The instance: the scratch directory (root's, 0755, so that the port's
// user may run what is in it) and sshd in its namespace.
class SshPort : public TwoPlayerGame {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "sshd logs callers in as another user only when root";
    for (const char* tool : {"/usr/sbin/sshd", "/usr/bin/ssh", "/usr/bin/ssh-keygen", "/usr/bin/unshare"})
      if (access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is missing (scripts/build.sh installs openssh-server)";
    // A container may give root no mount namespace of its own.
    if (Shell("unshare -m sh -c 'mount --make-rprivate / && mount -t tmpfs tmpfs /run' 2>/dev/null") != 0)
      GTEST_SKIP() << "no mount namespace of the test's own here (unshare -m)";
    const std::string w = scratch_.path();
    chmod(w.c_str(), 0755);
    game_ = dir_.path();
    const std::string packaging = PACKAGING_DIR;
    // The door and the port's drop file, where the port's user can reach them.
    ASSERT_EQ(Shell("cp " FLANBASH_BIN " " + w + "/flanbash && cp " + packaging + "/port/DORINFO1.DEF " + w), 0);
    ASSERT_EQ(Shell("ssh-keygen -q -t ed25519 -N '' -C '' -f " + w + "/caller && ssh-keygen -q -t ed25519 -N '' -C '' -f " + w +
                    "/stranger"),
              0);
    ASSERT_EQ(Shell("sh " + packaging + "/ssh/ssh-host-keys " + w + "/keys >/dev/null"), 0);
    // The login shell: the shipped one, with its paths here, and a note of
    // what sshd gave it.
    std::string door = ReadFile(packaging + "/ssh/ssh-door");
    door = Swapped(door, "game_dir=/var/games/flanbash", "game_dir=" + game_);
    door = Swapped(door, "door=/usr/games/flanbash", "door=" + w + "/flanbash");
    door = Swapped(door, "drop_file=/etc/flanbash/port/DORINFO1.DEF", "drop_file=" + w + "/DORINFO1.DEF");
    door = Swapped(door, "cd \"$game_dir\"", "env >" + w + "/session/env\ncd \"$game_dir\"");
    ASSERT_EQ(Shell("mkdir " + w + "/session && chown " + std::to_string(kPortUser) + " " + w + "/session"), 0);
    WriteFile(w + "/ssh-door", door, 0755);
    // sshd's configuration as shipped, but for its port, host keys and the
    // login shell's place.
    port_ = LoopbackListener().port();
    std::string config = ReadFile(packaging + "/ssh/sshd_config");
    config = Swapped(config, "Port 2222", "Port " + std::to_string(port_) + "\nListenAddress 127.0.0.1");
    config = Swapped(config, "/var/lib/flanbash/ssh", w + "/keys");
    config = Swapped(config, "/usr/lib/flanbash/ssh-door", w + "/ssh-door");
    WriteFile(w + "/sshd_config", config);
    // The accounts: the machine's, with the port's user as the package
    // makes it (locked, home the game, the door's shell).
    std::string passwd, shadow;
    for (std::istringstream in(ReadFile("/etc/passwd")); std::getline(in, line_);)
      if (line_.rfind("flanbash:", 0) != 0) passwd += line_ + "\n";
    for (std::istringstream in(ReadFile("/etc/shadow")); std::getline(in, line_);)
      if (line_.rfind("flanbash:", 0) != 0) shadow += line_ + "\n";
    passwd += "flanbash:x:" + std::to_string(kPortUser) + ":" + std::to_string(kNodesGroup) + ":Flanbash telnet port:" + game_ +
              ":" + w + "/ssh-door\n";
    shadow += "flanbash:!:20000:0:99999:7:::\n";
    WriteFile(w + "/passwd", passwd);
    WriteFile(w + "/shadow", shadow, 0640);
    WriteFile(w + "/group", ReadFile("/etc/group") + "flanbash-test:x:" + std::to_string(kNodesGroup) + ":\n");
    ASSERT_EQ(Shell("mkdir " + w + "/pam.d && cp " + packaging + "/ssh/pam " + w + "/pam.d/flanbash-sshd && ln -s /usr/sbin/sshd " +
                    w + "/flanbash-sshd"),
              0);
    ASSERT_EQ(Shell("chmod 0755 " + game_ + " && chown -R " + std::to_string(kPortUser) + ":" + std::to_string(kNodesGroup) +
                    " " + game_),
              0);
    const std::string script = "set -e; mount --make-rprivate /; mount -t tmpfs tmpfs /run; mkdir -m 0755 /run/sshd;"
                               "mount -t tmpfs tmpfs /var/log;"
                               "for f in passwd shadow group pam.d; do mount --bind " + w + "/$f /etc/$f; done;"
                               "exec " + w + "/flanbash-sshd -D -e -f " + w + "/sshd_config";
    sshd_ = std::make_unique<PtyProcess>("/usr/bin/unshare", std::vector<std::string>{"-m", "sh", "-c", script}, w);
    ASSERT_TRUE(sshd_->WaitFor("Server listening on 127.0.0.1 port " + std::to_string(port_), 10)) << sshd_->Output();
  }

  // A call: `ssh` with the options every call has, then `args`.
  std::unique_ptr<PtyProcess> Ssh(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
    std::vector<std::string> all = {"-F", "/dev/null", "-p", std::to_string(port_), "-o", "StrictHostKeyChecking=no",
                                    "-o", "UserKnownHostsFile=/dev/null", "-o", "LogLevel=ERROR", "-o", "IdentitiesOnly=yes"};
    all.insert(all.end(), args.begin(), args.end());
    return std::make_unique<PtyProcess>("/usr/bin/ssh", all, scratch_.path(), env);
  }
  std::vector<std::string> ByKey(const std::string& key, std::vector<std::string> more) {
    std::vector<std::string> args = {"-i", scratch_.path() + "/" + key};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  static std::vector<std::string> Keyless(std::vector<std::string> more) {
    std::vector<std::string> args = {"-o", "PubkeyAuthentication=no"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  // Types the name at its prompts.
  static void GivesName(PtyProcess& call, const std::string& first, const std::string& last) {
    ASSERT_TRUE(call.WaitFor("Please type your First name", 20)) << call.Output();
    call.Type(first + "\r");
    ASSERT_TRUE(call.WaitFor("Now type your last name")) << call.Output();
    call.Type(last + "\r");
    ASSERT_TRUE(call.WaitFor("Do I have it right")) << call.Output();
    call.Type("y\r");
  }
  // Waits for `text` after byte `from`, then types `keys`.
  static void At(PtyProcess& call, const std::string& text, const std::string& keys, size_t from = 0) {
    ASSERT_TRUE(call.WaitQuietAfter(text, from)) << "waiting for " << text << ":\n" << call.Output();
    call.Type(keys);
  }

  TempDir scratch_;
  std::string game_, line_;
  int port_ = 0;
  std::unique_ptr<PtyProcess> sshd_;
};

TEST_F(SshPort, CallerWithoutAKeyReachesTheLoginAsTheLockedPortUser) {
  auto call = Ssh(Keyless({"-tt", "flanbash@127.0.0.1"}));
  GivesName(*call, "ann", "able");
  At(*call, "Password (6 characters or more) : ", "custard-1\r");
  At(*call, "The same password again : ", "custard-1\r");
  ASSERT_TRUE(call->WaitFor("Do you want color", 20)) << call->Output();
  call->HangUp();
  call->WaitExit(10);
  EXPECT_NE(ReadFile(game_ + "/passwords.txt").find("\"Ann Able\",\"$argon2id$"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat((game_ + "/passwords.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kPortUser);
  // What sshd told the door: where the caller is, how it came in; no agent,
  // no display, no variable of the caller's.
  const std::string env = ReadFile(scratch_.path() + "/session/env");
  EXPECT_NE(env.find("SSH_CONNECTION=127.0.0.1 "), std::string::npos) << env;
  EXPECT_NE(env.find("SSH_USER_AUTH=/tmp/"), std::string::npos) << env;
  EXPECT_EQ(env.find("SSH_ORIGINAL_COMMAND"), std::string::npos) << env;
}

TEST_F(SshPort, KeyTiedAtTheSecondCallLetsTheThirdInWithoutThePassword) {
  {
    auto first = Ssh(ByKey("caller", {"-tt", "flanbash@127.0.0.1"}));
    GivesName(*first, "kay", "key");
    At(*first, "Password (6 characters or more) : ", "crumble-1\r");
    At(*first, "The same password again : ", "crumble-1\r");
    ASSERT_TRUE(first->WaitFor("Do you want color", 20)) << first->Output();
    EXPECT_EQ(first->Output().find("use this key instead"), std::string::npos);
    first->HangUp();
    first->WaitExit(10);
  }
  {
    auto second = Ssh(ByKey("caller", {"-tt", "flanbash@127.0.0.1"}));
    GivesName(*second, "kay", "key");
    At(*second, "Password for Kay Key : ", "crumble-1\r");
    At(*second, "use this key instead of the password next time? (y/n) ", "y\r");
    ASSERT_TRUE(second->WaitFor("Do you want color", 20)) << second->Output();
    second->HangUp();
    second->WaitExit(10);
  }
  const std::string keys = ReadFile(game_ + "/ssh_keys.txt");
  std::string print;
  {
    FILE* p = popen(("ssh-keygen -lf " + scratch_.path() + "/caller.pub | cut -d' ' -f2").c_str(), "r");
    char b[128] = {};
    if (p != nullptr && fgets(b, sizeof b, p) != nullptr) print = std::string(b, strcspn(b, "\n"));
    if (p != nullptr) pclose(p);
  }
  EXPECT_EQ(keys, "\"Kay Key\",\"" + print + "\"\r\n");
  {
    auto third = Ssh(ByKey("caller", {"-tt", "flanbash@127.0.0.1"}));
    GivesName(*third, "KAY", "KEY");
    ASSERT_TRUE(third->WaitFor("Do you want color", 20)) << third->Output();
    EXPECT_EQ(third->Output().find("Password for"), std::string::npos) << third->Output();
    third->HangUp();
    third->WaitExit(10);
  }
  // Another key, or none, is asked the password.
  for (auto args : {ByKey("stranger", {"-tt", "flanbash@127.0.0.1"}), Keyless({"-tt", "flanbash@127.0.0.1"})}) {
    auto other = Ssh(args);
    GivesName(*other, "kay", "key");
    ASSERT_TRUE(other->WaitFor("Password for Kay Key : ", 20)) << other->Output();
    other->HangUp();
    other->WaitExit(10);
  }
}

// Nothing but the door: each other thing a client may ask is refused.
TEST_F(SshPort, CommandsSubsystemsForwardingAndOtherAccountsAreRefused) {
  struct Refusal {
    std::string what;
    std::vector<std::string> args;
    std::string said;
  };
  const std::string probe = scratch_.path() + "/ran";
  const std::string target = "127.0.0.1:" + std::to_string(port_);
  for (const Refusal& r : std::vector<Refusal>{
           {"a command", {"-tt", "flanbash@127.0.0.1", "touch " + probe}, "runs no command"},
           {"a command without a terminal", {"flanbash@127.0.0.1", "touch " + probe}, "runs no command"},
           {"scp's command", {"flanbash@127.0.0.1", "scp -t /tmp"}, "runs no command"},
           {"no terminal", {"-T", "flanbash@127.0.0.1"}, "needs a terminal"},
           {"sftp", {"-s", "flanbash@127.0.0.1", "sftp"}, "subsystem request failed"},
           {"a stream forwarded", {"-W", target, "flanbash@127.0.0.1"}, "stdio forwarding failed"},
           {"a remote port", {"-tt", "-o", "ExitOnForwardFailure=yes", "-R", "0:" + target, "flanbash@127.0.0.1"},
            "remote port forwarding failed"},
           // Asked for a password that nothing takes: no prompt in batch mode.
           {"root", {"-tt", "-o", "BatchMode=yes", "root@127.0.0.1"}, "Permission denied"},
           {"another account", {"-tt", "-o", "BatchMode=yes", "nobody@127.0.0.1"}, "Permission denied"}}) {
    SCOPED_TRACE(r.what);
    for (auto args : {Keyless(r.args), ByKey("caller", r.args)}) {
      auto call = Ssh(args);
      EXPECT_TRUE(call->WaitFor(r.said, 20)) << call->Output();
      EXPECT_EQ(call->Output().find("Please type your First name"), std::string::npos) << call->Output();
      EXPECT_NE(call->WaitExit(20), -1);
    }
  }
  EXPECT_NE(access(probe.c_str(), F_OK), 0) << "a caller's command ran";
}

// A local port forward, an agent, a display and a second session on the
// connection of a call at the door: none reaches anything.
TEST_F(SshPort, ForwardsAgentDisplayAndASecondSessionGetNothing) {
  LoopbackListener spare;
  const std::string control = scratch_.path() + "/control";
  const std::string agent_socket = scratch_.path() + "/agent";
  PtyProcess agent("/usr/bin/ssh-agent", {"-D", "-a", agent_socket}, scratch_.path());
  ASSERT_TRUE(agent.WaitFor("SSH_AUTH_SOCK", 10)) << agent.Output();
  // Without a key: the key's own "restrict" plays no part.
  auto call = Ssh(Keyless({"-tt", "-M", "-S", control, "-A", "-X", "-o", "ForwardX11Trusted=yes", "-L",
                                   std::to_string(spare.port() + 1) + ":127.0.0.1:" + std::to_string(port_), "flanbash@127.0.0.1"}),
                  {"SSH_AUTH_SOCK=" + agent_socket, "DISPLAY=127.0.0.1:99"});
  ASSERT_TRUE(call->WaitFor("Please type your First name", 20)) << call->Output();
  const std::string env = ReadFile(scratch_.path() + "/session/env");
  EXPECT_EQ(env.find("SSH_AUTH_SOCK"), std::string::npos) << env;
  EXPECT_EQ(env.find("DISPLAY"), std::string::npos) << env;
  // The second session over the first one's connection.
  // (The client then calls anew, a call of its own.)
  auto second = Ssh({"-S", control, "-tt", "flanbash@127.0.0.1"});
  EXPECT_TRUE(second->WaitFor("Session open refused by peer", 20)) << second->Output();
  second->HangUp();
  second->WaitExit(10);
  // The local port forward: the connection through it is refused at sshd.
  auto through = std::make_unique<PtyProcess>(
      "/usr/bin/ssh", std::vector<std::string>{"-F", "/dev/null", "-o", "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null",
                                               "-o", "BatchMode=yes", "-p", std::to_string(spare.port() + 1), "flanbash@127.0.0.1"},
      scratch_.path());
  EXPECT_NE(through->WaitExit(20), 0);
  EXPECT_EQ(through->Output().find("Please type your First name"), std::string::npos) << through->Output();
  call->HangUp();
  call->WaitExit(10);
}

}  // namespace
}  // namespace flan::testing
