// Many lines at once, with real processes on real files: each test runs the
// worker program (gamefiles_worker.cpp) several times over in a temporary
// game directory and checks that nothing was lost, torn or half written.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "gamefiles/hero_bulletin.h"
#include "gamefiles/history.h"
#include "gamefiles/roster.h"
#include "platform/posix_files.h"
#include "support/temp_dir_fixture.h"

namespace flan::testing {
namespace {

namespace fs = std::filesystem;

class ManyLines : public InTempDirectory {
 protected:

  // Starts the worker with `args`; its standard output goes to `out`.
  pid_t Start(std::vector<std::string> args, const std::string& out = "/dev/null") {
    args.insert(args.begin(), FLAN_WORKER);
    pid_t pid = fork();
    if (pid == 0) {
      FILE* f = std::freopen(out.c_str(), "w", stdout);
      if (f == nullptr) _exit(126);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    return pid;
  }
  // The worker's exit status, or -signal when it was killed.
  static int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }
  // Temporary files of the roster's replace in the game directory.
  static int Temporaries() {
    int n = 0;
    for (const auto& e : fs::directory_iterator("."))
      n += e.path().filename().string().starts_with(std::string(kRosterFile) + ".tmp");
    return n;
  }
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  PosixFiles files;
};

TEST_F(ManyLines, TwentyLinesSavingTwoHundredTimesLoseNoPoints) {
  RosterRows start{};
  for (int n = 1; n <= kRosterSlots; ++n) start[n] = {"Player " + std::to_string(n), 1000, 0, 14, 0, 0, 0};
  files.Replace(kRosterFile, FormatRoster(start));
  std::vector<pid_t> pids;
  for (int id = 1; id <= 20; ++id)
    pids.push_back(Start({"roster", std::to_string(id), "200", std::to_string(id * 7919)}, "out" + std::to_string(id)));
  std::array<long long, kRosterSlots + 1> points{}, adjustments{};
  for (int id = 1; id <= 20; ++id) {
    ASSERT_EQ(Wait(pids[id - 1]), 0) << "worker " << id;
    std::istringstream out(Slurp("out" + std::to_string(id)));
    int slot;
    long long p, a;
    while (out >> slot >> p >> a) {
      points[slot] += p;
      adjustments[slot] += a;
    }
  }
  RosterRows end = ParseRoster(*files.Read(kRosterFile), 0);
  for (int n = 1; n <= kRosterSlots; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(end[n].PlayerName, start[n].PlayerName);
    EXPECT_EQ(end[n].PlayerPoints, 1000 + points[n]);
    EXPECT_EQ(end[n].PieAdjustment, adjustments[n]);
    EXPECT_EQ(end[n].LastPlayDay, 15);  // every caller's own row came from its call
  }
}

TEST_F(ManyLines, SavesKilledAtRandomMomentsLeaveACompletedSave) {
  files.Replace(kRosterFile, EmptyRosterText());
  std::mt19937 random(42);
  double last = 0;
  int progressed = 0;
  // The kill comes at a random moment within `window` microseconds after
  // the worker's start-up; the window widens while kills keep coming before
  // the first save is done (a slow disk, a loaded machine).
  unsigned window = 6000;
  for (int round = 0; round < 300; ++round) {
    fs::remove("worker.ready");
    pid_t pid = Start({"saves"});
    for (int i = 0; i < 100000 && !fs::exists("worker.ready"); ++i) usleep(100);
    usleep(500 + random() % window);
    kill(pid, SIGKILL);
    ASSERT_EQ(Wait(pid), -SIGKILL);
    std::optional<std::string> text = files.Read(kRosterFile);
    ASSERT_TRUE(text) << "round " << round;
    RosterRows rows = ParseRoster(*text, 0);
    ASSERT_EQ(*text, FormatRoster(rows)) << "round " << round;
    // Every completed save added 1 point and -7 pies to every row.
    double k = rows[1].PlayerPoints;
    for (int n = 1; n <= kRosterSlots; ++n) {
      ASSERT_EQ(rows[n].PlayerPoints, k) << "round " << round << " slot " << n;
      ASSERT_EQ(rows[n].PieAdjustment, -7 * k) << "round " << round << " slot " << n;
    }
    ASSERT_GE(k, last);
    // Each save clears what killed saves left: only this round's kill may
    // have left a temporary file.
    ASSERT_LE(Temporaries(), 1) << "round " << round;
    progressed += k > last;
    if (k == last && window < 200000) window *= 2;
    last = k;
  }
  EXPECT_GT(progressed, 100) << "few kills came after a completed save";
  PlayerRoster roster;
  LoadRoster(files, 15, "", roster);
  SaveRoster(files, roster, 0, 0);
  EXPECT_EQ(Temporaries(), 0);
  std::cout << "[ figures  ] " << last << " saves completed in 300 killed runs\n";
}

TEST_F(ManyLines, TenAppendersAndADeletingReviewerLoseAndTearNothing) {
  pid_t reviewer = Start({"review", "seen.txt"}, "passes.txt");
  std::vector<pid_t> appenders;
  for (int id = 1; id <= 10; ++id) appenders.push_back(Start({"append", std::to_string(id), "500"}));
  for (pid_t pid : appenders) ASSERT_EQ(Wait(pid), 0);
  std::ofstream("appenders.done").put('x');
  ASSERT_EQ(Wait(reviewer), 0);

  std::string seen = Slurp("seen.txt") + files.Read("FLAN1.HST").value_or("");
  std::vector<std::string> lines;
  for (size_t at = 0; at < seen.size();) {
    size_t end = seen.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "a line without its end at byte " << at;
    lines.push_back(seen.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(lines.size() % 8, 0u);
  std::map<int, int> last_seq;
  int entries = 0;
  for (size_t i = 0; i < lines.size(); i += 8) {
    int id = 0, seq = 0;
    ASSERT_EQ(std::sscanf(lines[i + 4].c_str(), "\"%d %d first", &id, &seq), 2) << lines[i + 4];
    std::string tag = std::to_string(id) + " " + std::to_string(seq);
    std::vector<std::string> want = RemarkBlock("Writer " + std::to_string(id),
                                                {tag + " first, with a comma", tag + " second"});
    ASSERT_EQ(std::vector<std::string>(lines.begin() + i, lines.begin() + i + 8), want) << "torn at line " << i;
    ASSERT_EQ(seq, last_seq[id] + 1) << "writer " << id << " lost or repeated an entry";
    last_seq[id] = seq;
    ++entries;
  }
  EXPECT_EQ(entries, 5000);
  int passes = std::atoi(Slurp("passes.txt").c_str());
  EXPECT_GT(passes, 1) << "the reviewer never deleted while appenders ran";
  std::cout << "[ figures  ] the reviewer removed entries in " << passes << " passes\n";
  for (int id = 1; id <= 10; ++id) EXPECT_EQ(last_seq[id], 500);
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
