// The terminal settings of the caller's line and the console: raw framing,
// speeds, and the rates no port runs at.
#include "platform/posix_termios.h"

#include <gtest/gtest.h>

#include <string>

namespace flan {
namespace {

// Settings as a terminal has them in its normal mode, with everything the
// door must switch off switched on.
termios Cooked() {
  termios t{};
  t.c_iflag = ICRNL | IXON | IXOFF | IXANY | ISTRIP | INPCK | BRKINT | INLCR | IGNCR | PARMRK;
  t.c_oflag = OPOST | ONLCR;
  t.c_cflag = CS7 | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL | CREAD;
  t.c_lflag = ECHO | ECHOE | ICANON | ISIG | IEXTEN;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 5;
  cfsetispeed(&t, B9600);
  cfsetospeed(&t, B9600);
  return t;
}

TEST(LineTermios, RawFramingSpeedAndNoHangUpOnClose) {
  struct {
    std::optional<long> rate;
    bool seven_even;
    speed_t want_speed;
    tcflag_t want_framing;
  } cases[] = {
      {2400, false, B2400, CS8},
      {2400, true, B2400, CS7 | PARENB},
      {38400, false, B38400, CS8},
      {115200, false, B115200, CS8},
      {std::nullopt, true, B9600, CS7 | PARENB},  // no rate: the speed found stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate.value_or(-1)) + (c.seven_even ? " 7E1" : " 8N1"));
    std::optional<termios> t = LineTermios(Cooked(), {"/dev/ttyS0", c.rate, c.seven_even});
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(cfgetispeed(&*t), c.want_speed);
    EXPECT_EQ(cfgetospeed(&*t), c.want_speed);
    EXPECT_EQ(t->c_cflag & (CSIZE | PARENB | PARODD | CSTOPB), c.want_framing);
    EXPECT_EQ(t->c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
    EXPECT_FALSE(t->c_cflag & (CRTSCTS | HUPCL));
    EXPECT_EQ(t->c_iflag, 0u);
    EXPECT_FALSE(t->c_oflag & OPOST);
    EXPECT_FALSE(t->c_lflag & (ECHO | ICANON | ISIG | IEXTEN));
    EXPECT_EQ(t->c_cc[VMIN], 1);
    EXPECT_EQ(t->c_cc[VTIME], 0);
  }
}

TEST(LineTermios, UnknownRateIsRefused) {
  for (long rate : {12345L, 0L, -300L, 999999999L}) {
    SCOPED_TRACE(rate);
    EXPECT_EQ(LineTermios(Cooked(), {"", rate, false}), std::nullopt);
    EXPECT_EQ(SpeedForRate(rate), std::nullopt);
  }
  EXPECT_EQ(SpeedForRate(300), std::optional<speed_t>(B300));
  EXPECT_EQ(SpeedForRate(57600), std::optional<speed_t>(B57600));
}

TEST(ConsoleTermios, KeysRawAndLineEndsUntouched) {
  termios found = Cooked();
  termios t = ConsoleTermios(found);
  EXPECT_FALSE(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN));
  EXPECT_FALSE(t.c_iflag & (ICRNL | IXON | INLCR | IGNCR | ISTRIP));
  EXPECT_FALSE(t.c_oflag & OPOST);
  EXPECT_EQ(t.c_cc[VMIN], 1);
  EXPECT_EQ(t.c_cc[VTIME], 0);
  // The console's line settings are not the door's business.
  EXPECT_EQ(t.c_cflag, found.c_cflag);
  EXPECT_EQ(cfgetospeed(&t), B9600);
}

}  // namespace
}  // namespace flan
