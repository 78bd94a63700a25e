// Work done apart from a call: the process PosixEnv::PrepareAside starts,
// here a probe in the writer's place (aside_probe.cpp) that tells what it
// was given, then waits for the word as the door's writer does.
#include "platform/posix_aside.h"
#include "platform/posix_env.h"
#include "platform/posix_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/fake_env.h"
#include "support/temp_dir.h"

namespace flan {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The inode of descriptor 3 as the probe tells it.
std::string SocketInode(const std::string& facts) {
  const size_t at = facts.find("fd 3 socket:[");
  if (at == std::string::npos) return "?";
  const size_t from = at + 13;
  return facts.substr(from, facts.find(']', from) - from);
}

std::string Inode(int fd) {
  struct stat st {};
  fstat(fd, &st);
  return std::to_string(st.st_ino);
}

// The caller's socket as a BBS hands it over (inherited, as DOOR32.SYS's
// handle is) and as the door's standard streams; the log a pipe, or the
// caller's socket too. The process holds nothing of the call: once the
// door lets go of the socket and the hold, the caller's end sees the
// connection end and another call takes the hold, while the process still
// waits. SIGTERM and SIGHUP (a service stopping the call's unit) do not end
// it; the word starts it, the call's end without it ends it undone.
TEST(PosixAside, TheProcessHoldsNothingOfTheCallAndRunsOnlyWhenHandedOver) {
  struct {
    const char* name;
    bool log_is_a_pipe;
    bool start;
  } cases[] = {
      {"the log a pipe, handed over", true, true},
      {"the log the caller's socket, never handed over", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    ASSERT_EQ(mkfifo((dir.path() + "/ready").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((dir.path() + "/end").c_str(), 0600), 0);
    int caller[2], log[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, caller), 0);
    // Where a BBS's handle may be, above the descriptors the process's
    // own are made into.
    const int handed = fcntl(caller[0], F_DUPFD, 20);
    close(caller[0]);
    caller[0] = handed;
    ASSERT_EQ(pipe2(log, O_CLOEXEC), 0);
    PosixFiles files;
    std::unique_ptr<FileLock> hold = files.TryHold(dir.path() + "/CALL1.LCK", "now");
    ASSERT_NE(hold, nullptr);
    std::unique_ptr<AsideWork> work;
    {
      testing::FakeFiles fake;
      PosixEnv env(fake, StandardStreams{caller[0], caller[0], false, c.log_is_a_pipe ? log[1] : caller[0]});
      env.UseAsideProgram({ASIDE_PROBE, {"aside_probe"}});
      work = env.PrepareAside({dir.path()});
      ASSERT_NE(work, nullptr);
    }
    // Its descriptors are /dev/null, the log (or /dev/null) and its end
    // of the word's socket pair, and no others.
    const std::string facts = ReadAll(dir.path() + "/ready");
    const std::string log_name = c.log_is_a_pipe ? "pipe:[" + Inode(log[1]) + "]" : "/dev/null";
    EXPECT_NE(SocketInode(facts), Inode(caller[0]));
    EXPECT_EQ(facts.substr(0, facts.find("pid ")),
              "fd 0 /dev/null\nfd 1 /dev/null\nfd 2 " + log_name + "\nfd 3 socket:[" + SocketInode(facts) +
                  "]\nblocked SIGHUP\nblocked SIGTERM\nblocked SIGINT\nblocked SIGQUIT\nsession leader\n");
    const pid_t pid = std::stoi(facts.substr(facts.find("pid ") + 4));

    close(caller[0]);
    hold.reset();
    char byte;
    EXPECT_EQ(recv(caller[1], &byte, 1, MSG_DONTWAIT), 0) << "the caller's connection is still held";
    PosixFiles other;
    EXPECT_NE(other.TryHold(dir.path() + "/CALL1.LCK", "another call"), nullptr);

    kill(pid, SIGTERM);
    kill(pid, SIGHUP);
    if (c.start) work->Start();
    work.reset();
    EXPECT_EQ(ReadAll(dir.path() + "/end"), c.start ? "ran" : "dropped");
    waitpid(pid, nullptr, 0);
    close(caller[1]);
    close(log[0]);
    close(log[1]);
  }
}

}  // namespace
}  // namespace flan
