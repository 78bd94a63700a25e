// A descriptor the door was handed (a standard stream, a BBS's serial
// handle), read and written without ever waiting and without a change to
// the open file description behind it. That description is the BBS's too:
// its file status flags are the BBS's, and O_NONBLOCK set there would make
// the BBS's own writes fail with EAGAIN during the call, and after it when
// the door is killed before it could give the flags back. So:
//   - a socket is used through the flags of each call (MSG_DONTWAIT);
//   - a pipe, a terminal or another device through a description of the
//     door's own, opened again through /proc/self/fd, non-blocking from the
//     start (and without becoming the controlling terminal);
//   - where none can be opened, through the shared description as it is:
//     read only when poll finds bytes there, and written no more than poll
//     says fits;
//   - a regular file, or a description that is non-blocking already, as it
//     is: it never makes a read or a write wait.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace flan {

class SharedStream {
 public:
  // No descriptor: every read and write fails with EBADF.
  SharedStream() = default;
  // `access`: O_RDONLY, O_WRONLY or O_RDWR, as the door uses `fd`. `fd`
  // stays the caller's to close.
  SharedStream(int fd, int access);
  ~SharedStream() { Close(); }
  SharedStream(const SharedStream&) = delete;
  SharedStream& operator=(const SharedStream&) = delete;
  SharedStream(SharedStream&& other) noexcept { *this = static_cast<SharedStream&&>(other); }
  SharedStream& operator=(SharedStream&& other) noexcept;

  // The descriptor reads, writes and polls use: the door's own description,
  // or the shared one.
  int fd() const { return own_ >= 0 ? own_ : shared_; }
  bool socket() const { return way_ == Way::kSocket; }
  // Whether the door reads and writes through a description of its own.
  bool own() const { return own_ >= 0; }
  // As read(2) and write(2), except that nothing waits: EAGAIN when there
  // is nothing to read or no room.
  ssize_t Read(char* buf, size_t size);
  ssize_t Write(const char* bytes, size_t size);
  // Closes the door's own description; the shared one is used no more.
  void Close();

 private:
  enum class Way { kSocket, kOwn, kAsItIs, kGuarded };
  // What a guarded write gives at most after poll found room: a pipe takes
  // PIPE_BUF bytes once poll finds room; a terminal that polls writable
  // holds fewer than 256 characters in its queue.
  size_t guarded_bytes_ = 256;
  int shared_ = -1;
  int own_ = -1;
  Way way_ = Way::kAsItIs;
};

}  // namespace flan
