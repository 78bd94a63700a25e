// Small pieces the console and the line share: a descriptor's terminal
// test and the output buffer that is written as the descriptor takes it,
// never blocking the door.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/posix_stream.h"

namespace flan {

inline bool IsTty(int fd) { return fd >= 0 && isatty(fd) == 1; }

// Seconds on CLOCK_MONOTONIC (read without a system call, through the vDSO).
inline double MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// How long an answer of the kernel stands: the door asks whether a key or
// byte is waiting and whether the caller is still there before every piece
// of text, and a screen of pieces is built in well under this. Every wait
// renews the answers from what its poll saw, so a key is never kept from a
// wait and a hang-up is seen at the next wait at the latest.
constexpr double kAnswerStandsSeconds = 0.05;

// One such answer: whether it still stands.
class Answer {
 public:
  bool Stands(double now) const { return now < until_; }
  void Renew(double now) { until_ = now + kAnswerStandsSeconds; }
  void Expire() { until_ = 0; }

 private:
  double until_ = 0;
};

// What a reader takes from its descriptor between two waits, and whether
// a read is due: the bound of a flood of bytes. At most kMostTaken bytes
// are taken between two waits, so that a flood (a caller's paste, noise,
// telnet commands without end) cannot keep the door from its checks, its
// output and its answers; what is left waits in the kernel for the next.
class Intake {
 public:
  static constexpr size_t kMostTaken = 64 * 1024;

  // Whether a read may be made now: the bound is not reached, and the last
  // look that found nothing (or everything) still stands.
  bool MayRead(double now) const { return taken_ < kMostTaken && !nothing_waiting_.Stands(now); }
  // A read gave `got` bytes of `asked`: one that filled less than asked
  // found everything the kernel held, so no second read is needed to learn
  // that.
  void Took(size_t got, size_t asked, double now) {
    taken_ += got;
    if (got < asked || taken_ >= kMostTaken) nothing_waiting_.Renew(now);
  }
  void FoundNothing(double now) { nothing_waiting_.Renew(now); }
  // What a wait's poll saw on the descriptor: whether bytes are waiting.
  void AfterWait(bool readable, double now) {
    taken_ = 0;
    if (readable) {
      nothing_waiting_.Expire();
    } else {
      nothing_waiting_.Renew(now);
    }
  }

 private:
  size_t taken_ = 0;
  Answer nothing_waiting_;  // the last look found no byte
};

// A screen that takes nothing of the door's output for this long while
// bytes wait for it has stopped reading: a caller who does that is a lost
// carrier, a sysop's terminal that does it is written to no more.
constexpr double kStallSeconds = 60;
// At the end of a call a screen that has taken nothing for this long gets
// no more: the door must not be kept from ending by a reader who is gone,
// while a slow line that still takes its bytes gets the last message out.
constexpr double kLeavingGraceSeconds = 0.05;

// Output for one stream that may stop taking it: bytes wait here and are
// written as the stream takes them, never waited for; the env's waits poll
// for room (fd while Unsent) and ask how long ago it moved. Nothing is
// written before a stream is given.
class Outlet {
 public:
  Outlet() = default;
  explicit Outlet(SharedStream& stream) : stream_(&stream) {}
  void UseStream(SharedStream& stream) { stream_ = &stream; }

  void Append(std::string_view bytes) {
    if (!gone_) buffer_.append(bytes);
  }
  // Bytes owed to a reader that asked for them (telnet's answers): kept
  // only while less than kMostOwedHeld waits unsent, so that a client that
  // asks without end and reads nothing cannot pile them up.
  void AppendOwed(std::string_view bytes) {
    if (Unsent() < kMostOwedHeld) Append(bytes);
  }
  // Writes what the descriptor takes now, with as few write() calls as it
  // takes them. A descriptor that failed for good (EPIPE, EIO, a reset) is
  // gone: nothing more is kept for it.
  void WriteNow() {
    while (stream_ != nullptr && !gone_ && sent_ < buffer_.size()) {
      ssize_t n = stream_->Write(buffer_.data() + sent_, buffer_.size() - sent_);
      if (n > 0) {
        sent_ += static_cast<size_t>(n);
        handed_ += static_cast<uint64_t>(n);
        Moved();
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        // A slow serial line takes nothing for a while between two writes
        // that it allows, yet its queue shrinks: that is moving too.
        int queued = -1;
        if (ioctl(stream_->fd(), TIOCOUTQ, &queued) != 0) queued = -1;
        if (queued >= 0 && queued_ >= 0 && queued < queued_) {
          Moved();
        } else if (refused_since_ < 0) {
          refused_since_ = MonotonicSeconds();
        }
        queued_ = queued;
        break;
      } else {
        GiveUp();
      }
    }
    if (sent_ == buffer_.size()) {
      Clear();
    } else if (sent_ >= kKeepSentUpTo) {
      buffer_.erase(0, sent_);
      sent_ = 0;
    }
  }
  // Drops what is unsent; nothing more is written.
  void GiveUp() {
    gone_ = true;
    Clear();
  }
  void Clear() {
    buffer_.clear();
    sent_ = 0;
    Moved();
  }
  size_t Unsent() const { return buffer_.size() - sent_; }
  // Bytes the descriptor has taken, and bytes appended (taken or still
  // waiting), since the outlet was made: places in its output.
  uint64_t Handed() const { return handed_; }
  uint64_t Appended() const { return handed_ + Unsent(); }
  bool Gone() const { return gone_; }
  // How long the descriptor has refused every write since it last took
  // bytes (0 when nothing waits or nothing was refused).
  double StillFor(double now) const { return Unsent() == 0 || refused_since_ < 0 ? 0 : now - refused_since_; }
  // The descriptor to poll for room, or -1 when nothing waits for it.
  int RoomFd() const { return Unsent() > 0 && !gone_ && stream_ != nullptr ? stream_->fd() : -1; }

 private:
  void Moved() {
    refused_since_ = -1;
    queued_ = -1;
  }
  static constexpr size_t kMostOwedHeld = 4096;
  // Bytes already written are dropped from the front once this many,
  // so that a line that never quite catches up does not grow the buffer.
  static constexpr size_t kKeepSentUpTo = 64 * 1024;
  SharedStream* stream_ = nullptr;
  std::string buffer_;
  size_t sent_ = 0;
  uint64_t handed_ = 0;
  double refused_since_ = -1;
  int queued_ = -1;  // what the kernel still held at the last refused write
  bool gone_ = false;
};

}  // namespace flan
