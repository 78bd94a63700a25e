#include "support/ssh_instance.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace flan::testing {

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& text, mode_t mode = 0644) {
  std::ofstream(path) << text;
  chmod(path.c_str(), mode);
}

// `text` with every `from` put as `to`.
std::string Swapped(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
  return text;
}

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// The lines of the file at `path` but the port's user's, and its own.
std::string WithPortUser(const std::string& path, const std::string& own) {
  std::string out;
  std::istringstream in(ReadFile(path));
  for (std::string line; std::getline(in, line);)
    if (line.rfind("flanbash:", 0) != 0) out += line + "\n";
  return out + own + "\n";
}

// A port of 127.0.0.1 that nothing listens on a moment ago.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&a), len) == 0 &&
                     getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0;
  close(fd);
  return bound ? ntohs(a.sin_port) : 0;
}

}  // namespace

std::string SshInstance::WhyNot() {
  if (geteuid() != 0) return "sshd logs callers in as another user only when root";
  for (const char* tool : {"/usr/sbin/sshd", "/usr/bin/ssh", "/usr/bin/ssh-keygen", "/usr/bin/unshare"})
    if (access(tool, X_OK) != 0) return std::string(tool) + " is missing (scripts/build.sh installs openssh-server)";
  // A container may give root no mount namespace of its own.
  if (!Shell("unshare -m sh -c 'mount --make-rprivate / && mount -t tmpfs tmpfs /run' 2>/dev/null"))
    return "no mount namespace of the test's own here (unshare -m)";
  return "";
}

bool SshInstance::Start(const std::string& w, const std::string& door, const std::string& game, std::string& error) {
  const std::string packaging = PACKAGING_DIR;
  const std::string user = std::to_string(kSshPortUser), group = std::to_string(kSshNodesGroup);
  chmod(w.c_str(), 0755);
  if (!Shell("cp " + door + " " + w + "/flanbash && cp " + packaging + "/port/DORINFO1.DEF " + w + " && sh " + packaging +
             "/ssh/ssh-host-keys " + w + "/keys >/dev/null && mkdir " + w + "/session " + w + "/pam.d && chown " + user +
             " " + w + "/session && cp " + packaging + "/ssh/pam " + w + "/pam.d/flanbash-sshd && ln -s /usr/sbin/sshd " + w +
             "/flanbash-sshd && chmod 0755 " + game + " && chown -R " + user + ":" + group + " " + game)) {
    error = "the scratch directory could not be readied";
    return false;
  }
  // The login shell: the shipped one, with its paths here, and a note of
  // what sshd gave it.
  std::string shell = ReadFile(packaging + "/ssh/ssh-door");
  shell = Swapped(shell, "game_dir=/var/games/flanbash", "game_dir=" + game);
  shell = Swapped(shell, "door=/usr/games/flanbash", "door=" + w + "/flanbash");
  shell = Swapped(shell, "drop_file=/etc/flanbash/port/DORINFO1.DEF", "drop_file=" + w + "/DORINFO1.DEF");
  shell = Swapped(shell, "cd \"$game_dir\"", "env >" + w + "/session/env\ncd \"$game_dir\"");
  WriteFile(w + "/ssh-door", shell, 0755);
  // sshd's configuration as shipped, but for its port, host keys and the
  // login shell's place.
  port_ = FreePort();
  std::string config = ReadFile(packaging + "/ssh/sshd_config");
  config = Swapped(config, "Port 2222", "Port " + std::to_string(port_) + "\nListenAddress 127.0.0.1");
  config = Swapped(config, "/var/lib/flanbash/ssh", w + "/keys");
  config = Swapped(config, "/usr/lib/flanbash/ssh-door", w + "/ssh-door");
  WriteFile(w + "/sshd_config", config);
  // The accounts: the machine's, with the port's user as the package makes
  // it (locked, home the game, the door's shell).
  WriteFile(w + "/passwd", WithPortUser("/etc/passwd", "flanbash:x:" + user + ":" + group + ":Flanbash telnet port:" + game +
                                                           ":" + w + "/ssh-door"));
  WriteFile(w + "/shadow", WithPortUser("/etc/shadow", "flanbash:!:20000:0:99999:7:::"), 0640);
  WriteFile(w + "/group", ReadFile("/etc/group") + "flanbash-test:x:" + group + ":\n");
  // /run as the unit gives it: of the instance's own, the empty directory
  // of the host keys' as /run/sshd.
  const std::string script = "set -e; mount --make-rprivate /; mount -t tmpfs -o mode=0755 tmpfs /run; mkdir /run/sshd;"
                             "mount --bind -o ro " + w + "/keys/empty /run/sshd; mount -t tmpfs tmpfs /var/log;"
                             "for f in passwd shadow group pam.d; do mount --bind " + w + "/$f /etc/$f; done;"
                             "exec " + w + "/flanbash-sshd -D -e -f " + w + "/sshd_config";
  // unshare and the shell exec sshd in turn: the process started is sshd.
  sshd_ = std::make_unique<PtyProcess>("/usr/bin/unshare", std::vector<std::string>{"-m", "sh", "-c", script}, w);
  if (!sshd_->WaitFor("Server listening on 127.0.0.1 port " + std::to_string(port_), 10)) {
    error = "sshd did not start: " + sshd_->Output();
    return false;
  }
  return true;
}

}  // namespace flan::testing
