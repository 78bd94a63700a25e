// The flan.err line: what the door writes is what flaninst --check reads
// back, and a line of anything else is no failure line.
#include "door/base/error_log.h"

#include <gtest/gtest.h>

namespace flan {
namespace {

TEST(ErrorLog, TheWrittenLineReadsBackAndOtherLinesDoNot) {
  // The day stands before the month here, while the written line puts the month first: 23, 12
  // becomes 12-23. The half second does not show in 18:02:11.
  const LocalTime when{18, 2, 11, 0.5, 23, 12, 2026};
  const std::string line = ErrorLogLine("Flanbash ", {53, 230}, when);
  EXPECT_EQ(line, "Flanbash  ERROR 53 at line 230 on 12-23-2026 at 18:02:11");
  struct {
    const char* name;
    std::string line;
    // An empty number marks a line that must not parse; its step is then never looked at.
    std::optional<int> number, step;
  } cases[] = {
      {"as written", line, 53, 230},
      {"with its line end", line + "\r\n", 53, 230},
      {"a negative number", ErrorLogLine("Flanbash ", {-5, 0}, when), -5, 0},
      {"another program's name", ErrorLogLine("Other", {62, 202}, when), 62, 202},
      {"no ERROR", "Flanbash  53 at line 230 on 12-23-2026 at 18:02:11", std::nullopt, std::nullopt},
      {"cut short", "Flanbash  ERROR 53 at line 230", std::nullopt, std::nullopt},
      {"empty", "", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<ErrorLogEntry> entry = ParseErrorLogLine(c.line);
    // A mismatch ends the whole test here, since the checks below dereference both optionals.
    ASSERT_EQ(entry.has_value(), c.number.has_value());
    if (!entry) continue;
    EXPECT_EQ(entry->error.number, *c.number);
    EXPECT_EQ(entry->error.step, *c.step);
    // Every line that parses was built from the same time, so date and time need no column in the
    // table.
    EXPECT_EQ(entry->date, "12-23-2026");
    EXPECT_EQ(entry->time, "18:02:11");
  }
}

}  // namespace
}  // namespace flan
