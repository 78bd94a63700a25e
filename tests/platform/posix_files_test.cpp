// The real files in a temporary directory: missing files, atomic replace,
// appends, locks that exclude another process, and case-insensitive paths.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix_env.h"
#include "platform/posix_files.h"
#include "platform/posix_signals.h"
#include "support/expect_error.h"
#include "support/temp_dir_fixture.h"

namespace flan::testing {
namespace {

namespace fs = std::filesystem;

// Runs each test in a fresh directory of its own.
class PosixFilesTest : public InTempDirectory {
 protected:
  PosixFiles files;
};

// A SIGTERM to this process 100 ms after its making, from a timer rather
// than a sleep; the timer goes with it.
class SigtermSoon {
 public:
  SigtermSoon() {
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGTERM;
    made_ = timer_create(CLOCK_MONOTONIC, &event, &timer_) == 0;
    itimerspec when{};
    when.it_value.tv_nsec = 100'000'000;
    EXPECT_TRUE(made_ && timer_settime(timer_, 0, &when, nullptr) == 0) << "no timer";
  }
  ~SigtermSoon() {
    if (made_) timer_delete(timer_);
  }
  SigtermSoon(const SigtermSoon&) = delete;
  SigtermSoon& operator=(const SigtermSoon&) = delete;

 private:
  timer_t timer_{};
  bool made_ = false;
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
    EXPECT_TRUE(FailsWithErrno(c.errno_value, [&] { c.action(); }));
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

// A call's hold: another process sees it, with its note, without taking
// it, cannot take it while it lasts, and gets it the moment the holder is
// gone, a SIGKILL included.
TEST_F(PosixFilesTest, AHoldIsSeenWithoutBeingTakenAndEndsWithItsHolder) {
  EXPECT_EQ(files.HeldNote("CALL1.LCK"), std::nullopt);
  EXPECT_FALSE(fs::exists("CALL1.LCK")) << "looking created the hold file";
  auto hold = files.TryHold("CALL1.LCK", "06-15-2026 12:00:03");
  ASSERT_NE(hold, nullptr);
  // Another descriptor of the file, opened and closed here, keeps it.
  ::close(::open("CALL1.LCK", O_RDONLY));
  PosixFiles other;
  EXPECT_EQ(other.HeldNote("CALL1.LCK"), "06-15-2026 12:00:03");
  EXPECT_EQ(other.TryHold("CALL1.LCK", "later"), nullptr);
  hold.reset();
  EXPECT_EQ(other.HeldNote("CALL1.LCK"), std::nullopt);

  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    PosixFiles mine;
    auto held = mine.TryHold("CALL1.LCK", "the child's");
    (void)!::write(ready[1], held ? "y" : "n", 1);
    for (;;) pause();
  }
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'y');
  EXPECT_EQ(files.HeldNote("CALL1.LCK"), "the child's");
  EXPECT_EQ(files.TryHold("CALL1.LCK", "mine"), nullptr);
  ::kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(files.HeldNote("CALL1.LCK"), std::nullopt);
  EXPECT_NE(files.TryHold("CALL1.LCK", "mine"), nullptr) << "the killed holder kept the hold";
}

// Places of a hold file: each taker gets the first free one, a full range
// gives nullptr, another range of the same file is apart, and a SIGKILLed
// holder's place is free again at once: no count a crash can leave wrong.
TEST_F(PosixFilesTest, PlacesAreHeldOneEachAndEndWithTheirHolders) {
  constexpr long long kFar = 123456789012LL;  // far past the file's end
  EXPECT_EQ(files.HeldPlaces("calls.lck", kFar, 3), 0);
  EXPECT_FALSE(fs::exists("calls.lck")) << "looking created the hold file";
  PosixFiles other;
  auto first = files.TryHoldPlace("calls.lck", kFar, 3);
  auto second = other.TryHoldPlace("calls.lck", kFar, 3);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(other.HeldPlaces("calls.lck", kFar, 3), 2);
  EXPECT_EQ(other.HeldPlaces("calls.lck", kFar + 3, 3), 0) << "the next range is another's";
  EXPECT_EQ(other.HeldPlaces("calls.lck", kFar + 1, 999), 1) << "a range that starts at the second place";
  EXPECT_EQ(other.HeldPlaces("calls.lck", kFar - 5, 999), 2) << "a wide range";
  EXPECT_EQ(fs::file_size("calls.lck"), 0u);

  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    PosixFiles mine;
    auto held = mine.TryHoldPlace("calls.lck", kFar, 3);
    (void)!::write(ready[1], held ? "y" : "n", 1);
    for (;;) pause();
  }
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'y');
  EXPECT_EQ(files.TryHoldPlace("calls.lck", kFar, 3), nullptr) << "a fourth caller got one of three places";
  EXPECT_EQ(files.HeldPlaces("calls.lck", kFar, 3), 3);
  ::kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(files.HeldPlaces("calls.lck", kFar, 3), 2);
  second.reset();
  EXPECT_EQ(files.HeldPlaces("calls.lck", kFar, 3), 1);
  EXPECT_NE(files.TryHoldPlace("calls.lck", kFar, 3), nullptr) << "a freed place stayed taken";
}

// What a call meets where a game file belongs: a FIFO used to block the
// open until a writer came, deaf to every signal. Each case must fail at
// once; the alarm ends the test binary if one blocks.
TEST_F(PosixFilesTest, WhatIsNoRegularFileIsRefusedAtOnce) {
  ASSERT_EQ(::mkfifo("fifo", 0666), 0);
  files.Replace("real", "content");
  fs::create_symlink("real", "link");
  fs::create_symlink("nowhere", "dangling");
  fs::create_symlink("fifo", "fifo-link");
  ::alarm(20);
  struct {
    const char* name;
    std::function<void()> action;
    int errno_value;
  } cases[] = {
      {"read a FIFO", [&] { files.Read("fifo"); }, kNotARegularFile},
      {"append to a FIFO nobody reads", [&] { files.Append("fifo", "x"); }, kNotARegularFile},
      {"lock on a FIFO", [&] { files.Lock("fifo"); }, kNotARegularFile},
      {"read a FIFO through a followed link", [&] { files.Read("fifo-link", Links::kFollow); }, kNotARegularFile},
      {"read a device", [&] { files.Read("/dev/null", Links::kFollow); }, kNotARegularFile},
      {"read a game file that is a link", [&] { files.Read("link"); }, ELOOP},
      {"append through a link", [&] { files.Append("link", "x"); }, ELOOP},
      {"append through a dangling link", [&] { files.Append("dangling", "x"); }, ELOOP},
      {"lock through a link", [&] { files.Lock("link"); }, ELOOP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(FailsWithErrno(c.errno_value, [&] { c.action(); }));
  }
  // A FIFO that someone reads is still no file to append a history entry to.
  int reader = ::open("fifo", O_RDONLY | O_NONBLOCK);
  EXPECT_THROW(files.Append("fifo", "x"), FileError);
  ::close(reader);
  ::alarm(0);
  EXPECT_EQ(files.Read("link", Links::kFollow), "content");
  EXPECT_EQ(files.Read("real"), "content");
  EXPECT_FALSE(fs::exists("nowhere")) << "a write through a dangling link created its target";
}

TEST_F(PosixFilesTest, HugeFileIsRefusedBeforeItIsRead) {
  struct {
    long long size;
    bool refused;
  } cases[] = {
      {kLargestFileRead, false},
      {kLargestFileRead + 1, true},
      {3LL << 30, true},  // sparse: costs no disk
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    int fd = ::open("big", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_EQ(::ftruncate(fd, c.size), 0);
    ::close(fd);
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    try {
      std::optional<std::string> text = files.Read("big");
      EXPECT_FALSE(c.refused);
      ASSERT_TRUE(text);
      EXPECT_EQ(static_cast<long long>(text->size()), c.size);
    } catch (const FileError& e) {
      EXPECT_TRUE(c.refused);
      EXPECT_EQ(e.errno_value, kFileTooLarge);
      ::getrusage(RUSAGE_SELF, &after);
      EXPECT_EQ(after.ru_inblock, before.ru_inblock);
    }
  }
}

// The end of a file is read without the rest, however large the file: a
// sparse 3 GiB file with a few bytes written at its end, and small files.
TEST_F(PosixFilesTest, ReadEndReadsOnlyTheLastBytesOfAnyFile) {
  EXPECT_EQ(files.ReadEnd("none", 10), std::nullopt);
  files.Replace("small", "one\r\ntwo\r\n");
  struct {
    long long max;
    std::string bytes;
  } cases[] = {{0, ""}, {5, "two\r\n"}, {10, "one\r\ntwo\r\n"}, {1000, "one\r\ntwo\r\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.max);
    std::optional<FileEnd> end = files.ReadEnd("small", c.max);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->bytes, c.bytes);
    EXPECT_EQ(end->size, 10);
  }
  const long long big = 3LL << 30;
  int fd = ::open("big", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_EQ(::ftruncate(fd, big), 0);
  ::close(fd);
  files.Append("big", "newest\r\n");
  std::optional<FileEnd> end = files.ReadEnd("big", 10);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->bytes, std::string(2, '\0') + "newest\r\n");
  EXPECT_EQ(end->size, big + 8);
  fs::create_symlink("small", "link");
  EXPECT_TRUE(FailsWithErrno(ELOOP, [&] { files.ReadEnd("link", 10); }));
}

// A file of lines read under bounds, as BoundedLines splits a text: a line
// of ten megabytes comes back cut, the rest of it and the lines past the
// count unread; what is no regular file, or a link where none may be, is
// refused as by Read.
TEST_F(PosixFilesTest, ReadLinesKeepsTheBoundsOfTheLines) {
  EXPECT_EQ(files.ReadLines("none", Links::kRefuse, {20, 8}), std::nullopt);
  const std::string text = "first\r\n" + std::string(10 << 20, 'N') + "\r\nthird line\nfourth\r\n";
  files.Replace("drop", text);
  for (LineBounds bounds : {LineBounds{20, 8}, LineBounds{3, 8}, LineBounds{2, 4096}, LineBounds{20, 1 << 20}}) {
    SCOPED_TRACE(std::to_string(bounds.lines) + " lines of " + std::to_string(bounds.line_bytes));
    EXPECT_EQ(files.ReadLines("drop", Links::kRefuse, bounds), BoundedLinesOf(text, bounds));
  }
  EXPECT_EQ(files.ReadLines("drop", Links::kRefuse, {3, 8}),
            (std::vector<std::string>{"first", "NNNNNNNN", "third li"}));
  ASSERT_EQ(::mkfifo("fifo", 0666), 0);
  EXPECT_TRUE(FailsWithErrno(kNotARegularFile, [&] { files.ReadLines("fifo", Links::kFollow, {20, 8}); }));
  fs::create_symlink("drop", "link");
  EXPECT_TRUE(FailsWithErrno(ELOOP, [&] { files.ReadLines("link", Links::kRefuse, {20, 8}); }));
  EXPECT_EQ(files.ReadLines("link", Links::kFollow, {1, 8}), std::vector<std::string>{"first"});
}

// Lines running as different users share the game directory: a replaced
// file keeps its permissions and group, and a lock file that another user
// created (and this one may not write) still locks.
TEST_F(PosixFilesTest, FilesStaySharedBetweenUsers) {
  ::umask(022);
  files.Replace("shared", "old");
  ASSERT_EQ(::chmod("shared", 0664), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown("shared", 0, 4242), 0);
  }
  files.Replace("shared", "new");
  struct stat st;
  ASSERT_EQ(::stat("shared", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u) << "took the umask instead of the old mode";
  if (root) {
    EXPECT_EQ(st.st_gid, 4242u);
  }
  files.Replace("fresh", "x");
  ASSERT_EQ(::stat("fresh", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);

  files.Lock("theirs.lck").reset();
  ASSERT_EQ(::chmod("theirs.lck", 0444), 0);
  ASSERT_EQ(::chmod(".", 0777), 0);
  pid_t child = fork();
  if (child == 0) {
    // Root could open anything: the other user is nobody.
    if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(3);
    try {
      files.Lock("theirs.lck");
      files.Lock("new.lck");
    } catch (const FileError& e) {
      _exit(e.errno_value == EACCES ? 1 : 2);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a lock file was opened for writing";
  ASSERT_EQ(::stat("new.lck", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// In a game directory with the set-group-ID bit every file the door or
// flaninst creates is the directory group's to read and write, whatever
// the umask and whoever runs it (root's files too), so that each node's
// user can write and lock what another created. A file that was there
// keeps its own mode.
TEST_F(PosixFilesTest, FilesCreatedInASetgidDirectoryAreTheGroups) {
  ::umask(022);
  const bool root = ::geteuid() == 0;
  const gid_t group = root ? 4242 : ::getegid();
  if (root) {
    ASSERT_EQ(::chown(".", 0, group), 0);
  }
  ASSERT_EQ(::chmod(".", 02775), 0);
  files.Replace("kept", "old");
  ASSERT_EQ(::chmod("kept", 0644), 0);

  files.Append("flan.err", "line\r\n");
  files.Append("flan.err", "line\r\n");
  files.Lock("players.lck").reset();
  ASSERT_NE(files.TryLock("FLAN1.LCK"), nullptr);
  ASSERT_NE(files.TryHold("CALL1.LCK", "06-15-2026 12:00:03"), nullptr);
  files.Replace("players.txt", "rows");
  files.ReplaceUnflushed("players.id", "numbers");
  files.Replace("kept", "new");
  for (const char* name : {"flan.err", "players.lck", "FLAN1.LCK", "CALL1.LCK", "players.txt", "players.id"}) {
    SCOPED_TRACE(name);
    struct stat st;
    ASSERT_EQ(::stat(name, &st), 0);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(st.st_mode & 0777, 0664u);
  }
  struct stat st;
  ASSERT_EQ(::stat("kept", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(files.Read("flan.err"), "line\r\nline\r\n");

  // Without the bit the umask stands.
  ASSERT_EQ(::chmod(".", 0775), 0);
  files.Append("plain.err", "x");
  ASSERT_EQ(::stat("plain.err", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// The sysop's settings: whoever rewrites them (root over a member's file
// of an older install) owns the new file, which keeps its group and no
// one else may write; a new one in a set-group-ID directory too.
TEST_F(PosixFilesTest, SettingsAreWritableByTheirWriterAlone) {
  ::umask(002);
  const bool root = ::geteuid() == 0;
  const gid_t group = root ? 4242 : ::getegid();
  if (root) {
    ASSERT_EQ(::chown(".", 0, group), 0);
  }
  ASSERT_EQ(::chmod(".", 02775), 0);
  struct stat st;
  files.ReplaceSettings("flan.cfg", "new");
  ASSERT_EQ(::stat("flan.cfg", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(st.st_gid, group);
  ASSERT_EQ(::chmod("flan.cfg", 0666), 0);
  if (root) {
    ASSERT_EQ(::chown("flan.cfg", 64711, group), 0);  // a member's, group-writable
  }
  files.ReplaceSettings("flan.cfg", "again");
  ASSERT_EQ(::stat("flan.cfg", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(st.st_uid, ::geteuid());
  EXPECT_EQ(st.st_gid, group);
  EXPECT_EQ(files.Read("flan.cfg"), "again");
}

// A write into a directory a setting names looks at, and writes in, the
// directory it opened: what it is, whose, the name there seen as a link,
// never followed; nothing is removed or written unless admitted.
TEST_F(PosixFilesTest, AnAdmittedReplaceLooksThroughTheDirectoryItOpened) {
  ASSERT_EQ(::mkdir("sub", 0755), 0);
  ASSERT_EQ(::symlink("sub", "sublink"), 0);
  files.Replace("victim", "secret");
  ASSERT_EQ(::symlink("../victim", "sub/HEROS.ANS"), 0);
  files.Replace("sub/HEROS.ANS.tmpabcdefabcdef", "half");
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown("sub", 64711, 0), 0);
  }
  std::vector<PlaceFacts> seen;
  auto look = [&](bool yes) {
    return [&seen, yes](const PlaceFacts& place) {
      seen.push_back(place);
      return yes;
    };
  };
  EXPECT_FALSE(files.ReplaceUnflushedIfAdmitted("sublink/HEROS.ANS", "bulletin", look(false)));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FALSE(seen[0].game_directory);
  EXPECT_EQ(seen[0].directory_owner, root ? 64711u : ::geteuid());
  EXPECT_EQ(seen[0].game_directory_owner, ::geteuid());
  EXPECT_EQ(seen[0].file, FileKind::kLink);
  EXPECT_TRUE(fs::exists("sub/HEROS.ANS.tmpabcdefabcdef")) << "a refused place lost a file";

  // Admitted, the link itself is replaced and what it named stays.
  EXPECT_TRUE(files.ReplaceUnflushedIfAdmitted("sub/HEROS.ANS", "bulletin", look(true)));
  EXPECT_EQ(files.Read("victim"), "secret");
  EXPECT_EQ(files.Read("sub/HEROS.ANS"), "bulletin");
  EXPECT_FALSE(fs::exists("sub/HEROS.ANS.tmpabcdefabcdef"));
  EXPECT_TRUE(files.ReplaceUnflushedIfAdmitted("HEROS.ANS", "here", look(true)));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].file, FileKind::kLink);
  EXPECT_TRUE(seen[2].game_directory);
  EXPECT_EQ(seen[2].file, FileKind::kMissing);
}

// A file of secrets is 0600 from its first byte whatever the umask, and a
// rewrite takes back what an older door's 0660 (or a sysop's chmod) gave the
// group; the owner and group stay as Replace keeps them. Its reader tells a
// file others may read from one they may not.
TEST_F(PosixFilesTest, PrivateFilesAreNeverReadableByOthers) {
  struct stat st;
  for (mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
    SCOPED_TRACE(mask);
    ::umask(mask);
    ::unlink("secrets");
    files.ReplacePrivate("secrets", "one");
    ASSERT_EQ(::stat("secrets", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  ::umask(022);
  EXPECT_FALSE(files.ReadPrivate("secrets")->shared);
  ASSERT_EQ(::chmod("secrets", 0660), 0);
  EXPECT_TRUE(files.ReadPrivate("secrets")->shared);
  files.ReplacePrivate("secrets", "two");
  ASSERT_EQ(::stat("secrets", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(files.ReadPrivate("secrets")->bytes, "two");
  EXPECT_FALSE(files.ReadPrivate("no secrets"));
  ASSERT_EQ(::symlink("secrets", "linked"), 0);
  try {
    files.ReadPrivate("linked");
    ADD_FAILURE() << "a link was followed";
  } catch (const FileError& e) {
    EXPECT_EQ(e.errno_value, ELOOP);
  }
}

// The attack of a member of the nodes' group on the port's hashes, with
// real users: the port's user writes them, a member (another user of the
// same group, in the group-writable game directory) can neither read them
// nor put a file of their own in their place that the port believes.
TEST_F(PosixFilesTest, AMemberOfTheGroupNeitherReadsNorPlantsThePortsSecrets) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to be two other users";
  ASSERT_EQ(::chown(".", 0, 4242), 0);
  ASSERT_EQ(::chmod(".", 02775), 0);
  // Runs `act` as user `uid` of the group; its exit status.
  auto as = [](uid_t uid, const std::function<int()>& act) {
    const pid_t child = fork();
    if (child == 0) {
      if (::setgid(4242) != 0 || ::setuid(uid) != 0) _exit(9);
      _exit(act());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 10;
  };
  const uid_t port = 4301, member = 4302;
  EXPECT_EQ(as(port, [&] {
              files.ReplacePrivate("passwords.txt", "\"Ann Able\",\"$real\"\r\n");
              return files.ReadPrivate("passwords.txt")->bytes.find("$real") != std::string::npos ? 0 : 1;
            }),
            0);
  // The member: no read, then a file of their own under the name.
  EXPECT_EQ(as(member, [] {
              const int fd = ::open("passwords.txt", O_RDONLY);
              if (fd >= 0) return 1;
              if (errno != EACCES) return 2;
              if (::rename("passwords.txt", "passwords.old") != 0) return 3;
              std::ofstream("passwords.txt") << "\"Ann Able\",\"$planted\"\r\n";
              return 0;
            }),
            0);
  // The port believes no file of another user.
  EXPECT_EQ(as(port, [&] {
              try {
                files.ReadPrivate("passwords.txt");
              } catch (const FileError& e) {
                return e.errno_value == kNotOwnFile ? 0 : 2;
              }
              return 1;
            }),
            0)
      << "1: the planted file was believed";
}

// Root's flaninst writes a board's secrets for the port's user: given to
// that user, the file is one the port reads and believes, and its later
// replacements by root stay that user's.
TEST_F(PosixFilesTest, RootGivesAFileOfSecretsToThePortsUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give a file away";
  ASSERT_EQ(::chown(".", 0, 4242), 0);
  ASSERT_EQ(::chmod(".", 02775), 0);
  files.ReplacePrivate("board_keys.txt", "\"CRUMB\",\"1\"\r\n");
  ASSERT_TRUE(files.GiveToUser("board_keys.txt", 4301));
  files.ReplacePrivate("board_keys.txt", "\"CRUMB\",\"2\"\r\n");
  struct stat st;
  ASSERT_EQ(::stat("board_keys.txt", &st), 0);
  EXPECT_EQ(st.st_uid, 4301u);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const pid_t child = fork();
  if (child == 0) {
    if (::setgid(4242) != 0 || ::setuid(4301) != 0) _exit(9);
    try {
      std::optional<PrivateFile> read = files.ReadPrivate("board_keys.txt");
      _exit(read && read->bytes.find("\"2\"") != std::string::npos ? 0 : 1);
    } catch (const FileError&) {
      _exit(2);
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(files.GiveToUser("no-such-file", 4301));
}

// Temporary names once came from the process id and a counter, so a killed
// save's leftover could stop every save of a later process with the same id.
TEST_F(PosixFilesTest, LeftoverTemporariesBlockNoSaveAndAreRemovedOnRequest) {
  for (int n = 0; n < 64; ++n) files.Replace("roster.tmp" + std::to_string(::getpid()) + "-" + std::to_string(n), "");
  files.Replace("roster.tmpabcdefghijkl", "killed");
  for (int n = 0; n < 3; ++n) files.Replace("roster", "save " + std::to_string(n));
  EXPECT_EQ(files.Read("roster"), "save 2");
  fs::create_directory("roster.tmpdir");
  files.Replace("other.tmp1", "");
  files.RemoveTemporaries("roster");
  files.RemoveTemporaries("missing-dir/roster");
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(".")) left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"roster", "roster.tmpdir", "other.tmp1"}));
}

// A lock held by a stopped line used to keep the door waiting for ever,
// deaf to SIGHUP and SIGTERM. The wait runs out at its bound, and a
// termination signal ends it at once; the alarm ends the test binary if a
// wait never ends.
TEST_F(PosixFilesTest, LockWaitEndsAtItsBoundOrOnATerminationSignal) {
  int holder = ::open("held.lck", O_RDONLY | O_CREAT, 0644);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  ::alarm(20);
  auto seconds_since = [](timespec from) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec - from.tv_sec) + (now.tv_nsec - from.tv_nsec) / 1e9;
  };
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  EXPECT_TRUE(FailsWithErrno(ETIMEDOUT, [&] { PosixFiles(0.3).Lock("held.lck"); }));
  EXPECT_GE(seconds_since(start), 0.3);
  EXPECT_LT(seconds_since(start), 2.0);

  {
    SignalWatch watch;
    // SIGTERM 100 ms into the wait, from a timer rather than a sleep.
    SigtermSoon sigterm;
    clock_gettime(CLOCK_MONOTONIC, &start);
    PosixFiles watching;
    watching.WaitForLocksWith(WaitOfItsOwn(&watch));
    EXPECT_THROW(watching.Lock("held.lck"), WaitInterrupted);
    EXPECT_LT(seconds_since(start), 1.0);
  }
  ::alarm(0);
  ::close(holder);
  EXPECT_NE(files.Lock("held.lck"), nullptr);
}

// In the door the wait for a lock is the env's one wait: what the screens
// hold is written while the lock is waited for, the lock comes once its
// holder lets go, and a termination signal ends the wait.
TEST_F(PosixFilesTest, TheDoorWaitsForALockInTheEnvsWait) {
  int holder = ::open("held.lck", O_RDONLY | O_CREAT, 0644);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  int screen[2];
  ASSERT_EQ(::pipe(screen), 0);
  const int keyboard = ::open("/dev/null", O_RDONLY);
  ::alarm(20);
  {
    PosixEnv env(files, StandardStreams{keyboard, screen[1], false});
    // The holder lets go once the sysop's screen shows what was written
    // before the wait: only the wait itself can have written it.
    std::thread other_line([&] {
      std::string seen;
      char buf[64];
      while (seen.find("One Moment") == std::string::npos) {
        const ssize_t n = ::read(screen[0], buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, static_cast<size_t>(n));
      }
      ::close(holder);
    });
    env.console().Write("One Moment...");
    EXPECT_NE(files.Lock("held.lck"), nullptr);
    other_line.join();

    holder = ::open("held.lck", O_RDONLY);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    SigtermSoon sigterm;
    EXPECT_THROW(files.Lock("held.lck"), WaitInterrupted);
    EXPECT_TRUE(env.HangupSignalled());
  }
  ::alarm(0);
  ::close(holder);
  ::close(keyboard);
  ::close(screen[0]);
  ::close(screen[1]);
}

// A clock that reads 29.9 s past the start of the wait at its second
// look, and a fifth of a second more at each look after that.
class JumpingClock : public Clock {
 public:
  LocalTime Now() override { return {}; }
  double Monotonic() override {
    const int look = looks++;
    return look == 0 ? 1000.0 : 1029.9 + 0.2 * (look - 1);
  }
  int looks = 0;
};

// A line stopped while it holds the lock: the wait's own bound of 30 s,
// measured on the clock the files are given, ends in ETIMEDOUT (error 55
// for the door) after a tenth of a second of real waiting.
TEST_F(PosixFilesTest, LockHeldPastThirtySecondsOfAFakeClockTimesOut) {
  int holder = ::open("held.lck", O_RDONLY | O_CREAT, 0644);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  ::alarm(20);
  JumpingClock clock;
  EXPECT_TRUE(FailsWithErrno(ETIMEDOUT, [&] { PosixFiles(kLockWaitSeconds, &clock).Lock("held.lck"); }));
  EXPECT_GE(clock.looks, 3) << "gave up before the clock passed 30 s";
  ::alarm(0);
  ::close(holder);
  // The wait given up drops the lock again once its thread gets it: the
  // file is free for the next line.
  EXPECT_NE(PosixFiles(kLockWaitSeconds, &clock).Lock("held.lck"), nullptr);
}

// A lock asked for again by its own holder used to wait the whole 30 s for
// itself, then pass for a stopped line's. It fails at once, however the path
// is written and through any PosixFiles; to another thread it is another
// holder's, and once let go it is free again.
TEST_F(PosixFilesTest, LockThisThreadHoldsAlreadyFailsAtOnce) {
  ::alarm(20);
  std::unique_ptr<FileLock> held = files.Lock("mine.lck");
  // Waits of a second at most, so that a wait for itself fails the test
  // rather than holding it.
  PosixFiles short_wait(1);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(FailsWithErrno(EDEADLK, [&] { short_wait.Lock("mine.lck"); }));
  EXPECT_TRUE(FailsWithErrno(EDEADLK, [&] { short_wait.Lock("./mine.lck"); }));
  EXPECT_TRUE(FailsWithErrno(EDEADLK, [&] { files.TryLock((dir_ / "mine.lck").string()); }));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
  // A hold of the same file is another kind of lock, and no other lock
  // of this thread's is refused.
  EXPECT_NE(files.TryHold("mine.lck", "note"), nullptr);
  EXPECT_NE(files.Lock("other.lck"), nullptr);

  bool taken_by_another = false;
  std::thread([&] { taken_by_another = files.TryLock("mine.lck") == nullptr; }).join();
  EXPECT_TRUE(taken_by_another);
  held.reset();
  EXPECT_NE(files.Lock("mine.lck"), nullptr);
  ::alarm(0);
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
