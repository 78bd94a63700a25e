// flaninst: sets up and looks after a Flanbash game directory (see
// tools/flaninst.h and `flaninst --help`).
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/posix_env.h"
#include "platform/posix_files.h"
#include "tools/flaninst.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  flan::PosixFiles files;
  flan::PosixClock clock;
  // A directory as the door will look for it: "\" separates like "/", and
  // names match without regard to case.
  auto is_directory = [&](const std::string& dir) {
    std::string path = dir;
    for (char& c : path)
      if (c == '\\') c = '/';
    std::error_code error;
    return std::filesystem::is_directory(files.Resolve(path), error);
  };
  return flan::tools::RunFlaninst(args, {std::cin, std::cout, std::cerr}, files, clock, is_directory);
}
