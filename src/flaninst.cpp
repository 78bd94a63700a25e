// flaninst: sets up and looks after a Flanbash game directory (see
// tools/flaninst.h and `flaninst --help`).
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "door/base/text.h"
#include "codecs/cp437.h"
#include "platform/journal_lines.h"
#include "platform/posix_env.h"
#include "platform/posix_file_view.h"
#include "platform/posix_files.h"
#include "tools/flaninst.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  flan::PosixFiles files;
  flan::PosixFileView view;
  flan::PosixClock clock;
  // A directory as the door will look for it: "\" separates like "/", and
  // names match without regard to case.
  auto is_directory = [&](const std::string& dir) {
    std::error_code error;
    return std::filesystem::is_directory(files.Resolve(flan::ForwardSlashes(dir)), error);
  };
  // Names and settings are code page 437, as the door shows them: the
  // sysop's terminal gets them as the door's console would, so that a
  // control byte in a roster name is shown, never obeyed.
  const bool utf8 = flan::EnvironmentIsUtf8();
  // Under a service manager that hands them to the journal, each line
  // carries its priority: what goes to standard error is a failure; of
  // standard output, a finding of --check to mend ("FIX") is a warning,
  // the rest notes.
  flan::JournalLines out_journal(*std::cout.rdbuf(), [](const std::string& line) { return line.starts_with("FIX") ? 4 : 6; });
  flan::JournalLines err_journal(*std::cerr.rdbuf(), [](const std::string&) { return 3; });
  std::streambuf* out_target = flan::IsJournalStream(1) ? &out_journal : std::cout.rdbuf();
  std::streambuf* err_target = flan::IsJournalStream(2) ? &err_journal : std::cerr.rdbuf();
  flan::Cp437TextBuf out_text(*out_target, utf8), err_text(*err_target, utf8);
  std::ostream out(&out_text), err(&err_text);
  const int status = flan::tools::RunFlaninst(args, {std::cin, out, err}, files, view, clock, is_directory);
  out.flush();
  err.flush();
  return status;
}
