// The command line: any arguments (the bytes split at NUL) are read without
// failing; -D takes the next argument whole, the options may stand
// anywhere, and the tail is every other argument as written, in its order,
// joined by blanks. The kind of drop file a path names is told for any
// bytes.
#include <string>
#include <vector>

#include "door/setup/drop_file.h"
#include "fuzz_target.h"

namespace {
bool IsOption(const std::string& arg) {
  return arg == "--help" || arg == "-D" || arg == "-d" || arg.rfind("--charset=", 0) == 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args;
  if (size > 0) args.emplace_back();
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back() += static_cast<char>(data[i]);
    }
  }
  const flan::CommandLine c = flan::ParseCommandLine(args);
  for (const std::string& a : args) flan::DropFileKindOf(a);
  if (c.Invalid) return 0;
  // Every argument is an option, the file of a -D, or a word of the tail.
  std::string tail;
  bool help = false;
  int drop_files = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-D" || args[i] == "-d") {
      FLAN_FUZZ_CHECK(i + 1 < args.size() && c.DropFile && args[i + 1] == *c.DropFile);
      ++drop_files;
      ++i;
    } else if (IsOption(args[i])) {
      help = help || args[i] == "--help";
    } else {
      tail += (tail.empty() ? "" : " ") + args[i];
    }
  }
  FLAN_FUZZ_CHECK(c.Help == help);
  FLAN_FUZZ_CHECK(drop_files <= 1 && c.DropFile.has_value() == (drop_files == 1));
  FLAN_FUZZ_CHECK(c.Tail == tail);
  return 0;
}
