// The error log "flan.err": one line for each failure that reached the
// error trap, appended by the door and read back by flaninst --check. The
// line's writer and its reader sit side by side here, so that the check
// reads a line by the rule the door wrote it with.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "door/base/door_error.h"
#include "env/env.h"

namespace flan {

// In the game directory, beside players.txt.
inline constexpr char kErrorLogFile[] = "flan.err";

// The line of a failure, without the CR LF that ends it in the file: the
// program's name, "ERROR", the error number, "at line", the step (each
// number as the text of a number, then a blank), "on", the date as
// mm-dd-yyyy, "at", the time as hh:mm:ss.
// "Flanbash  ERROR 53 at line 205 on 06-15-2026 at 12:00:00".
std::string ErrorLogLine(std::string_view program_name, const DoorError& error, const LocalTime& when);

// Appends the failure's line (ErrorLogLine, at the clock's time now) to
// flan.err of `env`'s game directory. A full disk, a log nobody may write
// or one that is no plain file: the line goes where the system keeps a
// program's complaints instead (Env::LogToSystem). Never fails.
void AppendFailureLine(Env& env, std::string_view program_name, const DoorError& error);

// What a line of the log tells.
struct ErrorLogEntry {
  DoorError error;
  std::string date;  // mm-dd-yyyy
  std::string time;  // hh:mm:ss
};

// A line of the log (with or without its line end) as ErrorLogLine writes
// it, whatever the program's name; nullopt for any other line.
std::optional<ErrorLogEntry> ParseErrorLogLine(std::string_view line);

}  // namespace flan
