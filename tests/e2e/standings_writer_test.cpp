// The score bulletins' writer of the built program, the process a call
// readies and hands the write over to: after a whole call it writes the
// four files once the door has ended and then ends itself; on a real
// directory that is full or read-only it leaves the old files, no half
// file and no temporary, and one line each in flan.err and on its log.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "demo_call.h"
#include "platform/posix_aside.h"
#include "support/pty_process.h"
#include "support/roster_text.h"
#include "support/sample_files.h"
#include "support/temp_dir.h"

namespace flan::testing {
namespace {

namespace fs = std::filesystem;

const char* const kForms[] = {"standings.ans", "standings.txt", "standings.html", "standings.json"};

// Reaps every child that ends within `seconds`, this process being the
// reaper of what its children leave running (PR_SET_CHILD_SUBREAPER);
// true once none is left.
bool ReapAll(double seconds) {
  sigset_t child;
  sigemptyset(&child);
  sigaddset(&child, SIGCHLD);
  pthread_sigmask(SIG_BLOCK, &child, nullptr);
  for (;;) {
    const pid_t r = waitpid(-1, nullptr, WNOHANG);
    if (r > 0) continue;
    if (r < 0) return errno == ECHILD;
    timespec bound{static_cast<time_t>(seconds), 0};
    if (sigtimedwait(&child, nullptr, &bound) < 0) return false;
  }
}

// The sysop plays a whole call in the demo game with the bulletins on:
// the door ends, and its writer, left to this process, writes the four
// files and ends; nothing else is left running and nothing is logged.
TEST(StandingsWriter, AfterACompletedCallTheWriterWritesTheBulletinsAndEnds) {
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  TempDir dir;
  CopySamples(dir, {"flan.cfg", "kolor.txt", "hiscores.txt", "players.txt"});
  dir.Write("flanbash.conf", "standings-dir = bulletins\n");
  ASSERT_EQ(mkdir((dir.path() + "/bulletins").c_str(), 0775), 0);
  {
    PtyProcess door(FLANBASH_BIN, {"LOCAL"}, dir.path());
    ASSERT_NO_FATAL_FAILURE(Play(door, kDemoNewcomersCall));
    ASSERT_EQ(door.WaitExit(20), 0) << door.Output();
  }
  ASSERT_TRUE(ReapAll(20)) << "a process of the call is still running";
  for (const char* form : kForms) EXPECT_TRUE(fs::exists(dir.path() + "/bulletins/" + form)) << form;
  EXPECT_NE(dir.Read("bulletins/standings.json").find("\"Demo Player\""), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.path() + "/flan.err"));
}

// A directory on a file system of its own, mounted in this process's own
// mount namespace (root only), which goes with the process.
class OwnMount {
 public:
  explicit OwnMount(const std::string& path, const char* options) : path_(path) {
    mounted_ = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               mount("tmpfs", path.c_str(), "tmpfs", 0, options) == 0;
  }
  ~OwnMount() {
    if (mounted_) umount(path_.c_str());
  }
  bool mounted() const { return mounted_; }
  void ReadOnly() { mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr); }

 private:
  std::string path_;
  bool mounted_ = false;
};

std::string ReadFd(int fd) {
  std::string text;
  char buf[512];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  return text;
}

// The writer, handed over as a call hands it, into a real directory that
// refuses the files: root's write as much as anyone's.
TEST(StandingsWriter, AFullOrReadOnlyDirectoryKeepsTheOldFilesWholeAndLeavesOneLineEach) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a file system of its own needs root";
  struct {
    const char* name;
    const char* options;
    bool read_only;
    const char* want_error;
  } cases[] = {
      // Yesterday's bulletin fills its one page.
      {"full", "size=4k", false, " ERROR 61 at line 221 "},
      {"read-only", "size=64k", true, " ERROR 70 at line 221 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    CopySamples(dir, {"kolor.txt", "hiscores.txt"});
    std::vector<std::string> players;
    for (int n = 1; n <= 20; ++n) {
      std::string name = "Player number " + std::to_string(n) + " <b>&'";
      name.resize(28, 'x');
      players.push_back(Row(name, "100,15,0,0,0,0"));
    }
    dir.Write("players.txt", Roster(players));
    const std::string bulletins = dir.path() + "/bulletins";
    ASSERT_EQ(mkdir(bulletins.c_str(), 0775), 0);
    OwnMount mount(bulletins, c.options);
    if (!mount.mounted()) GTEST_SKIP() << "no file system of its own can be mounted here";
    // Yesterday's bulletin, which must stay as it was.
    {
      const int fd = open((bulletins + "/standings.ans").c_str(), O_WRONLY | O_CREAT, 0664);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(write(fd, "old", 3), 3);
      close(fd);
    }
    if (c.read_only) mount.ReadOnly();
    int log[2];
    ASSERT_EQ(pipe2(log, O_CLOEXEC), 0);
    const std::string here = fs::current_path();
    fs::current_path(dir.path());
    std::unique_ptr<AsideWork> work =
        SpawnAside({FLANBASH_BIN, {"flanbash", kAsideOption}}, {"standings", "bulletins", "Flanbash "}, log[1]);
    fs::current_path(here);
    ASSERT_NE(work, nullptr);
    work->Start();
    close(log[1]);
    // The log's end comes when the writer has ended.
    const std::string logged = ReadFd(log[0]);
    close(log[0]);
    work.reset();
    EXPECT_EQ(logged.find("flanbash: the score bulletins in bulletins were not written: "), 0u) << logged;
    EXPECT_EQ(logged.find('\n'), logged.size() - 1) << logged;
    const std::string err = dir.Read("flan.err");
    EXPECT_NE(err.find(c.want_error), std::string::npos) << err;
    EXPECT_EQ(err.find("\r\n"), err.size() - 2) << err;
    EXPECT_EQ(dir.Read("bulletins/standings.ans"), "old");
    for (const auto& entry : fs::directory_iterator(bulletins))
      EXPECT_EQ(entry.path().filename(), "standings.ans") << "left behind";
  }
}

}  // namespace
}  // namespace flan::testing
