// Carrier detect without looking every tenth of a second. A change of a
// serial port's modem lines cannot wake poll; the kernel's TIOCMIWAIT
// blocks until one changes. A helper thread does that blocking wait and
// writes a byte to a pipe that the door's poll watches beside the keyboard
// and the line, so an idle caller costs no wakeups and a lost carrier
// still ends the wait at once.
#pragma once

#include <functional>
#include <memory>

namespace flan {

class ModemWatch {
 public:
  // Blocks until the modem lines may have changed; false when the device
  // can no longer be watched (the watch then wakes once more and stops).
  using WaitForChange = std::function<bool()>;

  // A watch of carrier detect on the serial device `fd` (duplicated, so
  // that the thread never uses a descriptor the line has closed), or
  // nullptr where the device cannot report modem-line changes.
  static std::unique_ptr<ModemWatch> ForDevice(int fd);

  explicit ModemWatch(WaitForChange wait);
  ~ModemWatch();
  ModemWatch(const ModemWatch&) = delete;
  ModemWatch& operator=(const ModemWatch&) = delete;

  // Readable after a change; -1 when the watch could not start.
  int fd() const;
  // Empties the pipe, so that the next wait blocks again.
  void Drain();

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace flan
