// The carrier watch's helper thread, with a pipe standing in for the
// kernel's wait for a modem-line change (no serial port is at hand here:
// a pseudo-terminal has no modem lines).
#include "platform/posix_modem.h"

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace flan {
namespace {

bool Readable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, ms) == 1;
}

TEST(ModemWatch, WakesOnEachChangeAndOnceMoreWhenTheDeviceGoes) {
  int change[2];
  ASSERT_EQ(pipe(change), 0);
  // A byte: the modem lines changed; end of file: the device is gone.
  ModemWatch watch([fd = change[0]] {
    char c;
    return read(fd, &c, 1) == 1;
  });
  ASSERT_GE(watch.fd(), 0);
  EXPECT_FALSE(Readable(watch.fd(), 0)) << "woke without a change";
  for (int n = 0; n < 3; ++n) {
    ASSERT_EQ(write(change[1], "c", 1), 1);
    EXPECT_TRUE(Readable(watch.fd(), 5000)) << "change " << n;
    watch.Drain();
    EXPECT_FALSE(Readable(watch.fd(), 0));
  }
  close(change[1]);
  EXPECT_TRUE(Readable(watch.fd(), 5000)) << "the end of the watch woke nobody";
  close(change[0]);
}

// The line goes while the thread is inside its wait: the thread's next wake
// must touch nothing the owner freed (the sanitizer build checks it).
TEST(ModemWatch, OwnerMayGoWhileTheThreadWaits) {
  int change[2];
  ASSERT_EQ(pipe(change), 0);
  int entered[2], returned[2];
  ASSERT_EQ(pipe(entered), 0);
  ASSERT_EQ(pipe(returned), 0);
  {
    ModemWatch watch([in = change[0], e = entered[1], r = returned[1]] {
      char c;
      ssize_t ignored = write(e, "e", 1);
      bool changed = read(in, &c, 1) == 1;
      ignored = write(r, "r", 1);
      (void)ignored;
      return changed;
    });
    ASSERT_TRUE(Readable(entered[0], 5000)) << "the thread never began its wait";
  }
  ASSERT_EQ(write(change[1], "c", 1), 1);
  EXPECT_TRUE(Readable(returned[0], 5000));
  for (int fd : {change[0], change[1], entered[0], returned[0]}) close(fd);
}

TEST(ModemWatch, NoWatchForADeviceThatCountsNoModemLineChanges) {
  int master, slave;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(ModemWatch::ForDevice(slave), nullptr);
  close(master);
  close(slave);
}

}  // namespace
}  // namespace flan
