#include "platform/posix_aside.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix_env.h"

extern char** environ;

namespace flan {

namespace {

// The call's end of the socket pair and the process that waits on the other.
class PosixAside : public AsideWork {
 public:
  PosixAside(pid_t pid, int go_fd) : pid_(pid), go_fd_(go_fd) {}
  ~PosixAside() override {
    // Work never handed over: the closed end tells the process to end.
    if (go_fd_ >= 0) close(go_fd_);
    waitpid(pid_, nullptr, WNOHANG);
  }
  PosixAside(const PosixAside&) = delete;
  PosixAside& operator=(const PosixAside&) = delete;

  void Start() override {
    if (go_fd_ < 0) return;
    ssize_t n;
    do {
      // A process that is gone already is no signal to the call.
      n = send(go_fd_, "\n", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    close(go_fd_);
    go_fd_ = -1;
  }

 private:
  pid_t pid_;
  int go_fd_;
};

// posix_spawn's settings, let go of however the spawn goes.
struct SpawnSettings {
  SpawnSettings() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSettings() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

// A copy of `fd` above the descriptors the process's are made into, so
// that making one never closes another still to be copied.
int OutOfTheWay(int fd) { return fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 10); }

}  // namespace

std::unique_ptr<AsideWork> SpawnAside(const AsideProgram& program, const std::vector<std::string>& words,
                                      int log_fd) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return nullptr;
  const int theirs = OutOfTheWay(pair[1]);
  close(pair[1]);
  const int log = OutOfTheWay(log_fd);
  SpawnSettings s;
  bool set = theirs >= 0 && (log_fd < 0 || log >= 0);
  if (log >= 0) {
    set = set && posix_spawn_file_actions_adddup2(&s.actions, log, 2) == 0;
  } else {
    set = set && posix_spawn_file_actions_addopen(&s.actions, 2, "/dev/null", O_WRONLY, 0) == 0;
  }
  set = set && posix_spawn_file_actions_adddup2(&s.actions, theirs, kAsideGoDescriptor) == 0 &&
        posix_spawn_file_actions_addopen(&s.actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
        posix_spawn_file_actions_addopen(&s.actions, 1, "/dev/null", O_WRONLY, 0) == 0 &&
        posix_spawn_file_actions_addclosefrom_np(&s.actions, kAsideGoDescriptor + 1) == 0;
  sigset_t blocked, defaults;
  sigemptyset(&blocked);
  for (int number : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) sigaddset(&blocked, number);
  // The door ignores SIGPIPE while it watches its signals; the process's
  // own env does so again, and nothing else it inherits is ignored.
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  set = set &&
        posix_spawnattr_setflags(&s.attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) ==
            0 &&
        posix_spawnattr_setsigmask(&s.attributes, &blocked) == 0 &&
        posix_spawnattr_setsigdefault(&s.attributes, &defaults) == 0;
  std::vector<std::string> all = program.leading;
  all.insert(all.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (std::string& word : all) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const bool started = set && posix_spawn(&pid, program.path.c_str(), &s.actions, &s.attributes, argv.data(), environ) == 0;
  if (theirs >= 0) close(theirs);
  if (log >= 0) close(log);
  if (!started) {
    close(pair[0]);
    return nullptr;
  }
  return std::make_unique<PosixAside>(pid, pair[0]);
}

int RunAside(const std::function<int(Env&)>& work) {
  char word = 0;
  ssize_t n;
  do {
    n = read(kAsideGoDescriptor, &word, 1);
  } while (n < 0 && errno == EINTR);
  close(kAsideGoDescriptor);
  if (n != 1) return 0;
  PosixEnv env;
  return work(env);
}

}  // namespace flan
