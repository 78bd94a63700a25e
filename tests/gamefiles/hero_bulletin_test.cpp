// The hero bulletin on the real file system, as the attack on it runs: a
// flan.cfg that another user wrote points the bulletin at a file of the
// node's user, through a link or into that user's own directory.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "gamefiles/hero_bulletin.h"
#include "platform/posix_files.h"
#include "support/temp_dir_fixture.h"

namespace flan::testing {
namespace {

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

}  // namespace
}  // namespace flan::testing
