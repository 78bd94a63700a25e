// Game over for a completed call: the bulletin switch, and the bulletin's
// write at the configured path before the return to the BBS.
#include <gtest/gtest.h>

#include "door/session/door.h"
#include "door/base/door_error.h"
#include "gamefiles/hero_bulletin.h"
#include "screens/game_over.h"
#include "support/door_fixture.h"
#include "support/fake_env.h"
#include "support/roster_text.h"

namespace flan::testing {
namespace {

TEST(GameOver, WritesTheBulletinUnlessSwitchedOff) {
  FakeEnv env;
  struct {
    std::string option;
    bool written;
  } cases[] = {{"Y", true}, {"N", false}, {"n", false}};
  std::string fame;
  for (int k = 1; k <= 10; ++k) fame += "Master,01-01-25\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    env.disk().files.clear();
    env.disk().Put("hiscores.txt", fame);
    DoorConfig config;
    config.BulletinOption = c.option;
    config.BulletinDir = "C:\\BULL";
    config.BulletinFile = "HERO.ANS";
    Door door(env, config);
    EXPECT_EQ(EndOf([&] { GameOver(door, RosterOf({{2, 95}})); }), ExitReason::kReturned);
    const std::string bulletin = env.disk().Get("C:/BULL/HERO.ANS");
    if (!c.written) {
      EXPECT_EQ(bulletin, "<missing>");
      continue;
    }
    ASSERT_EQ(bulletin.size(), 1680u);
    EXPECT_EQ(bulletin.substr(12 * 80 + 64, 16), "Player 2        ");
    EXPECT_EQ(bulletin.substr(16 * 80 + 67, 4), " 95 ");
    EXPECT_EQ(bulletin.substr(20 * 80 + 66, 10), "06-15-2026");
  }
}

TEST(GameOver, HeroBulletinIsWrittenAtTheConfiguredPathThenTheCallReturns) {
  HeroScreenLines lines;
  lines[20] = "last";
  struct {
    const char* name;
    int write_errno;  // 0: the write succeeds
    std::string want_file, want_log;
  } cases[] = {
      {"written", 0, BulletinBytes(lines), "<missing>"},
      // The call is complete: a read-only bulletin directory is logged and
      // the caller still goes back to the BBS the normal way.
      {"read-only", EROFS, "old", "Flanbash  ERROR 70 at line 220 on 06-15-2026 at 12:00:00\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEnv env;
    env.disk().Put("BBS/bull/hero.ans", "old");
    if (c.write_errno != 0) env.disk().fail_write["BBS/bull/hero.ans"] = c.write_errno;
    DoorConfig config;
    config.BulletinDir = "BBS\\BULL";
    config.BulletinFile = "HERO.ANS";
    Door door(env, config);
    EXPECT_EQ(EndOf([&] { WriteHeroBulletin(door, lines); }), ExitReason::kReturned);
    // The existing file is found whatever the case of the configured names.
    EXPECT_EQ(env.disk().Get("BBS/bull/hero.ans"), c.want_file);
    EXPECT_EQ(Readable(env.disk().Get("flan.err")), Readable(c.want_log));
    EXPECT_NE(env.keyboard().output.find("Leaving Flanbash and Returning to"), std::string::npos);
  }
}

}  // namespace
}  // namespace flan::testing
