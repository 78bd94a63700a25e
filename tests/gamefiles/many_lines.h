// Many lines at once, with real processes on real files: a test runs the
// worker program (gamefiles_worker.cpp) several times over in a temporary
// game directory, then checks that nothing was lost, torn or half written.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix_files.h"
#include "support/temp_dir_fixture.h"

namespace flan::testing {

class ManyLines : public InTempDirectory {
 protected:
  // Starts the worker with `args`; its standard output goes to `out`.
  pid_t Start(std::vector<std::string> args, const std::string& out = "/dev/null") {
    args.insert(args.begin(), FLAN_WORKER);
    pid_t pid = fork();
    if (pid == 0) {
      FILE* f = std::freopen(out.c_str(), "w", stdout);
      if (f == nullptr) _exit(126);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    return pid;
  }
  // The worker's exit status, or -signal when it was killed.
  static int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  PosixFiles files;
};

}  // namespace flan::testing
