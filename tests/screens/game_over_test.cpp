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

// flan.cfg may have been written by another user, who points the bulletin
// at a file of the node's user: a call writes it only into the game
// directory or a directory of root's or of the game directory's owner, and
// never through a link. Refused, the file stays, flan.err and the system's
// log get one line each, and the call goes back to the BBS as usual.
TEST(GameOver, TheBulletinGoesOnlyWhereNoOtherUserCouldHavePointedIt) {
  HeroScreenLines lines;
  struct {
    const char* name;
    unsigned owner;
    bool game_directory, link, written;
    std::string want_log, want_reason;
  } cases[] = {
      {"the game directory", 1001, true, false, true, "", ""},
      {"a directory of root's", 0, false, false, true, "", ""},
      {"a directory of the game directory's owner", 1000, false, false, true, "", ""},
      {"another user's directory", 1001, false, false, false,
       "Flanbash  ERROR 70 at line 257 on 06-15-2026 at 12:00:00\r\n", "belongs to user 1001, neither root nor"},
      {"a link in a directory of root's", 0, false, true, false,
       "Flanbash  ERROR 54 at line 257 on 06-15-2026 at 12:00:00\r\n", "is a symbolic link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEnv env;
    env.disk().Put("/home/ann/notes", "Ann's own");
    if (c.link) env.disk().symlinks.insert("/home/ann/notes");
    env.disk().places["/home/ann"] = PlaceFacts{c.owner, 1000, c.game_directory, FileKind::kMissing};
    DoorConfig config;
    config.BulletinDir = "/home/ann";
    config.BulletinFile = "notes";
    Door door(env, config);
    EXPECT_EQ(EndOf([&] { WriteHeroBulletin(door, lines); }), ExitReason::kReturned);
    EXPECT_EQ(env.disk().Get("/home/ann/notes"), c.written ? BulletinBytes(lines) : "Ann's own");
    EXPECT_EQ(env.disk().temporaries_removed.count("/home/ann/notes"), c.written ? 1u : 0u);
    EXPECT_EQ(Readable(env.disk().Get("flan.err")), Readable(c.written ? "<missing>" : c.want_log));
    ASSERT_EQ(env.system_log.size(), c.written ? 0u : 1u);
    if (!c.written) {
      EXPECT_NE(env.system_log[0].find("flanbash: the hero bulletin /home/ann/notes was not written: "), std::string::npos)
          << env.system_log[0];
      EXPECT_NE(env.system_log[0].find(c.want_reason), std::string::npos) << env.system_log[0];
    }
    EXPECT_NE(env.keyboard().output.find("Leaving Flanbash and Returning to"), std::string::npos);
  }
}

}  // namespace
}  // namespace flan::testing
