// The one wait: the poll set (its room for descriptors, a poll a signal
// interrupts and one the system cannot make) and PosixEnv's loop around it.
#include "platform/poll_set.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/posix_env.h"
#include "support/fake_env.h"

namespace flan {
namespace {

// Pipes whose read ends the tests watch; closed with the fixture.
class Pipes {
 public:
  explicit Pipes(int count) {
    for (int i = 0; i < count; ++i) {
      int fds[2];
      if (pipe2(fds, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe2";
      ends_.push_back(fds[0]);
      ends_.push_back(fds[1]);
    }
  }
  ~Pipes() {
    for (int fd : ends_) close(fd);
  }
  int read_end(int i) const { return ends_[2 * i]; }

 private:
  std::vector<int> ends_;
};

// Whether this build runs under AddressSanitizer, whose checks of virtual
// calls open a pipe of their own: under a lowered limit they fail first.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// The file-descriptor limit lowered to `soft` while it lives: a poll of
// more descriptors than that fails with EINVAL.
class LowFileLimit {
 public:
  explicit LowFileLimit(rlim_t soft) {
    getrlimit(RLIMIT_NOFILE, &before_);
    rlimit low = before_;
    low.rlim_cur = soft;
    if (setrlimit(RLIMIT_NOFILE, &low) != 0) ADD_FAILURE() << "setrlimit";
  }
  ~LowFileLimit() { setrlimit(RLIMIT_NOFILE, &before_); }

 private:
  rlimit before_{};
};

// SIGALRM, which ends no call, caught while it lives and sent once
// `seconds` from now.
class AlarmSoon {
 public:
  explicit AlarmSoon(double seconds) {
    struct sigaction caught {};
    caught.sa_handler = [](int) {};
    sigemptyset(&caught.sa_mask);
    sigaction(SIGALRM, &caught, &before_);
    itimerval once{};
    once.it_value.tv_usec = static_cast<suseconds_t>(seconds * 1e6);
    setitimer(ITIMER_REAL, &once, nullptr);
  }
  ~AlarmSoon() {
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &before_, nullptr);
  }

 private:
  struct sigaction before_ {};
};

TEST(PollSet, EightDescriptorsFitAndANinthIsRefusedNotDropped) {
  Pipes pipes(9);
  PollSet poll;
  for (int i = 0; i < 8; ++i) poll.Watch(pipes.read_end(i), POLLIN);
  // One watched again for more events takes no room of its own.
  poll.Watch(pipes.read_end(0), POLLOUT);
  poll.Watch(-1, POLLIN);
  EXPECT_THROW(poll.Watch(pipes.read_end(8), POLLIN), std::length_error);
}

TEST(PollSet, APollTheSystemCannotMakeThrowsAndASignalIsAnInterruption) {
  Pipes pipes(2);
  {
    SCOPED_TRACE("more descriptors than the process may have");
    PollSet poll;
    poll.Watch(pipes.read_end(0), POLLIN);
    poll.Watch(pipes.read_end(1), POLLIN);
    poll.AtMost(0);
    LowFileLimit limit(1);
    try {
      poll.Poll();
      ADD_FAILURE() << "the poll did not fail";
    } catch (const WaitFailed& e) {
      EXPECT_EQ(e.errno_value, EINVAL);
      EXPECT_EQ(e.path, "poll");
    }
    // A look that cannot be made finds nothing, and never throws.
    EXPECT_EQ(LookNow(pipes.read_end(0), POLLIN), 0);
  }
  {
    SCOPED_TRACE("a signal");
    PollSet poll;
    poll.Watch(pipes.read_end(0), POLLIN);
    poll.AtMost(5);
    AlarmSoon alarm(0.02);
    EXPECT_EQ(poll.Poll(), -1);
  }
}

class OneWait : public ::testing::Test {
 protected:
  OneWait() {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) ADD_FAILURE() << "openpty";
  }
  ~OneWait() override {
    close(master_);
    close(slave_);
  }
  testing::FakeFiles files_;
  int master_ = -1, slave_ = -1;
};

// A signal that ends no call (the alarm here) interrupts the poll: the wait
// goes on to its deadline instead of ending early as if something came.
TEST_F(OneWait, AnInterruptedWaitGoesOnToItsDeadline) {
  PosixEnv env(files_, StandardStreams{slave_, slave_, false});
  AlarmSoon alarm(0.02);
  const double start = env.clock().Monotonic();
  env.Wait({.deadline = start + 0.2, .keys = true});
  EXPECT_GE(env.clock().Monotonic() - start, 0.2);
  EXPECT_FALSE(env.HangupSignalled());
}

// Any other failure of the poll is the program's failure, thrown for the
// error trap; the end of a call still ends, giving up what it cannot send.
TEST_F(OneWait, AWaitThatCannotBeMadeFailsAndTheEndOfTheCallStillEnds) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers need descriptors that the lowered limit leaves none of";
  PosixEnv env(files_, StandardStreams{slave_, slave_, false});
  env.console().Write("the last screen");
  LowFileLimit limit(1);
  try {
    env.Wait({.deadline = env.clock().Monotonic() + 5, .keys = true});
    ADD_FAILURE() << "the wait did not fail";
  } catch (const WaitFailed& e) {
    EXPECT_EQ(e.errno_value, EINVAL);
  }
  EXPECT_NO_THROW(env.FinishOutput());
}

// A failure's line waits for room on a full standard error; a wait that
// fails there leaves the line to the system log and throws nothing, as
// the error trap's own logging must not fail.
TEST_F(OneWait, AFailuresLineOutlivesAWaitThatCannotBeMade) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers need descriptors that the lowered limit leaves none of";
  int err[2];
  ASSERT_EQ(pipe2(err, O_CLOEXEC | O_NONBLOCK), 0);
  const std::string block(4096, 'x');
  while (write(err[1], block.data(), block.size()) > 0) {
  }
  PosixEnv env(files_, StandardStreams{slave_, slave_, false, err[1]});
  {
    // With no descriptor to spare, the system log takes nothing either.
    LowFileLimit limit(1);
    EXPECT_NO_THROW(env.LogToSystem("flanbash test: a failure's line when the wait fails"));
  }
  close(err[0]);
  close(err[1]);
}

}  // namespace
}  // namespace flan
