// Stands in for the door's writer in posix_aside_test: writes what it was
// given (its descriptors, which of the termination signals it has blocked,
// whether it leads a session of its own, its pid) into the FIFO DIR/ready,
// then waits for the word on descriptor 3 and writes "ran" or "dropped"
// into the FIFO DIR/end.
//
//   aside_probe DIR
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  std::string facts;
  DIR* fds = opendir("/proc/self/fd");
  if (fds == nullptr) return 2;
  while (const dirent* entry = readdir(fds)) {
    if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == dirfd(fds)) continue;
    char target[256] = {};
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    if (readlink(link.c_str(), target, sizeof target - 1) < 0) return 2;
    facts += std::string("fd ") + entry->d_name + " " + target + "\n";
  }
  closedir(fds);
  sigset_t mask;
  sigprocmask(SIG_BLOCK, nullptr, &mask);
  for (const auto& [number, name] : {std::pair{SIGHUP, "SIGHUP"}, {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"},
                                     {SIGQUIT, "SIGQUIT"}})
    if (sigismember(&mask, number) == 1) facts += std::string("blocked ") + name + "\n";
  if (getsid(0) == getpid()) facts += "session leader\n";
  facts += "pid " + std::to_string(getpid()) + "\n";
  std::ofstream(dir + "/ready") << facts;
  char word = 0;
  const ssize_t n = read(3, &word, 1);
  std::ofstream(dir + "/end") << (n == 1 ? "ran" : "dropped");
  return 0;
}
