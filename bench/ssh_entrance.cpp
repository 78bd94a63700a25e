// The SSH port beside the telnet port: the time from a caller's connect
// (the client started) to the door's first login prompt ("Please type your
// First name"), median of several calls, and the memory each call holds
// at that prompt: the proportional set size (Pss) of every process of the
// call, sshd's per-connection processes and the door over SSH, the door
// alone on the telnet port. OpenSSH's own server runs from the package's
// configuration as the end-to-end tests run it (support/ssh_instance.h);
// the telnet port is a listener that starts the door on each connection,
// as the socket unit does. Neither terminal answers the door's charset
// question, so both prompts come after its 0.3 s wait. Needs root, sshd,
// ssh, telnet and unshare.
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/pty_process.h"
#include "support/ssh_instance.h"
#include "support/temp_dir.h"

using flan::testing::PtyProcess;
using flan::testing::SshInstance;
using flan::testing::TempDir;

namespace {

constexpr int kCalls = 7;
const std::string kPrompt = "Please type your First name";

// A listening socket on 127.0.0.1 at a port the system picks: its
// descriptor and port.
std::pair<int, int> Listen() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || listen(fd, 4) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    std::exit(1);
  return {fd, ntohs(a.sin_port)};
}

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

pid_t ParentOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t paren = all.rfind(')');
  if (paren == std::string::npos) return 0;
  std::istringstream rest(all.substr(paren + 2));
  char state;
  pid_t parent = 0;
  rest >> state >> parent;
  return parent;
}

long PssKib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Pss:", 0) == 0) return std::atol(line.c_str() + 4);
  return 0;
}

std::string CommandOf(pid_t pid) {
  std::string name;
  std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), name);
  return name;
}

// The Pss of every process below `root` (not `root` itself), and how many;
// `door_kib` the door's share.
std::pair<long, int> MemoryBelow(pid_t root, long& door_kib) {
  long kib = 0;
  int count = 0;
  door_kib = 0;
  DIR* proc = opendir("/proc");
  while (dirent* e = readdir(proc)) {
    const pid_t pid = std::atoi(e->d_name);
    if (pid <= 0) continue;
    for (pid_t p = ParentOf(pid); p > 1; p = ParentOf(p))
      if (p == root) {
        const long own = PssKib(pid);
        kib += own;
        if (CommandOf(pid) == "flanbash") door_kib += own;
        ++count;
        break;
      }
  }
  closedir(proc);
  return {kib, count};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Figures {
  std::vector<double> seconds;
  std::vector<double> kib;
  std::vector<double> door_kib;
  int processes = 0;
};

void Print(const char* what, const Figures& f) {
  std::printf("%-12s connect to first prompt: median %.3f s (min %.3f, max %.3f) over %zu calls; memory per call at the prompt: "
              "median %.1f MiB Pss in %d processes, the door's %.1f MiB of it\n",
              what, Median(f.seconds), *std::min_element(f.seconds.begin(), f.seconds.end()),
              *std::max_element(f.seconds.begin(), f.seconds.end()), f.seconds.size(), Median(f.kib) / 1024, f.processes,
              Median(f.door_kib) / 1024);
}

}  // namespace

int main() {
  if (const std::string why = SshInstance::WhyNot(); !why.empty()) {
    std::printf("ssh_entrance: cannot run here: %s\n", why.c_str());
    return 0;
  }
  if (access("/usr/bin/telnet", X_OK) != 0) {
    std::puts("ssh_entrance: /usr/bin/telnet is missing");
    return 1;
  }
  TempDir scratch;
  const std::string w = scratch.path();
  const std::string game = w + "/game";
  if (!Shell("mkdir " + game + " && cd " + game + " && " FLANINST_BIN " --yes >/dev/null")) return 1;
  SshInstance sshd;
  std::string error;
  if (!sshd.Start(w, FLANBASH_BIN, game, error)) {
    std::printf("ssh_entrance: %s\n", error.c_str());
    return 1;
  }
  const int port = sshd.port();
  const pid_t listener = sshd.pid();
  std::printf("ssh_entrance: %d calls of each entrance, the first prompt being \"%s\"\n", kCalls, kPrompt.c_str());

  Figures ssh_figures;
  for (int i = 0; i < kCalls; ++i) {
    const double start = Now();
    PtyProcess call("/usr/bin/ssh", {"-tt", "-F", "/dev/null", "-p", std::to_string(port), "-o", "StrictHostKeyChecking=no", "-o",
                                     "UserKnownHostsFile=/dev/null", "-o", "LogLevel=ERROR", "-o", "PubkeyAuthentication=no",
                                     "flanbash@127.0.0.1"},
                    w);
    if (!call.WaitFor(kPrompt, 20)) {
      std::printf("ssh_entrance: no prompt over ssh:\n%s\n", call.Output().c_str());
      return 1;
    }
    ssh_figures.seconds.push_back(Now() - start);
    long door_kib = 0;
    const auto [kib, count] = MemoryBelow(listener, door_kib);
    ssh_figures.kib.push_back(kib);
    ssh_figures.door_kib.push_back(door_kib);
    ssh_figures.processes = count;
    call.HangUp();
    call.WaitExit(10);
  }

  Figures telnet_figures;
  const auto [telnet_fd, telnet_port] = Listen();
  for (int i = 0; i < kCalls; ++i) {
    const double start = Now();
    PtyProcess client("/usr/bin/telnet", {"127.0.0.1", std::to_string(telnet_port)}, w);
    const int fd = accept(telnet_fd, nullptr, nullptr);
    PtyProcess door_call(w + "/flanbash", {"-D", w + "/DORINFO1.DEF"}, game, {}, fd);
    close(fd);
    if (!client.WaitFor(kPrompt, 20)) {
      std::printf("ssh_entrance: no prompt over telnet:\n%s\n", client.Output().c_str());
      return 1;
    }
    telnet_figures.seconds.push_back(Now() - start);
    telnet_figures.kib.push_back(PssKib(door_call.pid()));
    telnet_figures.door_kib.push_back(telnet_figures.kib.back());
    telnet_figures.processes = 1;
    client.HangUp();
    door_call.WaitExit(10);
  }
  Print("ssh:", ssh_figures);
  Print("telnet:", telnet_figures);
  return 0;
}
