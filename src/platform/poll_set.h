// One wait's descriptors, each named by its descriptor: the part that owns
// one adds it with the events it waits for, and after the poll asks what
// was seen on it, so that no code depends on the order of an array. The
// program's only call of poll.
#pragma once

#include <poll.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "env/env.h"

namespace flan {

class PollSet {
 public:
  // Watches `fd` for `events`; a descriptor below 0 is not watched. One
  // watched for two kinds of events (a device's input and its output) is
  // polled once for both. A descriptor beyond the set's room throws
  // std::length_error: left out, it would never end the wait.
  void Watch(int fd, short events) {
    if (fd < 0) return;
    for (int i = 0; i < count_; ++i) {
      if (fds_[i].fd == fd) {
        fds_[i].events = static_cast<short>(fds_[i].events | events);
        return;
      }
    }
    if (count_ == kMost) throw std::length_error("a wait watches at most 8 descriptors");
    fds_[count_++] = {fd, events, 0};
  }
  // The poll ends `seconds` from now at the latest (the earliest bound
  // given counts; none: it waits until a descriptor is ready). Rounded up
  // to whole milliseconds, so that it never ends just short of its moment.
  void AtMost(double seconds) {
    int ms = 0;
    if (seconds > 0) {
      const double rounded = std::ceil(seconds * 1000);
      ms = rounded >= INT_MAX ? INT_MAX : static_cast<int>(rounded);
    }
    if (timeout_ms_ < 0 || ms < timeout_ms_) timeout_ms_ = ms;
  }
  // Blocks until a watched descriptor is ready or the time runs out.
  // Returns how many are ready (0: the time ran out), or -1 when a signal
  // interrupted it (the caller waits again, for the time that is left).
  // Any other failure of poll throws WaitFailed.
  int Poll() {
    for (int i = 0; i < count_; ++i) fds_[i].revents = 0;
    const int ready = poll(fds_, static_cast<nfds_t>(count_), timeout_ms_);
    if (ready < 0 && errno != EINTR) throw WaitFailed{{errno, "poll"}};
    return ready;
  }
  // What the poll saw on `fd` of `events`, with the hang-up and the errors
  // that poll reports whatever was asked; 0 for a descriptor not watched.
  short Seen(int fd, short events) const {
    for (int i = 0; i < count_; ++i) {
      if (fds_[i].fd == fd) return static_cast<short>(fds_[i].revents & (events | POLLHUP | POLLERR | POLLNVAL));
    }
    return 0;
  }

 private:
  // The keyboard, the screen, the signals, the line's input, its output,
  // its modem watch and a lock's release, with room to spare.
  static constexpr int kMost = 8;
  pollfd fds_[kMost] = {};
  int count_ = 0;
  int timeout_ms_ = -1;
};

// The one look that does not wait: what poll finds of `events` (and of a
// hang-up or an error) on `fd` now; 0 when nothing is there. A look a
// signal interrupts is made again; one the system cannot make finds
// nothing, never throws (the sends of an exit look too): the next wait
// fails the same way, and that failure is reported.
inline short LookNow(int fd, short events) {
  for (;;) {
    PollSet look;
    look.Watch(fd, events);
    look.AtMost(0);
    int ready;
    try {
      ready = look.Poll();
    } catch (const WaitFailed&) {
      return 0;
    }
    if (ready >= 0) return ready > 0 ? look.Seen(fd, events) : 0;
  }
}

}  // namespace flan
