// Benchmark: how long a telnet caller waits for each screen of a port call,
// from the last key that asks for it to its last byte. The door is started
// as the package's socket unit starts it (one connection on its standard
// streams, the port's drop file), over a real loopback TCP connection. The
// caller is a plain socket that answers no telnet offer and types key by
// key, GAP seconds apart (a quick typist); its kernel acknowledges as any
// client's does, delaying an acknowledgement up to 40 ms between keys
// typed this quickly. The reference in the same run is a caller that
// acknowledges every segment at once (TCP_QUICKACK): a screen the door's
// kernel holds back until the acknowledgement of the door's last write
// (Nagle's algorithm, as after the password is saved: its lock sends what
// the screens hold first) costs the ordinary caller that delay, and the
// quick one nothing.
//
//   screen_latency [--runs N] [--gap SECONDS] [--program PATH]
//
// Prints, for each step, the median of both callers and their difference
// beside the goal (at most 10 ms more for the ordinary caller: the hash of a
// password alone varies by a few ms from call to call).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "figures.h"
#include "support/config_text.h"
#include "support/pty_process.h"
#include "support/sample_files.h"

namespace {

using flan::bench::Median;
using flan::bench::Now;
using flan::testing::PtyProcess;
using flan::testing::TempDir;

constexpr double kGoalSeconds = 0.010;

const std::string kConfig = flan::testing::ConfigText({.bbs_name = "Bench BBS"});

// The first screen of a port call, then each key the caller types and the
// screen it asks for, known by its last text.
const char* const kFirstScreen = "Please type your First name : ";
struct Step {
  const char* name;
  const char* keys;
  const char* next;
};

const std::vector<Step> kSteps = {
    {"first name", "ann\r", " Now type your last name please : "},
    {"last name", "lee\r", "Do I have it right (y/n) "},
    {"the name confirmed", "y\r", "Password (6 characters or more) : "},
    {"the password", "secret1\r", "The same password again : "},
    {"the password again (hashed, saved)", "secret1\r", "Do you want color : "},
    {"colour", "y\r", "Do You Need Instructions (Y/N)? :"},
    {"no instructions", "N", "Do you want to register to Play : "},
};

// The caller's side of the connection: what the door sent, without its
// telnet offers.
class Caller {
 public:
  Caller(int fd, bool quick_ack) : fd_(fd), quick_ack_(quick_ack) { Acknowledge(); }
  ~Caller() { close(fd_); }
  void Type(const std::string& keys) {
    (void)!write(fd_, keys.data(), keys.size());
    Acknowledge();
  }
  // Reads until `text` has come after what was seen so far; false after
  // `seconds`.
  bool Sees(const std::string& text, double seconds = 20) { return ReadUntil(&text, seconds); }
  // Reads what comes within `seconds`.
  void ReadFor(double seconds) { ReadUntil(nullptr, seconds); }

 private:
  bool ReadUntil(const std::string* text, double seconds) {
    const double until = Now() + seconds;
    for (;;) {
      const size_t at = text != nullptr ? screen_.find(*text, seen_) : std::string::npos;
      if (at != std::string::npos) {
        seen_ = at + text->size();
        return true;
      }
      const double left = until - Now();
      if (left <= 0) return false;
      const std::optional<std::string> bytes = flan::bench::ReadWithin(fd_, left);
      if (!bytes) return false;
      if (bytes->empty()) continue;
      Acknowledge();
      Take(*bytes);
    }
  }
  // The kernel drops back to delayed acknowledgements on its own: the
  // quick caller asks again after every read and write.
  void Acknowledge() {
    if (!quick_ack_) return;
    const int on = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
  }
  void Take(const std::string& bytes) {
    for (unsigned char c : bytes) {
      if (skip_ > 0) {
        --skip_;
      } else if (c == 255 && !after_iac_) {
        after_iac_ = true;
      } else if (after_iac_) {
        after_iac_ = false;
        if (c == 255) screen_ += static_cast<char>(c);
        if (c >= 251 && c <= 254) skip_ = 1;  // WILL, WONT, DO, DONT and the option
      } else {
        screen_ += static_cast<char>(c);
      }
    }
  }
  int fd_;
  bool quick_ack_;
  std::string screen_;
  size_t seen_ = 0;
  bool after_iac_ = false;
  int skip_ = 0;
};

// One call: each step's time, or nullopt when a screen did not come.
std::optional<std::vector<double>> Measure(const std::string& program, bool quick_ack, double gap) {
  TempDir dir;
  dir.Write("flan.cfg", kConfig);
  CopyColoursAndFame(dir);
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return std::nullopt;
  const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (connect(client, reinterpret_cast<sockaddr*>(&address), length) != 0) return std::nullopt;
  const int door_side = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  close(listener);
  if (door_side < 0) return std::nullopt;
  const PtyProcess door(program, {"-D", PORT_DROP_FILE}, dir.path(), {}, door_side);
  close(door_side);
  Caller caller(client, quick_ack);
  std::vector<double> times;
  if (!caller.Sees(kFirstScreen)) return std::nullopt;
  for (const Step& step : kSteps) {
    // Whatever follows the last screen's text comes first, and the last
    // acknowledgement of the caller's kernel goes out: each step starts
    // from a quiet line.
    caller.ReadFor(0.1);
    // Typed key by key, as a caller types, the door's echo read between.
    const std::string keys = step.keys;
    for (size_t k = 0; k + 1 < keys.size(); ++k) {
      caller.Type(keys.substr(k, 1));
      caller.ReadFor(gap);
    }
    const double typed = Now();
    caller.Type(keys.substr(keys.size() - 1));
    if (!caller.Sees(step.next)) {
      std::printf("  no \"%s\" came\n", step.next);
      return std::nullopt;
    }
    times.push_back(Now() - typed);
  }
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 9;
  double gap = 0.03;
  std::string program = FLANBASH_BIN;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--gap") == 0) gap = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--program") == 0) program = std::filesystem::absolute(argv[i + 1]).string();
  }
  std::printf("time from a key to the whole next screen of a port call of %s over loopback TCP, median of %d calls\n"
              "(goal: the ordinary caller at most %.0f ms behind one that acknowledges at once)\n",
              program.c_str(), runs, kGoalSeconds * 1000);
  // times[quick][step][run], the two callers' calls taken in turn.
  std::vector<std::vector<double>> times[2];
  for (auto& t : times) t.resize(kSteps.size());
  for (int r = 0; r < runs; ++r) {
    for (int quick = 0; quick < 2; ++quick) {
      const std::optional<std::vector<double>> call = Measure(program, quick == 1, gap);
      if (!call) {
        std::printf("  a call did not reach its last screen\n");
        return 1;
      }
      for (size_t s = 0; s < kSteps.size(); ++s) times[quick][s].push_back((*call)[s]);
    }
  }
  bool all_met = true;
  std::printf("  %-36s %12s %12s %10s\n", "step", "ordinary", "quick ack", "behind");
  for (size_t s = 0; s < kSteps.size(); ++s) {
    const double ordinary = Median(times[0][s]), quick = Median(times[1][s]);
    const bool met = ordinary - quick <= kGoalSeconds;
    all_met &= met;
    std::printf("  %-36s %9.1f ms %9.1f ms %7.1f ms  %s\n", kSteps[s].name, ordinary * 1000, quick * 1000,
                (ordinary - quick) * 1000, met ? "goal met" : "GOAL MISSED");
  }
  return all_met ? 0 : 1;
}
