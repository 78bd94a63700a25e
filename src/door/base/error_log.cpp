/*
 * Writes a failure as one dated line of text and reads such a line back; the reader's sscanf
 * pattern repeats the words the writer joins, so the two have to change together.
 */
#include "door/base/error_log.h"

#include <cstdio>

#include "door/base/text.h"

namespace flan {

std::string ErrorLogLine(std::string_view program_name, const DoorError& error, const LocalTime& when) {
  char moment[64];
  std::snprintf(moment, sizeof moment, "on %02d-%02d-%04d at %02d:%02d:%02d", when.month, when.day, when.year,
                when.hour, when.minute, when.second);
  return std::string(program_name) + " ERROR" + NumberText(error.number) + " at line" + NumberText(error.step) + " " +
         moment;
}

void AppendFailureLine(Env& env, std::string_view program_name, const DoorError& error) {
  // Built before the try, so that the handler still has the whole line to hand on when the append
  // throws.
  const std::string record = ErrorLogLine(program_name, error, env.clock().Now());
  try {
    env.files().Append(kErrorLogFile, record + "\r\n");
  } catch (...) {
    // The failure is kept where the system keeps a program's complaints,
    // and whatever comes next still runs.
    env.LogToSystem(record);
  }
}

std::optional<ErrorLogEntry> ParseErrorLogLine(std::string_view line) {
  const size_t at = line.find("ERROR");
  if (at == std::string_view::npos) return std::nullopt;
  const std::string rest(line.substr(at));
  int number = 0, step = 0;
  char date[16] = "", time[16] = "";
  // sscanf needs the NUL that a string_view may lack, hence the copy in rest. %15s leaves the
  // sixteenth byte for the NUL and stops at a blank, CR or LF, so a line end never gets into time.
  // A line cut off after its date fills three items, not four, and gives nullopt.
  if (std::sscanf(rest.c_str(), "ERROR %d at line %d on %15s at %15s", &number, &step, date, time) != 4)
    return std::nullopt;
  return ErrorLogEntry{{number, step}, date, time};
}

}  // namespace flan
