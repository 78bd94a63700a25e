// Game over for a completed call: the bulletin switch, and the bulletin's
// write at the configured path before the return to the BBS.
#include <gtest/gtest.h>

#include "door/session/door.h"
#include "door/base/door_error.h"
#include "gamefiles/hero_bulletin.h"
#include "gamefiles/lock_files.h"
#include "screens/game_over.h"
#include "screens/standings_store.h"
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

// The score bulletins at a completed call's end: the four files in the
// standings directory of flanbash.conf, or one line in flan.err and one in
// the system's log when they cannot be written; the call ends as completed
// and the hero bulletin is written all the same. The same whether the call
// hands the write over to its writer or, with none readied, writes them
// itself; the hand-over comes after the hero bulletin, whose lock a writer
// already at work would make the call wait for.
TEST(GameOver, TheScoreBulletinsGoIntoTheStandingsDirectoryOrLeaveOneLine) {
  const char* names[] = {"standings.ans", "standings.txt", "standings.html", "standings.json"};
  struct {
    const char* name;
    std::string dir;
    std::string fail_file;  // written to fail with `fail_errno`
    int fail_errno;
    std::optional<PlaceFacts> place;
    bool link;
    std::string want_log;  // flan.err; empty: written
  } cases[] = {
      {"off", "", "", 0, std::nullopt, false, ""},
      {"written", "bulletins", "", 0, std::nullopt, false, ""},
      {"a directory of the game directory's owner", "/srv/www", "", 0, PlaceFacts{1000, 1000, false, {}}, false, ""},
      {"missing", "bulletins", "bulletins/standings.ans", ENOENT, std::nullopt, false, " ERROR 76 at line 221 "},
      {"read-only", "bulletins", "bulletins/standings.ans", EROFS, std::nullopt, false, " ERROR 70 at line 221 "},
      {"full", "bulletins", "bulletins/standings.html", ENOSPC, std::nullopt, false, " ERROR 61 at line 221 "},
      {"another user's directory", "/home/ann", "", 0, PlaceFacts{1001, 1000, false, {}}, false,
       " ERROR 70 at line 258 "},
      {"a link", "bulletins", "", 0, std::nullopt, true, " ERROR 54 at line 258 "},
  };
  for (const bool apart : {false, true})
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (apart ? ", handed over" : ", written by the call"));
    FakeEnv env;
    bool hero_first = false;
    if (apart) {
      env.aside_runner = [&](Env& writer, const std::vector<std::string>& words) {
        hero_first = env.disk().files.count("C:/BULL/HEROS.ANS") == 1;
        return RunAsideWork(writer, words);
      };
    }
    env.disk().Put("players.txt", Roster({Row("Ann <b>", "120,3,0,0,0,0")}));
    env.disk().Put("hiscores.txt", EmptyHallOfFame());
    if (!c.fail_file.empty()) env.disk().fail_write[c.fail_file] = c.fail_errno;
    if (c.place) env.disk().places[c.dir] = *c.place;
    if (c.link) {
      env.disk().Put(c.dir + "/standings.txt", "Ann's own");
      env.disk().symlinks.insert(c.dir + "/standings.txt");
    }
    DoorConfig config;
    config.BulletinOption = "Y";
    config.BulletinDir = "C:\\BULL";
    config.BulletinFile = "HEROS.ANS";
    MoreSettings settings;
    settings.StandingsDir = c.dir;
    Door door(env, config, settings);
    const std::unique_ptr<AsideWork> writer = PrepareStandings(door);
    EXPECT_EQ(writer != nullptr, apart && !c.dir.empty());
    EXPECT_EQ(EndOf([&] { GameOver(door, RosterOf({{1, 120}}), writer.get()); }), ExitReason::kReturned);
    EXPECT_EQ(env.aside_started.size(), writer ? 1u : 0u);
    EXPECT_EQ(hero_first, writer != nullptr);
    EXPECT_EQ(env.disk().Get("C:/BULL/HEROS.ANS").size(), 1680u);
    const std::string err = env.disk().Get("flan.err");
    if (c.want_log.empty()) {
      EXPECT_EQ(err, "<missing>");
      EXPECT_TRUE(env.system_log.empty());
      if (c.dir.empty()) continue;
      const StandingsBulletin now = StandingsNow(env.disk(), env.clock().Now());
      const std::string wants[] = {StandingsAnsi(now), StandingsText(now), StandingsHtml(now), StandingsJson(now)};
      for (int k = 0; k < 4; ++k) EXPECT_EQ(env.disk().Get(c.dir + "/" + names[k]), wants[k]) << names[k];
      EXPECT_NE(wants[3].find("Ann <b>"), std::string::npos);
      continue;
    }
    // One line each, whatever number of files it stopped at.
    EXPECT_NE(err.find(c.want_log), std::string::npos) << err;
    EXPECT_EQ(err.find("\r\n"), err.size() - 2) << err;
    ASSERT_EQ(env.system_log.size(), 1u);
    EXPECT_EQ(env.system_log[0].find("flanbash: the score bulletins in " + c.dir + " were not written: "), 0u)
        << env.system_log[0];
    if (c.link) {
      EXPECT_EQ(env.disk().Get(c.dir + "/standings.txt"), "Ann's own");
    }
  }
}

// The call's end only hands the write over: the call is back at the BBS
// before a byte of the bulletins is written. The writer reads the roster
// under the bulletin lock, so that of two calls ending at once, whichever
// writer runs last writes the standings of both saves, whole.
TEST(GameOver, TheCallHandsTheWriteOverAndTheLastWriterWritesTheLatestStandings) {
  FakeEnv env;
  env.aside_runner = RunAsideWork;
  env.hold_aside = true;
  env.disk().Put("players.txt", Roster({Row("Ann", "120,3,0,0,0,0")}));
  env.disk().Put("hiscores.txt", EmptyHallOfFame());
  MoreSettings settings;
  settings.StandingsDir = "bulletins";
  std::vector<std::unique_ptr<AsideWork>> writers;
  for (int call = 0; call < 2; ++call) {
    Door door(env, DoorConfig{}, settings);
    writers.push_back(PrepareStandings(door));
    EXPECT_EQ(EndOf([&] { GameOver(door, RosterOf({{1, 120}}), writers.back().get()); }), ExitReason::kReturned);
  }
  const std::vector<std::string> words = {"standings", "bulletins", "Flanbash "};
  EXPECT_EQ(env.aside_started, std::vector<std::vector<std::string>>(2, words));
  for (const auto& [path, bytes] : env.disk().files) EXPECT_NE(path.rfind("bulletins/", 0), 0u) << path;
  // The second call's save comes just before the first call's writer
  // takes the lock; the second call's writer ran before it.
  EXPECT_EQ(env.aside_runner(env, words), 0);
  env.disk().before_lock[kBulletinLockFile] = [&] {
    env.disk().Put("players.txt", Roster({Row("Ann", "120,3,0,0,0,0"), Row("Bo", "140,3,0,0,0,0")}));
  };
  EXPECT_EQ(env.aside_runner(env, words), 0);
  const StandingsBulletin now = StandingsNow(env.disk(), env.clock().Now());
  ASSERT_EQ(now.standings.players.size(), 2u);
  EXPECT_EQ(env.disk().Get("bulletins/standings.json"), StandingsJson(now));
  EXPECT_EQ(env.disk().Get("bulletins/standings.txt"), StandingsText(now));
  EXPECT_EQ(env.disk().Get("flan.err"), "<missing>");
}

// A hall of fame that cannot be read fails the call at its end, after the
// save, as it did before the bulletins were handed over; the standings are
// handed over all the same.
TEST(GameOver, AHallOfFameThatCannotBeReadStillHandsTheStandingsOver) {
  FakeEnv env;
  env.aside_runner = RunAsideWork;
  env.hold_aside = true;
  env.disk().Put("players.txt", Roster({Row("Ann", "120,3,0,0,0,0")}));
  env.disk().fail_read["hiscores.txt"] = EIO;
  DoorConfig config;
  config.BulletinOption = "Y";
  MoreSettings settings;
  settings.StandingsDir = "bulletins";
  Door door(env, config, settings);
  const std::unique_ptr<AsideWork> writer = PrepareStandings(door);
  EXPECT_THROW(GameOver(door, RosterOf({{1, 120}}), writer.get()), DoorError);
  EXPECT_EQ(env.aside_started.size(), 1u);
}

}  // namespace
}  // namespace flan::testing
