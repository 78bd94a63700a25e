/*
 * Classifies descriptors by asking the kernel, changing nothing except TCP_NODELAY; a failed query
 * counts as a no.
 */
#include "platform/posix_socket.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace flan {

bool IsOpenDescriptor(int fd) { return fd >= 0 && fcntl(fd, F_GETFD) != -1; }

bool IsSocket(int fd) {
  struct stat st {};
  return fd >= 0 && fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

bool IsTcpSocket(int fd) {
  if (!IsSocket(fd)) return false;
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return false;
  // A Unix-domain socket ends here; an IPv4 or IPv6 datagram socket passes and is turned away by
  // SO_TYPE below.
  if (address.ss_family != AF_INET && address.ss_family != AF_INET6) return false;
  int type = 0;
  socklen_t type_length = sizeof type;
  return getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &type_length) == 0 && type == SOCK_STREAM;
}

void SendWithoutDelay(int fd) {
  if (!IsTcpSocket(fd)) return;
  const int on = 1;
  (void)setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

bool SameOpenFile(int a, int b) {
  // Equal numbers match without a check that the descriptor is open.
  if (a == b) return a >= 0;
  struct stat sa {}, sb {};
  // Device and inode are compared, so two separate opens of one file match too.
  return a >= 0 && b >= 0 && fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace flan
