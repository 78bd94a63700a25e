// The SSH port beside the telnet port: the time from a caller's connect
// (the client started) to the door's first login prompt ("Please type your
// First name"), median of several calls, and the memory each call holds
// at that prompt: the proportional set size (Pss) of every process of the
// call, sshd's per-connection processes and the door over SSH, the door
// alone on the telnet port. OpenSSH's own server runs from the package's
// configuration (its paths and port put in a scratch directory), as root
// in a mount namespace of its own with the port's user in scratch copies
// of /etc/passwd and /etc/shadow, as the end-to-end tests run it; the
// telnet port is a listener that starts the door on each connection, as
// the socket unit does. Neither terminal answers the door's charset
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
#include "support/temp_dir.h"

using flan::testing::PtyProcess;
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

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Swapped(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
  return text;
}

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

// The Pss of every process below `root` (not `root` itself), and how many.
std::pair<long, int> MemoryBelow(pid_t root) {
  long kib = 0;
  int count = 0;
  DIR* proc = opendir("/proc");
  while (dirent* e = readdir(proc)) {
    const pid_t pid = std::atoi(e->d_name);
    if (pid <= 0) continue;
    for (pid_t p = ParentOf(pid); p > 1; p = ParentOf(p))
      if (p == root) {
        kib += PssKib(pid);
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
  int processes = 0;
};

void Print(const char* what, const Figures& f) {
  std::printf("%-12s connect to first prompt: median %.3f s (min %.3f, max %.3f) over %zu calls; memory per call at the prompt: "
              "median %.1f MiB Pss in %d processes\n",
              what, Median(f.seconds), *std::min_element(f.seconds.begin(), f.seconds.end()),
              *std::max_element(f.seconds.begin(), f.seconds.end()), f.seconds.size(), Median(f.kib) / 1024, f.processes);
}

}  // namespace

int main() {
  if (geteuid() != 0) {
    std::puts("ssh_entrance: needs root (sshd logs a caller in as the port's user only as root)");
    return 0;
  }
  for (const char* tool : {"/usr/sbin/sshd", "/usr/bin/ssh", "/usr/bin/telnet", "/usr/bin/unshare"})
    if (access(tool, X_OK) != 0) {
      std::printf("ssh_entrance: %s is missing\n", tool);
      return 1;
    }
  TempDir scratch;
  const std::string w = scratch.path();
  const std::string game = w + "/game";
  const std::string packaging = PACKAGING_DIR;
  chmod(w.c_str(), 0755);
  if (!Shell("mkdir " + game + " && cp " FLANBASH_BIN " " + w + "/flanbash && cp " + packaging + "/port/DORINFO1.DEF " + w +
             " && cd " + game + " && " FLANINST_BIN " --yes >/dev/null && chmod 0755 " + game + " && chown -R 64711:64710 " +
             game + " && sh " + packaging + "/ssh/ssh-host-keys " + w + "/keys >/dev/null && mkdir " + w +
             "/pam.d && cp " + packaging + "/ssh/pam " + w + "/pam.d/flanbash-sshd && ln -s /usr/sbin/sshd " + w + "/flanbash-sshd"))
    return 1;
  std::string door = ReadFile(packaging + "/ssh/ssh-door");
  door = Swapped(door, "game_dir=/var/games/flanbash", "game_dir=" + game);
  door = Swapped(door, "door=/usr/games/flanbash", "door=" + w + "/flanbash");
  door = Swapped(door, "drop_file=/etc/flanbash/port/DORINFO1.DEF", "drop_file=" + w + "/DORINFO1.DEF");
  std::ofstream(w + "/ssh-door") << door;
  chmod((w + "/ssh-door").c_str(), 0755);
  const auto [probe, port] = Listen();
  close(probe);
  std::string config = ReadFile(packaging + "/ssh/sshd_config");
  config = Swapped(config, "Port 2222", "Port " + std::to_string(port) + "\nListenAddress 127.0.0.1");
  config = Swapped(config, "/var/lib/flanbash/ssh", w + "/keys");
  config = Swapped(config, "/usr/lib/flanbash/ssh-door", w + "/ssh-door");
  std::ofstream(w + "/sshd_config") << config;
  std::string passwd, shadow, line;
  for (std::istringstream in(ReadFile("/etc/passwd")); std::getline(in, line);)
    if (line.rfind("flanbash:", 0) != 0) passwd += line + "\n";
  for (std::istringstream in(ReadFile("/etc/shadow")); std::getline(in, line);)
    if (line.rfind("flanbash:", 0) != 0) shadow += line + "\n";
  std::ofstream(w + "/passwd") << passwd << "flanbash:x:64711:64710::" << game << ":" << w << "/ssh-door\n";
  std::ofstream(w + "/shadow") << shadow << "flanbash:!:20000:0:99999:7:::\n";
  std::ofstream(w + "/group") << ReadFile("/etc/group");
  const std::string script = "set -e; mount --make-rprivate /; mount -t tmpfs tmpfs /run; mkdir -m 0755 /run/sshd;"
                             "mount -t tmpfs tmpfs /var/log;"
                             "for f in passwd shadow group pam.d; do mount --bind " + w + "/$f /etc/$f; done;"
                             "exec " + w + "/flanbash-sshd -D -e -f " + w + "/sshd_config";
  PtyProcess sshd("/usr/bin/unshare", {"-m", "sh", "-c", script}, w);
  if (!sshd.WaitFor("Server listening", 10)) {
    std::printf("ssh_entrance: sshd did not start:\n%s\n", sshd.Output().c_str());
    return 1;
  }
  // unshare and the shell exec sshd in turn: the same process listens.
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
    const auto [kib, count] = MemoryBelow(listener);
    ssh_figures.kib.push_back(kib);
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
    telnet_figures.processes = 1;
    client.HangUp();
    door_call.WaitExit(10);
  }
  Print("ssh:", ssh_figures);
  Print("telnet:", telnet_figures);
  return 0;
}
