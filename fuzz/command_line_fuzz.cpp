// The command line: any arguments (the bytes split at NUL) are read without
// failing; -D takes the next argument whole, the options stand in front,
// the tail is the rest as written, joined by blanks, and --help stands
// alone. The kind of drop file a path names is told for any bytes.
#include <string>
#include <vector>

#include "door/setup/drop_file.h"
#include "fuzz_target.h"

namespace {
// The arguments from `k` on as the tail joins them.
std::string JoinedFrom(const std::vector<std::string>& args, size_t k) {
  std::string tail;
  for (size_t i = k; i < args.size(); ++i) tail += (tail.empty() ? "" : " ") + args[i];
  return tail;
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
  if (c.Help) {
    FLAN_FUZZ_CHECK(!args.empty() && args[0] == "--help" && !c.DropFile && c.Tail.empty());
    return 0;
  }
  if (c.Invalid) return 0;
  // The tail is what follows the options, as written.
  bool found = false;
  size_t options_end = 0;
  for (size_t k = 0; k <= args.size() && !found; ++k) {
    if (JoinedFrom(args, k) == c.Tail) {
      found = true;
      options_end = k;
    }
  }
  FLAN_FUZZ_CHECK(found);
  if (c.DropFile) {
    FLAN_FUZZ_CHECK(!c.DropFile->empty());
    bool named = false;
    for (size_t i = 0; i + 1 < args.size() && i + 1 < options_end + 1; ++i)
      named = named || ((args[i] == "-D" || args[i] == "-d") && args[i + 1] == *c.DropFile);
    FLAN_FUZZ_CHECK(named);
  }
  return 0;
}
