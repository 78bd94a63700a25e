// What kind of descriptor the caller arrives on: a BBS may hand the door a
// socket in DOOR32.SYS, and inetd, a systemd socket unit or socat put one on
// the standard streams.
#pragma once

namespace flan {

// True when `fd` is an open descriptor.
bool IsOpenDescriptor(int fd);
// True when `fd` is a socket of any family.
bool IsSocket(int fd);
// True when `fd` is a TCP socket (IPv4 or IPv6): a telnet client's.
bool IsTcpSocket(int fd);
// On a TCP socket, sends each write at once (TCP_NODELAY): otherwise a
// screen written while the caller's acknowledgement of the last one is
// still delayed waits for it, 40 ms on Linux. Any other descriptor is left
// as it is; a socket that refuses keeps the kernel's default.
void SendWithoutDelay(int fd);
// True when both descriptors lead to the same open file (one socket, one
// terminal), whatever their numbers.
bool SameOpenFile(int a, int b);

}  // namespace flan
