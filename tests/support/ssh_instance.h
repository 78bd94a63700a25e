// The game's SSH port as the package ships it, for the end-to-end tests and
// the benchmark: OpenSSH's own sshd started from the package's
// configuration, PAM service and login shell (copies with only their paths
// put in a scratch directory, and a free port). sshd runs as root in a
// mount namespace of its own, where the port's user (locked, its home the
// game directory, the door's login shell) comes from scratch copies of
// /etc/passwd and /etc/shadow, /etc/pam.d holds only the instance's own
// service, /run is the instance's own as its unit gives it and /var/log
// is empty: nothing of the machine's accounts, PAM or login records
// changes.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "support/pty_process.h"

namespace flan::testing {

// The port's user and the nodes' group in the namespace: ids no account
// holds here.
inline constexpr unsigned kSshPortUser = 64711;
inline constexpr unsigned kSshNodesGroup = 64710;

class SshInstance {
 public:
  // Why the instance cannot run here (not root, a tool missing, no mount
  // namespace of its own); empty when it can.
  static std::string WhyNot();

  // Readies `scratch` (root's, made 0755, for the port's user to run what
  // is in it) with copies of `door` and the port's drop file, the host
  // keys, and the game directory `game` given to the port's user; the login
  // shell writes the session's environment to `scratch`/session/env before
  // the door starts. Then starts sshd: false, with `error` saying why, when
  // it does not listen.
  bool Start(const std::string& scratch, const std::string& door, const std::string& game, std::string& error);

  int port() const { return port_; }
  // sshd's own process, the parent of every call's processes.
  pid_t pid() const { return sshd_ ? sshd_->pid() : -1; }

 private:
  int port_ = 0;
  std::unique_ptr<PtyProcess> sshd_;
};

}  // namespace flan::testing
