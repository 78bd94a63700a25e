/*
 * Works out raw terminal settings on a copy of those found and touches no device, so the caller
 * still holds the originals to restore. Flags not named here pass through unchanged. The line's
 * version also sets framing and, through the rate table, speed; the console's leaves both as
 * found.
 */
#include "platform/posix_termios.h"

#include <utility>

namespace flan {

termios ConsoleTermios(termios t) {
  t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP | BRKINT | PARMRK);
  t.c_oflag &= ~OPOST;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

std::optional<speed_t> SpeedForRate(long rate) {
  static const std::pair<long, speed_t> kSpeeds[] = {
      {50, B50},           {75, B75},           {110, B110},         {134, B134},
      {150, B150},         {200, B200},         {300, B300},         {600, B600},
      {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
      {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
      {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
      {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
      {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
      {3500000, B3500000}, {4000000, B4000000},
  };
  for (const auto& [bits, speed] : kSpeeds) {
    if (bits == rate) return speed;
  }
  return std::nullopt;
}

std::optional<termios> LineTermios(termios t, const LineSettings& settings) {
  if (settings.rate) {
    std::optional<speed_t> speed = SpeedForRate(*settings.rate);
    // A rate outside the table, such as 14400, yields no settings at all rather than silently
    // keeping the speed found.
    if (!speed || cfsetispeed(&t, *speed) != 0 || cfsetospeed(&t, *speed) != 0) return std::nullopt;
  }
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // CSIZE covers several bits, so it is cleared before CS7 or CS8 is set; with PARODD cleared,
  // PARENB means even parity.
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL);
  t.c_cflag |= CLOCAL | CREAD | (settings.even_parity_7_bits ? (CS7 | PARENB) : CS8);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

}  // namespace flan
