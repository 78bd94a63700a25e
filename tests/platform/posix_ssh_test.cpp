// What the game's sshd tells the door: where the caller comes from, and
// the key the caller came by, from the file ExposeAuthInfo writes. A file
// the door's user did not write, or one others may read, is no word of
// sshd's.
#include "platform/posix_ssh.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/posix_env.h"
#include "support/fake_env.h"
#include "support/temp_dir.h"

namespace flan::testing {
namespace {

const std::string kKey = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIBI0lgXJ6hKOGNrBiQ5GTAGh1IXAU0HB6EwjVb7nmEPC";

TEST(SshCallerAddress, IsTheFirstTwoWordsOfSshConnection) {
  ::setenv("SSH_CONNECTION", "203.0.113.5 40512 192.0.2.1 2222", 1);
  EXPECT_EQ(SshCallerAddress(), "203.0.113.5 port 40512");
  ::setenv("SSH_CONNECTION", "2001:db8::7\x1b[2J x 192.0.2.1 2222", 1);
  EXPECT_EQ(SshCallerAddress(), "2001:db8::7?[2J");
  ::unsetenv("SSH_CONNECTION");
  EXPECT_EQ(SshCallerAddress(), std::nullopt);
  // The door's own env reads it where no socket names the peer.
  ::setenv("SSH_CONNECTION", "198.51.100.9 5555 192.0.2.1 2222", 1);
  FakeFiles files;
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  {
    PosixEnv env(files, StandardStreams{null, null, false, -1});
    EXPECT_EQ(env.CallerAddress(), "198.51.100.9 port 5555");
  }
  close(null);
  ::unsetenv("SSH_CONNECTION");
}

TEST(KeyOfAuthInfo, TakesThePublicKeyLineOnly) {
  EXPECT_EQ(KeyOfAuthInfo("publickey " + kKey + "\n"), kKey);
  EXPECT_EQ(KeyOfAuthInfo("keyboard-interactive/pam\npublickey " + kKey), kKey);
  for (const char* text : {"keyboard-interactive/pam\n", "", "publickey ssh-ed25519\n", "publickey ssh-ed25519 AA!A\n",
                           "password\n"})
    EXPECT_EQ(KeyOfAuthInfo(text), std::nullopt) << text;
}

TEST(PosixCallerKey, OnlyFromAPrivateFileOfTheDoorsOwnUser) {
  TempDir dir;
  const std::string path = dir.path() + "/sshauth";
  std::ofstream(path) << "publickey " << kKey << "\n";
  FakeFiles files;
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  PosixEnv env(files, StandardStreams{null, null, false, -1});
  ::unsetenv("SSH_USER_AUTH");
  EXPECT_EQ(env.CallerKey(), std::nullopt);
  ::setenv("SSH_USER_AUTH", path.c_str(), 1);
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  EXPECT_EQ(env.CallerKey(), kKey);
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  EXPECT_EQ(env.CallerKey(), std::nullopt);
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  const std::string link = dir.path() + "/link";
  ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
  ::setenv("SSH_USER_AUTH", link.c_str(), 1);
  EXPECT_EQ(env.CallerKey(), std::nullopt);
  if (geteuid() == 0) {
    // root's door believes no file of another user's.
    ::setenv("SSH_USER_AUTH", path.c_str(), 1);
    ASSERT_EQ(chown(path.c_str(), 64711, 64710), 0);
    EXPECT_EQ(env.CallerKey(), std::nullopt);
  }
  ::unsetenv("SSH_USER_AUTH");
  close(null);
}

}  // namespace
}  // namespace flan::testing
