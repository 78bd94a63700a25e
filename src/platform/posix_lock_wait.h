// The wait for a lock that another holder has. A helper thread makes the
// blocking flock, so that the lock passes to this line the moment its
// holder lets go, and then makes a descriptor readable; the door's one
// wait watches that descriptor beside everything else it waits on, so the
// screens are written and a termination signal ends the wait as anywhere
// else. (Tries again after pauses that grow, the other way to wait without
// a thread, hand the lock on later: with twenty lines saving at once, tries
// every quarter of a millisecond to a millisecond made the slowest save
// 40 % slower, and longer pauses more.)
#pragma once

#include <functional>
#include <string>

namespace flan {

class SignalWatch;

// How a lock wait waits: until `release_fd` is readable or `seconds` have
// passed. Returns false when a termination signal ended the wait.
using ReleaseWait = std::function<bool(int release_fd, double seconds)>;

// The lock on the lock file `fd` (handed over) of `path`, which a try found
// another holder has: waits through `wait` until the monotonic `deadline`
// of `monotonic` and returns the descriptor, now holding the lock. Throws
// FileError (ETIMEDOUT at the deadline) or WaitInterrupted.
int WaitForLock(const std::string& path, int fd, double deadline, const std::function<double()>& monotonic,
                const ReleaseWait& wait);

// The wait of a program that has no door's: the release, a termination
// signal of `signals` (nullptr: none is watched) and the time.
ReleaseWait WaitOfItsOwn(SignalWatch* signals);

}  // namespace flan
