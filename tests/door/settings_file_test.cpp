// The settings file beside flan.cfg as the door reads it and flaninst
// rewrites it: each line the door does not take is named and skipped, and a
// rewrite of one key keeps every other line as written.
#include <gtest/gtest.h>

#include "door/setup/settings_file.h"

namespace flan::testing {
namespace {

// Feeds literal text to the parser, the one-key rewriter and the path builder, with no file on
// disk. The parser returns the settings together with a list of faults, so a bad line costs only
// itself. The rewriter's output goes back through the parser, which holds the two to the same idea
// of a key line.
TEST(SettingsFile, EachLineTheDoorDoesNotTakeIsNamedAndSkipped) {
  const SettingsRead read = ParseSettingsFile(
      "# comment\n\n  doorsys-handle = yes  \r\nno equals here\ndoorsys-handle = perhaps\nscores-dir = /x\n");
  EXPECT_TRUE(read.settings.DoorSysHandle);
  ASSERT_EQ(read.faults.size(), 3u);
  EXPECT_EQ(read.faults[0].line, 4);
  EXPECT_EQ(read.faults[0].problem, "no \"=\" between a key and its value");
  EXPECT_EQ(read.faults[1].line, 5);
  EXPECT_EQ(read.faults[1].problem, "doorsys-handle takes yes or no");
  EXPECT_EQ(read.faults[2].text, "scores-dir = /x");
  EXPECT_FALSE(ParseSettingsFile("").settings.DoorSysHandle);
}

TEST(SettingsFile, TheStandingsDirectoryIsADirectoryOrOff) {
  struct {
    const char* text;
    const char* dir;
    size_t faults;
  } cases[] = {
      {"", "", 0},
      {"standings-dir = bulletins\n", "bulletins", 0},
      {"standings-dir = /srv/www/my board\n", "/srv/www/my board", 0},
      {"standings-dir = /x\nstandings-dir = OFF\n", "", 0},
      {"standings-dir = /x\nstandings-dir =\n", "/x", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const SettingsRead read = ParseSettingsFile(c.text);
    // An empty value is a fault that keeps the earlier /x, while OFF clears the directory without
    // a fault.
    EXPECT_EQ(read.settings.StandingsDir, c.dir);
    EXPECT_EQ(read.faults.size(), c.faults);
  }
}

TEST(SettingsFile, ARewriteOfOneKeyKeepsTheOtherLines) {
  struct {
    const char* text;
    const char* want;
  } cases[] = {
      {"", "doorsys-handle = yes\n"},
      {"# mine\r\nother = 1\r\n", "# mine\nother = 1\ndoorsys-handle = yes\n"},
      {"DoorSys-Handle=no\nother = 1\ndoorsys-handle = no\n", "doorsys-handle = yes\nother = 1\n"},
      {"# doorsys-handle = no\n", "# doorsys-handle = no\ndoorsys-handle = yes\n"},
  };
  for (const auto& c : cases) {
    // The first line with the key, whatever its capitals, is replaced in place and a later
    // duplicate goes; a commented-out key does not count, and CRLF becomes LF.
    EXPECT_EQ(WithSetting(c.text, kDoorSysHandleKey, "yes"), c.want) << c.text;
    EXPECT_TRUE(ParseSettingsFile(WithSetting(c.text, kDoorSysHandleKey, "yes")).settings.DoorSysHandle);
  }
}

TEST(SettingsFile, LiesBesideTheConfigurationFile) {
  EXPECT_EQ(SettingsFilePath("flan.cfg"), "flanbash.conf");
  EXPECT_EQ(SettingsFilePath("/bbs/cfg/node2.cfg"), "/bbs/cfg/flanbash.conf");
  EXPECT_EQ(SettingsFilePath("/flan.cfg"), "/flanbash.conf");
}

}  // namespace
}  // namespace flan::testing
