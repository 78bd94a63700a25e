// Descriptors shared with the BBS, read and written without waiting: the
// shared description's flags never change, and nothing blocks, whichever
// way the stream goes (a description of the door's own, the shared one as
// far as poll allows, a socket's own calls, a regular file as it is).
#include "platform/posix_stream.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

namespace flan {
namespace {

// Fills `stream` until it takes no more; the bytes it took.
size_t FillUp(SharedStream& stream) {
  const std::string chunk(4096, 'x');
  size_t taken = 0;
  for (int i = 0; i < 100000; ++i) {
    ssize_t n = stream.Write(chunk.data(), chunk.size());
    if (n > 0) {
      taken += static_cast<size_t>(n);
      continue;
    }
    EXPECT_TRUE(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) << "errno " << errno;
    break;
  }
  return taken;
}

struct Ends {
  int door;   // the descriptor the door is handed
  int other;  // the far end, for the test
};

TEST(SharedStream, NeverWaitsAndLeavesTheSharedFlagsAsTheyWere) {
  struct Case {
    const char* name;
    std::function<Ends()> make;
    bool own;  // a description of the door's own
  };
  const Case cases[] = {
      {"a pipe the door writes",
       [] {
         int p[2];
         EXPECT_EQ(pipe(p), 0);
         return Ends{p[1], p[0]};
       },
       true},
      {"a pipe the door reads",
       [] {
         int p[2];
         EXPECT_EQ(pipe(p), 0);
         return Ends{p[0], p[1]};
       },
       true},
      {"a terminal",
       [] {
         int master = -1, slave = -1;
         EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
         return Ends{slave, master};
       },
       true},
      // A pseudo-terminal's master side cannot be opened again (that would
      // make a new pair): the shared description, as far as poll allows.
      {"a terminal's master side",
       [] {
         int master = -1, slave = -1;
         EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
         return Ends{master, slave};
       },
       false},
      {"a socket",
       [] {
         int s[2];
         EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s), 0);
         return Ends{s[0], s[1]};
       },
       false},
  };
  // A test that blocks ends here instead of hanging.
  alarm(20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ends ends = c.make();
    const int flags = fcntl(ends.door, F_GETFL);
    ASSERT_EQ(flags & O_NONBLOCK, 0);
    const int access = flags & O_ACCMODE;
    {
      SharedStream stream(ends.door, access == O_RDONLY ? O_RDONLY : access == O_WRONLY ? O_WRONLY : O_RDWR);
      EXPECT_EQ(stream.own(), c.own);
      EXPECT_EQ(stream.own(), stream.fd() != ends.door);
      char buf[64];
      if (access != O_WRONLY) {
        // Nothing there: no wait.
        EXPECT_EQ(stream.Read(buf, sizeof buf), -1);
        EXPECT_EQ(errno, EAGAIN);
        // A whole line, for a terminal in its normal mode.
        ASSERT_EQ(write(ends.other, "key\n", 4), 4);
        pollfd p{stream.fd(), POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 2000), 1);
        EXPECT_GE(stream.Read(buf, sizeof buf), 4);
        EXPECT_EQ(std::string(buf, 3), "key");
      }
      if (access != O_RDONLY) {
        // Nobody reads the far end: the stream fills up and then refuses.
        EXPECT_GT(FillUp(stream), 0u);
      }
      EXPECT_EQ(fcntl(ends.door, F_GETFL), flags);
    }
    EXPECT_EQ(fcntl(ends.door, F_GETFL), flags);
    EXPECT_NE(fcntl(ends.door, F_GETFD), -1) << "the shared descriptor was closed";
    close(ends.door);
    close(ends.other);
  }
  alarm(0);
}

// A regular file is written as it is, at the file's own offset: opened
// again it would start over at its beginning.
TEST(SharedStream, RegularFileIsWrittenAsItIs) {
  char path[] = "/tmp/flan-stream-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  unlink(path);
  ASSERT_EQ(write(fd, "head ", 5), 5);
  {
    SharedStream stream(fd, O_WRONLY);
    EXPECT_FALSE(stream.own());
    EXPECT_EQ(stream.Write("tail", 4), 4);
  }
  char buf[16] = {};
  EXPECT_EQ(pread(fd, buf, sizeof buf, 0), 9);
  EXPECT_EQ(std::string(buf, 9), "head tail");
  close(fd);
}

}  // namespace
}  // namespace flan
