// The hall of fame file (the hero screen is in tests/screens, the hero
// bulletin's file in hero_bulletin_test.cpp).
#include <gtest/gtest.h>

#include "door/base/door_error.h"
#include "gamefiles/hall_of_fame.h"
#include "support/fake_env.h"
#include "support/fame_text.h"
#include "support/expect_error.h"

namespace flan::testing {
namespace {

// Parses ten pairs of name and date from comma-separated text and checks how short fields are
// filled, then how a missing or cut file fails. Names are filled with blanks to 24 characters, so
// the 8 of Jane Doe gain 16, while one of 30 is kept uncut. An empty date becomes 8 blanks, but a
// date of one character stays as it is.
TEST(HallOfFame, ReadsTenEntriesAndPadsThem) {
  struct {
    const char* name;
    std::string first_line;
    std::string want_name, want_date;
  } cases[] = {
      {"plain", "Jane Doe,12-24-93\r\n", "Jane Doe" + std::string(16, ' '), "12-24-93"},
      {"quoted with comma", "\"Doe, Jane\",01-02-94\r\n", "Doe, Jane" + std::string(15, ' '), "01-02-94"},
      {"both empty", "\"\",\"\"\r\n", std::string(24, ' '), std::string(8, ' ')},
      {"23 characters", std::string(23, 'n') + ",x\r\n", std::string(23, 'n') + " ", "x"},
      {"30 characters", std::string(30, 'n') + ",x\r\n", std::string(30, 'n'), "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HallOfFame fame = ParseHallOfFame(TenLines(c.first_line) + "ignored,after,the,twentieth\r\n");
    EXPECT_EQ(fame[1].FameName, c.want_name);
    EXPECT_EQ(fame[1].FameDate, c.want_date);
    EXPECT_EQ(fame[10].FameName, "Player 10" + std::string(15, ' '));
    EXPECT_EQ(fame[10].FameDate, "00-01-93");
  }
}

TEST(HallOfFame, MissingOrShortFileFails) {
  FakeEnv env;
  struct {
    const char* name;
    std::optional<std::string> text;
    int number, step;
  } cases[] = {
      {"missing", std::nullopt, kFileNotFound, 230},
      {"nineteen items", std::string(9, 'x') + TenLines("a,b\r\n").substr(0, TenLines("a,b\r\n").rfind(',')),
       kReadPastEnd, 231},
      {"empty", "", kReadPastEnd, 231},
  };
  // Cutting the text at its last comma takes away the twentieth item. The nine x's only lengthen
  // the first name and add no item.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.disk().files.clear();
    if (c.text) env.disk().Put("hiscores.txt", *c.text);
    EXPECT_TRUE(FailsWith(c.number, c.step, [&] { ReadHallOfFame(env.disk()); }));
  }
  env.disk().files.clear();
  // The file is found under its name in capitals too.
  env.disk().Put("HISCORES.TXT", TenLines("a,b\r\n"));
  EXPECT_EQ(ReadHallOfFame(env.disk())[1].FameDate, "b");
}

}  // namespace
}  // namespace flan::testing
