// The hero bulletin's file: its fixed records, replaced whole under its lock
// and flushed after it; on the real file system as the attack on it runs (a
// flan.cfg that another user wrote points the bulletin at a file of the
// node's user, through a link or into that user's own directory); and read
// while another process rewrites it.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <iostream>

#include "door/base/door_error.h"
#include "gamefiles/hero_bulletin.h"
#include "gamefiles/lock_files.h"
#include "gamefiles/many_lines.h"
#include "platform/posix_files.h"
#include "support/expect_error.h"
#include "support/fake_env.h"
#include "support/temp_dir_fixture.h"

namespace flan::testing {
namespace {

TEST(HeroBulletin, ReplacesTheFileWholeAndFailuresKeepTheOldOne) {
  FakeEnv env;
  HeroScreenLines lines;
  lines[0] = std::string(77, 'a');
  lines[1] = std::string(100, 'b');
  env.disk().Put("BULL/HERO.ANS", std::string(5000, 'x'));
  StoreHeroBulletin(env.disk(), "BULL/HERO.ANS", lines);
  std::string bytes = env.disk().Get("BULL/HERO.ANS");
  ASSERT_EQ(bytes.size(), 1680u);
  EXPECT_EQ(bytes.substr(0, 80), std::string(77, 'a') + "   ");
  EXPECT_EQ(bytes.substr(80, 80), std::string(80, 'b'));
  EXPECT_EQ(bytes.substr(160), std::string(1520, ' '));
  env.disk().fail_write["BULL/HERO.ANS"] = EROFS;
  EXPECT_TRUE(FailsWith(kPermissionDenied, 220, [&] {
    StoreHeroBulletin(env.disk(), "BULL/HERO.ANS", HeroScreenLines{});
  }));
  EXPECT_EQ(env.disk().Get("BULL/HERO.ANS"), bytes);
}

// The bulletin's lock is let go before the flush of the directory, which
// the write still waits for before it returns.
TEST(HeroBulletin, TheDirectoryIsFlushedAfterTheLockIsLetGo) {
  FakeFiles disk;
  StoreHeroBulletin(disk, "BULL/HERO.ANS", HeroScreenLines{});
  const std::string lock = kBulletinLockFile, file = "BULL/HERO.ANS";
  EXPECT_EQ(disk.events, (std::vector<std::string>{"lock " + lock, "unflushed " + file, "unlock " + lock, "flush " + file}));
}

class HeroBulletinOnDisk : public InTempDirectory {
 protected:
  PosixFiles files;
  HeroScreenLines lines;
};

TEST_F(HeroBulletinOnDisk, ALinkAtTheBulletinsNameLeavesWhatItNamesAlone) {
  files.Replace("victim", "the node user's own");
  ASSERT_EQ(::symlink("victim", "HEROS.ANS"), 0);
  EXPECT_THROW(StoreHeroBulletin(files, "HEROS.ANS", lines), BulletinRefused);
  EXPECT_EQ(files.Read("victim"), "the node user's own");
  struct stat st;
  ASSERT_EQ(::lstat("HEROS.ANS", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));

  // In its place a plain file is written, whole.
  ASSERT_EQ(::unlink("HEROS.ANS"), 0);
  StoreHeroBulletin(files, "HEROS.ANS", lines);
  EXPECT_EQ(files.Read("HEROS.ANS")->size(), kBulletinBytes);
}

TEST_F(HeroBulletinOnDisk, AnotherUsersDirectoryGetsNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: a directory of another user";
  ASSERT_EQ(::mkdir("home", 0700), 0);
  files.Replace("home/notes", "the node user's own");
  files.Replace("home/notes.tmpabcdefabcdef", "also theirs");
  ASSERT_EQ(::chown("home", 64711, 64711), 0);
  try {
    StoreHeroBulletin(files, "home/notes", lines);
    ADD_FAILURE() << "written into another user's directory";
  } catch (const BulletinRefused& refused) {
    EXPECT_EQ(refused.error.number, 70);
    EXPECT_EQ(refused.error.step, 257);
  }
  EXPECT_EQ(files.Read("home/notes"), "the node user's own");
  EXPECT_EQ(files.Read("home/notes.tmpabcdefabcdef"), "also theirs");

  // The same directory as the game directory's owner's is written.
  ASSERT_EQ(::chown("home", 0, 0), 0);
  StoreHeroBulletin(files, "home/notes", lines);
  EXPECT_EQ(files.Read("home/notes")->size(), kBulletinBytes);
}

TEST_F(ManyLines, BulletinIsNeverMissingOrShortDuringRewrites) {
  HeroScreenLines first;
  for (auto& line : first) line = std::string(80, 'A');
  StoreHeroBulletin(files, "HERO.BUL", first);
  pid_t writer = Start({"bulletin", "1000"});
  int reads = 0, changes = 0;
  char last = 'A';
  int status = 0;
  for (bool running = true; running;) {
    running = waitpid(writer, &status, WNOHANG) == 0;
    std::optional<std::string> bytes = files.Read("HERO.BUL");
    ASSERT_TRUE(bytes) << "missing after " << reads << " reads";
    ASSERT_EQ(bytes->size(), kBulletinBytes);
    ASSERT_EQ(bytes->find_first_not_of((*bytes)[0]), std::string::npos) << "a mix of two screens";
    changes += (*bytes)[0] != last;
    last = (*bytes)[0];
    ++reads;
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_GT(changes, 1);
  std::cout << "[ figures  ] " << reads << " reads saw " << changes << " rewrites\n";
}

}  // namespace
}  // namespace flan::testing
