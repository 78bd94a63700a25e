// The game's SSH port end to end: OpenSSH's own server started from the
// package's configuration, PAM service and login shell (support/
// ssh_instance.h), and OpenSSH's client, with a throwaway key and without
// one. Without root (or without sshd and unshare) the tests skip.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "support/loopback.h"
#include "support/pty_process.h"
#include "support/ssh_instance.h"
#include "two_players.h"

namespace flan::testing {
namespace {

int Shell(const std::string& command) { return std::system(command.c_str()); }

// A game directory of two players served by the instance.
class SshPort : public TwoPlayerGame {
 protected:
  void SetUp() override {
    if (const std::string why = SshInstance::WhyNot(); !why.empty()) GTEST_SKIP() << why;
    game_ = dir_.path();
    std::string error;
    ASSERT_TRUE(instance_.Start(scratch_.path(), FLANBASH_BIN, game_, error)) << error;
    port_ = instance_.port();
    const std::string w = scratch_.path();
    ASSERT_EQ(Shell("ssh-keygen -q -t ed25519 -N '' -C '' -f " + w + "/caller && ssh-keygen -q -t ed25519 -N '' -C '' -f " + w +
                    "/stranger"),
              0);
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
  SshInstance instance_;
  std::string game_;
  int port_ = 0;
};

TEST_F(SshPort, CallerWithoutAKeyReachesTheLoginAsTheLockedPortUser) {
  auto call = Ssh(Keyless({"-tt", "flanbash@127.0.0.1"}));
  GivesName(*call, "ann", "able");
  At(*call, "Password (6 characters or more) : ", "custard-1\r");
  At(*call, "The same password again : ", "custard-1\r");
  ASSERT_TRUE(call->WaitFor("Do you want color", 20)) << call->Output();
  call->HangUp();
  call->WaitExit(10);
  EXPECT_NE(dir_.Read("passwords.txt").find("\"Ann Able\",\"$argon2id$"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat((game_ + "/passwords.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kSshPortUser);
  // What sshd told the door: where the caller is, how it came in; no agent,
  // no display, no variable of the caller's.
  const std::string env = scratch_.Read("session/env");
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
  const std::string keys = dir_.Read("ssh_keys.txt");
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
  const std::string env = scratch_.Read("session/env");
  EXPECT_EQ(env.find("SSH_AUTH_SOCK"), std::string::npos) << env;
  // (sshd forwards a display only where xauth is: scripts/build.sh installs it.)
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
