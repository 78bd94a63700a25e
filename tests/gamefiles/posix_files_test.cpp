// The real files in a temporary directory: missing files, atomic replace,
// appends, locks that exclude another process, and case-insensitive paths.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/posix_files.h"

namespace flan::testing {
namespace {

namespace fs = std::filesystem;

// Runs each test in a fresh directory of its own.
class PosixFilesTest : public ::testing::Test {
 protected:
  PosixFilesTest() {
    char tmpl[] = "/tmp/flan-files-XXXXXX";
    dir_ = mkdtemp(tmpl);
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  ~PosixFilesTest() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  PosixFiles files;
  fs::path dir_, old_;
};

TEST_F(PosixFilesTest, ReadAppendReplaceRemove) {
  EXPECT_EQ(files.Read("none.txt"), std::nullopt);
  files.Append("a.txt", "one\r\n");
  files.Append("a.txt", "two\r\n");
  EXPECT_EQ(files.Read("a.txt"), "one\r\ntwo\r\n");
  files.Replace("a.txt", std::string("x\0y", 3));
  EXPECT_EQ(files.Read("a.txt"), std::string("x\0y", 3));
  files.Replace("new.txt", "");
  EXPECT_EQ(files.Read("new.txt"), "");
  files.Remove("a.txt");
  files.Remove("a.txt");
  EXPECT_EQ(files.Read("a.txt"), std::nullopt);
  // No temporary file is left behind.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(".")) entries += e.path().filename() != "new.txt";
  EXPECT_EQ(entries, 0);
}

TEST_F(PosixFilesTest, FailuresCarryTheSystemsErrno) {
  struct {
    const char* name;
    std::function<void()> action;
    int errno_value;
  } cases[] = {
      {"replace into missing directory", [&] { files.Replace("nodir/x", "a"); }, ENOENT},
      {"append into missing directory", [&] { files.Append("nodir/x", "a"); }, ENOENT},
      {"read a directory", [&] { fs::create_directory("d"); files.Read("d"); }, EISDIR},
      {"lock in missing directory", [&] { files.Lock("nodir/l"); }, ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.action();
      ADD_FAILURE();
    } catch (const FileError& e) {
      EXPECT_EQ(e.errno_value, c.errno_value);
    }
  }
}

// A file-size limit makes the kernel write only part of the bytes: an
// append must report that, and a replace must keep the old file.
TEST_F(PosixFilesTest, ShortWritesAreFailuresAndReplaceKeepsTheOldFile) {
  files.Replace("roster", std::string(50, 'o'));
  pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    int result = 0;
    try {
      files.Append("hist", std::string(60, 'a'));
      files.Append("hist", std::string(60, 'b'));
      result |= 1;  // the second append was cut at byte 100 without a failure
    } catch (const FileError&) {
    }
    try {
      files.Replace("roster", std::string(150, 'n'));
      result |= 2;
    } catch (const FileError&) {
    }
    _exit(result);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "short append taken as success";
  EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "replace beyond the limit succeeded";
  EXPECT_EQ(files.Read("roster"), std::string(50, 'o'));
  EXPECT_EQ(files.Read("hist"), std::string(60, 'a')) << "the cut entry stayed in the file";
  int entries = 0;
  for (const auto& e : fs::directory_iterator(".")) entries += e.path().filename().string().find("tmp") != std::string::npos;
  EXPECT_EQ(entries, 0) << "a temporary file was left behind";
}

TEST_F(PosixFilesTest, LockExcludesAnotherProcessUntilReleased) {
  auto lock = files.Lock("game.lck");
  // Another descriptor of the same file, opened and closed in this process,
  // must not drop the lock.
  ::close(::open("game.lck", O_RDONLY));
  pid_t child = fork();
  if (child == 0) {
    int fd = ::open("game.lck", O_RDWR);
    _exit(::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "another process took the held lock";
  lock.reset();
  child = fork();
  if (child == 0) {
    int fd = ::open("game.lck", O_RDWR);
    _exit(::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
  }
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the lock outlived its holder";
  EXPECT_TRUE(fs::exists("game.lck"));
}

TEST_F(PosixFilesTest, ResolveMatchesEachComponentWithoutRegardToCase) {
  fs::create_directories("Door/Bull");
  files.Replace("Door/Bull/Hero.ANS", "x");
  struct {
    std::string in, want;
  } cases[] = {
      {"Door/Bull/Hero.ANS", "Door/Bull/Hero.ANS"},
      {"DOOR/bull/hero.ans", "Door/Bull/Hero.ANS"},
      {"door/BULL/new.txt", "Door/Bull/new.txt"},
      {"nothing/at/all", "nothing/at/all"},
      {(dir_ / "door/bull/HERO.ans").string(), (dir_ / "Door/Bull/Hero.ANS").string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(files.Resolve(c.in), c.want);
  }
}

}  // namespace
}  // namespace flan::testing
