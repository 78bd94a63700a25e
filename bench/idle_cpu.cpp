// Benchmark of the door at rest: how much of a core `flanbash LOCAL` uses
// while it waits for a key, and how long it takes from exec to the first
// byte on its screen, beside an empty C program that writes one byte, run
// in turn with it on the same machine. It runs the built program on a
// pseudo-terminal in a fresh game directory made from the sample files.
//
//   idle_cpu [--seconds N] [--runs N] [--program PATH]
//
// Prints the figures; exits 0 when the idle use is below 0.01 % of a core
// and the first byte comes within 1.5 times the empty C program's, 1 when
// not, 2 when the program did not stay to wait for a key.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double kLimitPercent = 0.01;
constexpr double kGoalFirstByteRatio = 1.5;
// The screen counts as quiet (the door waits for a key) after this long
// without a byte.
constexpr double kQuietSeconds = 1.0;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One run of the program on its own pseudo-terminal.
class Run {
 public:
  Run(const std::string& program, const std::string& dir, const char* arg = "LOCAL") {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int exec_pipe[2];
    if (pipe2(exec_pipe, O_CLOEXEC) != 0) return;
    launch_at_ = Now();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      close(exec_pipe[0]);
      if (chdir(dir.c_str()) != 0) _exit(126);
      const char* argv[] = {program.c_str(), arg, nullptr};
      const char* envp[] = {"PATH=/usr/bin:/bin", "TERM=xterm", "LANG=C", nullptr};
      // The moment of exec, as the child sees it (steady_clock is
      // CLOCK_MONOTONIC in both processes).
      const double at = Now();
      if (write(exec_pipe[1], &at, sizeof at) != sizeof at) _exit(126);
      execve(program.c_str(), const_cast<char**>(argv), const_cast<char**>(envp));
      _exit(127);
    }
    close(exec_pipe[1]);
    double at = 0;
    while (read(exec_pipe[0], &at, sizeof at) < 0 && errno == EINTR) {
    }
    exec_at_ = at;
    close(exec_pipe[0]);
  }

  ~Run() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGTERM);
      if (!WaitEnd(2.0)) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
      }
    }
    if (master_ >= 0) close(master_);
  }

  bool started() const { return pid_ > 0 && master_ >= 0; }
  pid_t pid() const { return pid_; }
  bool ended() const { return ended_; }
  int status() const { return status_; }

  // Reads the screen for up to `seconds`; returns the bytes read. Stops
  // early when the program ends.
  size_t ReadFor(double seconds) {
    size_t total = 0;
    double until = Now() + seconds;
    char buf[4096];
    for (double left = seconds; left > 0 && !ended_; left = until - Now()) {
      pollfd p{master_, POLLIN, 0};
      int r = poll(&p, 1, static_cast<int>(left * 1000) + 1);
      if (r > 0) {
        ssize_t n = read(master_, buf, sizeof buf);
        if (n > 0) {
          if (!first_byte_at_) first_byte_at_ = Now();
          total += static_cast<size_t>(n);
          continue;
        }
        // The terminal hung up: the program has gone.
        WaitEnd(1.0);
        break;
      }
      CheckEnded();
    }
    return total;
  }

  // Reads until the first byte comes (true) or the program ends or
  // `limit` passes (false).
  bool WaitFirstByte(double limit) {
    double until = Now() + limit;
    while (!first_byte_at_ && !ended_ && Now() < until) ReadFor(std::min(0.1, until - Now()));
    return first_byte_at_.has_value();
  }

  // Reads until the screen has been quiet for kQuietSeconds (true) or the
  // program ended or `limit` passed (false).
  bool WaitQuiet(double limit) {
    double until = Now() + limit;
    while (Now() < until && !ended_) {
      if (ReadFor(kQuietSeconds) == 0 && !ended_) return true;
    }
    return false;
  }

  // From exec to the first byte: the child tells the moment just before
  // its exec; the time from before the fork is the upper bound.
  std::optional<double> ExecToFirstByte() const {
    if (!first_byte_at_) return std::nullopt;
    return std::max(0.0, *first_byte_at_ - exec_at_);
  }
  std::optional<double> LaunchToFirstByte() const {
    if (!first_byte_at_) return std::nullopt;
    return *first_byte_at_ - launch_at_;
  }

 private:
  void CheckEnded() {
    if (ended_) return;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      ended_ = true;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
  }
  bool WaitEnd(double seconds) {
    double until = Now() + seconds;
    while (!ended_ && Now() < until) {
      CheckEnded();
      if (!ended_) usleep(10000);
    }
    return ended_;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  double launch_at_ = 0;
  double exec_at_ = 0;
  std::optional<double> first_byte_at_;
  bool ended_ = false;
  int status_ = -1;
};

// CPU time of a process in seconds: the scheduler's nanosecond count when
// the kernel offers it, else user and system ticks.
std::optional<double> CpuSeconds(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  unsigned long long ns = 0;
  if (schedstat >> ns) return ns / 1e9;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t close_paren = text.rfind(')');
  if (close_paren == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(close_paren + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n == 14) utime = std::stoull(field);
    if (n == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Times the process was woken (voluntary context switches).
std::optional<long> Wakeups(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
  }
  return std::nullopt;
}

std::string MakeGameDir() {
  std::string pattern = (fs::temp_directory_path() / "flanbench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return "";
  for (const char* name : {"flan.cfg", "kolor.txt", "hiscores.txt"}) {
    fs::path from = fs::path(FLAN_SAMPLES) / name;
    std::error_code error;
    if (fs::exists(from)) fs::copy_file(from, fs::path(pattern) / name, error);
  }
  return pattern;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 30;
  int runs = 5;
  std::string program = FLANBASH_BIN;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    if (option == "--seconds") seconds = std::atof(argv[i + 1]);
    if (option == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    if (option == "--program") program = argv[i + 1];
  }
  std::string dir = MakeGameDir();
  if (dir.empty()) {
    std::printf("cannot make a temporary game directory\n");
    return 2;
  }
  std::printf("program   %s\ngame dir  %s\n", program.c_str(), dir.c_str());

  // Start-up: exec to the first byte on the screen, the door and the empty
  // C program in turn, so that both meet the same load.
  std::vector<double> from_exec, from_fork, reference_exec, reference_fork, ratios;
  for (int n = 0; n < std::max(runs, 15) * 2; ++n) {
    const bool door = n % 2 == 0;
    Run run(door ? program : std::string(EMPTY_C_BIN), dir, door ? "LOCAL" : nullptr);
    if (!run.started() || !run.WaitFirstByte(10)) break;
    (door ? from_exec : reference_exec).push_back(*run.ExecToFirstByte());
    (door ? from_fork : reference_fork).push_back(*run.LaunchToFirstByte());
    if (!door) ratios.push_back(from_exec.back() / reference_exec.back());
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  auto show = [](const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("start-up  %s to first byte: median %.2f ms (min %.2f, max %.2f, %zu runs)\n", what,
                v[v.size() / 2] * 1000, v.front() * 1000, v.back() * 1000, v.size());
  };
  bool first_byte_ok = false;
  if (!ratios.empty()) {
    show("exec", from_exec);
    show("fork", from_fork);
    show("exec, empty C program (reference)", reference_exec);
    show("fork, empty C program (reference)", reference_fork);
    const double ratio = median(ratios);
    first_byte_ok = ratio <= kGoalFirstByteRatio;
    std::printf("start-up  exec to first byte against the empty C program: median ratio %.2f of pairs "
                "(medians %.2f / %.2f ms), goal <= %.1f  %s\n",
                ratio, median(from_exec) * 1000, median(reference_exec) * 1000, kGoalFirstByteRatio,
                first_byte_ok ? "goal met" : "GOAL MISSED");
  } else {
    std::printf("start-up  no byte reached the screen\n");
  }

  // At rest: CPU while the door waits for a key.
  int result = 0;
  {
    Run run(program, dir);
    if (!run.started() || !run.WaitQuiet(20)) {
      std::printf("idle      not measured: flanbash %s before it waited for a key (exit status %d)\n",
                  run.ended() ? "ended" : "kept writing", run.status());
      result = 2;
    } else {
      std::optional<double> cpu_before = CpuSeconds(run.pid());
      std::optional<long> wakes_before = Wakeups(run.pid());
      double from = Now();
      size_t bytes = run.ReadFor(seconds);
      double span = Now() - from;
      std::optional<double> cpu_after = CpuSeconds(run.pid());
      std::optional<long> wakes_after = Wakeups(run.pid());
      if (run.ended() || !cpu_before || !cpu_after) {
        std::printf("idle      not measured: flanbash ended while waiting (exit status %d)\n", run.status());
        result = 2;
      } else {
        double percent = (*cpu_after - *cpu_before) / span * 100;
        std::printf("idle      %.4f %% of a core over %.1f s (%.3f ms CPU), limit %.2f %%: %s\n", percent, span,
                    (*cpu_after - *cpu_before) * 1000, kLimitPercent, percent < kLimitPercent ? "ok" : "TOO HIGH");
        if (wakes_before && wakes_after) std::printf("          %ld wake-ups, %zu bytes written meanwhile\n",
                                                     *wakes_after - *wakes_before, bytes);
        result = percent < kLimitPercent && first_byte_ok ? 0 : 1;
      }
    }
  }
  std::error_code error;
  fs::remove_all(dir, error);
  return result;
}
