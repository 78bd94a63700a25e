/*
 * Starts a child on a new pseudo-terminal of 25 rows by 80 columns and plays the person at it from
 * the master side, in one thread. The waits read through ReadFor, which appends to one growing
 * output_, and they search that buffer, so text seen once stays findable. status_ is -1 until
 * WaitExit reaps the child and then keeps its exit status. HangUp sets master_ to -1, after which
 * typing and reading do nothing.
 */
#include "support/pty_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace flan::testing {

namespace {
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The door and flaninst of another build may take the place of this
// build's: FLAN_TEST_PROGRAMS names a directory holding both (a package's
// extracted usr/games, or scripts that start another machine's programs
// under qemu-user), so that the same scripted calls play on them.
std::string ProgramToRun(const std::string& program) {
  const char* dir = std::getenv("FLAN_TEST_PROGRAMS");
  if (dir == nullptr || *dir == '\0') return program;
  const std::string name = std::filesystem::path(program).filename().string();
  // Other programs, such as the unshare that starts sshd, keep the path they were asked with.
  if (name != "flanbash" && name != "flaninst") return program;
  return std::string(dir) + "/" + name;
}
}  // namespace

PtyProcess::PtyProcess(const std::string& program_asked, const std::vector<std::string>& args,
                       const std::string& dir, const std::vector<std::string>& env, int streams, int err,
                       int out) {
  const std::string program = ProgramToRun(program_asked);
  struct winsize ws {};
  ws.ws_row = 25;
  ws.ws_col = 80;
  if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty");
  // Programs started later must not hold this terminal open, or closing
  // the master here would not hang this one up.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  // dup2 does not copy the flag, so the child's descriptors 0 to 2 still survive execve.
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  tcgetattr(slave_, &start_settings_);
  pid_ = fork();
  if (pid_ == 0) {
    // TIOCSCTTY needs a session leader that has no controlling terminal yet, which setsid makes of
    // the child.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    // kTheTerminal is -2, so it is not replaced here and, being negative, picks the slave below.
    if (out == -1) out = streams;
    dup2(streams >= 0 ? streams : slave_, 0);
    dup2(out >= 0 ? out : slave_, 1);
    dup2(err >= 0 ? err : slave_, 2);
    if (slave_ > 2) close(slave_);
    if (streams > 2) close(streams);
    if (out > 2 && out != streams) close(out);
    if (err > 2) close(err);
    close(master_);
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<std::string> envs = {"PATH=/usr/bin:/bin", "TERM=xterm"};
    bool has_lang = false;
    for (const auto& e : env) has_lang |= e.rfind("LANG=", 0) == 0 || e.rfind("LC_ALL=", 0) == 0;
    if (!has_lang) envs.push_back("LANG=C");
    envs.insert(envs.end(), env.begin(), env.end());
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // A read must return at once when nothing is left, or ReadFor's loop would block instead of
  // ending.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyProcess::~PtyProcess() {
  // A reaped child's pid may belong to another process by now, so only an unreaped one is killed.
  if (pid_ > 0 && status_ == -1) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

void PtyProcess::Type(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size() && master_ >= 0) {
    ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else {
      // The terminal takes no more input for now; the child may be stuck writing, so its output is
      // drained before the next try.
      ReadFor(0.01);
    }
  }
}

void PtyProcess::ReadFor(double seconds) {
  if (master_ < 0) return;
  struct pollfd p {master_, POLLIN, 0};
  int ms = static_cast<int>(seconds * 1000);
  if (poll(&p, 1, ms) <= 0) return;
  char buf[4096];
  for (;;) {
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) break;
    output_.append(buf, static_cast<size_t>(n));
  }
}

bool PtyProcess::WaitFor(const std::string& text, double seconds) {
  double until = Now() + seconds;
  while (output_.find(text) == std::string::npos) {
    if (Now() > until) return false;
    ReadFor(0.05);
  }
  return true;
}

bool PtyProcess::WaitQuietAfter(const std::string& text, size_t from, double quiet, double seconds) {
  const double until = Now() + seconds;
  while (output_.find(text, from) == std::string::npos) {
    if (Now() > until || WaitExit(0) != -1) return false;
    ReadFor(0.02);
  }
  for (size_t size = output_.size();; size = output_.size()) {
    ReadFor(quiet);
    if (output_.size() == size) return true;
  }
}

int PtyProcess::WaitExit(double seconds) {
  double until = Now() + seconds;
  while (status_ == -1) {
    int st = 0;
    pid_t r = waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
      // A child ended by signal 9 gives 137, as a shell reports it.
      status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      break;
    }
    if (Now() > until) return -1;
    ReadFor(0.02);
  }
  // Output written just before the exit may still be in the terminal and is fetched here.
  ReadFor(0.05);
  return status_;
}

void PtyProcess::HangUp() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

}  // namespace flan::testing
