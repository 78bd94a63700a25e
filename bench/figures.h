// What the benchmarks of bench/ share: the clock they time with, the median
// they print, and a process's memory as the kernel counts it.
#pragma once

#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace flan::bench {

// Seconds on the monotonic clock.
inline double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// What one read of `fd` gives within `seconds`: empty when nothing came in
// time, nullopt once the other side has closed the connection.
inline std::optional<std::string> ReadWithin(int fd, double seconds) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(seconds * 1000) + 1) <= 0) return std::string();
  char buffer[4096];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n <= 0) return std::nullopt;
  return std::string(buffer, static_cast<size_t>(n));
}

// The value in KiB of the line `key` ("VmHWM:", "Pss:") of /proc/PID/`file`;
// nullopt once the process is gone.
inline std::optional<long> ProcKiB(pid_t pid, const std::string& file, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  return std::nullopt;
}

// The program's high-water mark of resident memory so far (VmHWM, which
// starts anew at exec, so nothing of the benchmark's fork counts).
inline std::optional<long> PeakKiB(pid_t pid) { return ProcKiB(pid, "status", "VmHWM:"); }
// Its proportional share of the memory it has now: pages it shares with
// other processes (the program's own code, with the other calls) count
// divided among them, so that the shares of many calls add up.
inline std::optional<long> PssKiB(pid_t pid) { return ProcKiB(pid, "smaps_rollup", "Pss:"); }

}  // namespace flan::bench
