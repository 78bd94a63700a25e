// The built flaninst as a sysop uses it, on a pseudo-terminal: the
// questions one at a time, a bad answer asked again, a script's bad option,
// and a new game that waits for a call's save holding the roster lock.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "door/session/door.h"
#include "platform/posix_files.h"
#include "support/pty_process.h"
#include "support/config_text.h"
#include "support/door_settings.h"
#include "support/fake_env.h"
#include "support/sample_files.h"

namespace flan::testing {
namespace {

// stat follows symbolic links, so a link whose target is gone counts as not there.
bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

TEST(FlaninstOnATerminal, AnswersToTheQuestionsGiveAConfigurationTheDoorReads) {
  TempDir dir;
  PtyProcess inst(FLANINST_BIN, {}, dir.path());
  const std::pair<const char*, const char*> steps[] = {
      {"BBS name [My BBS]: ", "Pie Palace\r"},
      {"Drop-file directory [.]: ", "nodes\r"},  // not there yet
      {"There is no directory nodes.", ".\r"},
      {"Write the hero bulletin (Y/N) [Y]: ", "n\r"},
      {"Bulletin directory [.]: ", "\r"},
      {"Bulletin file name [HEROS.ANS]: ", "\r"},
      {"Name on the local status line [Sysop]: ", "The Baker\r"},
      {"Throw range [4]: ", "-1\r"},
      {"The throw range must be a whole number of at least 1.", "3\r"},
      {"Minimum players (1-20) [2]: ", "30\r"},
      {"from 1 to 20.", "4\r"},
      {"Port rate (NO = the caller's rate) [NO]: ", "38400\r"},
      {"Score bulletins' directory (off = none) [off]: ", "scores\r"},  // not there yet
      {"There is no directory scores", "bulletins\r"},
  };
  ASSERT_EQ(::mkdir((dir.path() + "/bulletins").c_str(), 0775), 0);
  for (const auto& [prompt, answer] : steps) {
    ASSERT_TRUE(inst.WaitFor(prompt)) << "no \"" << prompt << "\" in:\n" << inst.Output();
    inst.Type(answer);
  }
  ASSERT_EQ(inst.WaitExit(10), 0) << inst.Output();
  EXPECT_EQ(DoorReads(dir.Read("flan.cfg")),
            SettingsText({"Pie Palace", ".", "N", ".", "HEROS.ANS", "The Baker", 3, 4, "38400"}));
  EXPECT_TRUE(Exists(dir.path() + "/kolor.txt"));
  EXPECT_TRUE(Exists(dir.path() + "/hiscores.txt"));
  EXPECT_NE(dir.Read("flanbash.conf").find("\nstandings-dir = bulletins\n"), std::string::npos);

  // Run again: the answers are now the values in brackets.
  PtyProcess again(FLANINST_BIN, {}, dir.path());
  ASSERT_TRUE(again.WaitFor("BBS name [Pie Palace]: ")) << again.Output();
}

TEST(FlaninstOnATerminal, ABadOptionValueEndsWithStatusTwoAndWritesNothing) {
  TempDir dir;
  // The name comes first and is valid, so the test also shows that no file is written before the
  // bad value behind it is found.
  PtyProcess inst(FLANINST_BIN, {"--bbs-name", "X", "--min-players", "twenty"}, dir.path());
  EXPECT_EQ(inst.WaitExit(10), 2) << inst.Output();
  EXPECT_NE(inst.Output().find("--min-players twenty: The minimum number of players must be"), std::string::npos)
      << inst.Output();
  for (const char* name : {"flan.cfg", "kolor.txt", "hiscores.txt"}) EXPECT_FALSE(Exists(dir.path() + "/" + name));
}

TEST(FlaninstOnATerminal, ANewGameWaitsForTheRosterLockOfASave) {
  TempDir dir;
  // One taken slot and 19 free rows make up the full 20 slots of a roster.
  std::string roster = "\"Ann Tart\",512,3,9,0,0,0\r\n";
  for (int n = 2; n <= 20; ++n) roster += "\"\",0,0,0,0,0,0\r\n";
  dir.Write("players.txt", roster);
  PosixFiles files;
  std::unique_ptr<FileLock> save = files.Lock(dir.path() + "/players.lck");
  PtyProcess inst(FLANINST_BIN, {"--new-game", "--yes"}, dir.path());
  // The program names the lock file while it waits. Without this step the next check could pass
  // merely because the program had not got that far.
  ASSERT_TRUE(inst.WaitFor("players.lck")) << inst.Output();
  // While the save holds the lock the roster stays.
  EXPECT_FALSE(inst.WaitFor("Removed", 0.5)) << inst.Output();
  EXPECT_TRUE(Exists(dir.path() + "/players.txt"));
  save.reset();
  ASSERT_EQ(inst.WaitExit(10), 0) << inst.Output();
  EXPECT_FALSE(Exists(dir.path() + "/players.txt"));
  // The 12 characters are the quoted name, the comma and the quote that opens the next field; the
  // comparison stops there because the date changes from day to day.
  EXPECT_EQ(dir.Read("hiscores.txt").substr(0, 12), "\"Ann Tart\",\"");
}

TEST(FlaninstOnATerminal, ALinkedConfigurationIsWrittenWhereTheLinkPointsKeepingItsMode) {
  // One flan.cfg shared by the nodes, linked into the game directory.
  TempDir dir;
  ASSERT_EQ(::mkdir((dir.path() + "/game").c_str(), 0755), 0);
  dir.Write("shared.cfg", ConfigText({.bbs_name = "Old BBS", .bulletin_file = "B.ANS", .local_name = "Me", .min_players = "2"}));
  ASSERT_EQ(::chmod((dir.path() + "/shared.cfg").c_str(), 0640), 0);
  ASSERT_EQ(::symlink("../shared.cfg", (dir.path() + "/game/flan.cfg").c_str()), 0);

  PtyProcess inst(FLANINST_BIN, {"--yes", "--bbs-name", "New BBS"}, dir.path() + "/game");
  ASSERT_EQ(inst.WaitExit(10), 0) << inst.Output();
  EXPECT_NE(inst.Output().find("the file its link names"), std::string::npos) << inst.Output();
  struct stat st {};
  ASSERT_EQ(::lstat((dir.path() + "/game/flan.cfg").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a copy";
  EXPECT_EQ(DoorReads(dir.Read("shared.cfg")),
            SettingsText({"New BBS", ".", "N", ".", "B.ANS", "Me", 4, 2, "NO"}));
  ASSERT_EQ(::stat((dir.path() + "/shared.cfg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(FlaninstOnATerminal, WhatAKilledRunLeftHalfWrittenGoesWithTheNextWrite) {
  TempDir dir;
  // A leftover is the file's name, ".tmp" and twelve more characters. There is one for each of the
  // three files that this run writes.
  const char* left[] = {"flan.cfg.tmp1a2b3c4d5e6f", "kolor.txt.tmpzzzzzzzzzzzz", "hiscores.txt.tmp000000000000"};
  for (const char* name : left) dir.Write(name, "half");
  PtyProcess inst(FLANINST_BIN, {"--yes"}, dir.path());
  ASSERT_EQ(inst.WaitExit(10), 0) << inst.Output();
  for (const char* name : left) EXPECT_FALSE(Exists(dir.path() + "/" + name)) << name;

  // The new game rewrites hiscores.txt the same way.
  std::string roster = "\"Ann Tart\",512,3,9,0,0,0\r\n";
  for (int n = 2; n <= 20; ++n) roster += "\"\",0,0,0,0,0,0\r\n";
  dir.Write("players.txt", roster);
  // Put there only now, as the first run would have removed it; this one has to go with the new
  // game's own write.
  dir.Write("hiscores.txt.tmpqqqqqqqqqqqq", "half");
  PtyProcess new_game(FLANINST_BIN, {"--new-game", "--yes"}, dir.path());
  ASSERT_EQ(new_game.WaitExit(10), 0) << new_game.Output();
  EXPECT_FALSE(Exists(dir.path() + "/hiscores.txt.tmpqqqqqqqqqqqq"));
  EXPECT_EQ(dir.Read("hiscores.txt").substr(0, 12), "\"Ann Tart\",\"");
}

// Every entry of a directory: its kind and mode, its bytes, when it changed.
std::map<std::string, std::string> Snapshot(const TempDir& dir) {
  std::map<std::string, std::string> seen;
  DIR* d = ::opendir(dir.path().c_str());
  while (dirent* e = ::readdir(d)) {
    struct stat st {};
    const std::string name = e->d_name;
    if (name == "..") continue;  // other tests' directories come and go there
    ::lstat((dir.path() + "/" + name).c_str(), &st);
    // The change time catches a chmod, or a rewrite that put the old modification time back. The
    // access time is left out, since reading a file may move it. As "." is an entry too, a file
    // created and removed again shows in the directory's own times.
    std::string facts = std::to_string(st.st_mode) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                        std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_ctim.tv_nsec);
    // Only plain files are read: opening a FIFO that nobody writes to would block the test.
    if (S_ISREG(st.st_mode)) facts.append(" ").append(dir.Read(name));
    seen[name] = facts;
  }
  ::closedir(d);
  return seen;
}

TEST(FlaninstOnATerminal, CheckChangesNothingAndWaitsForNoLock) {
  TempDir dir;
  ASSERT_EQ(::mkdir((dir.path() + "/node1").c_str(), 0755), 0);
  PtyProcess set_up(FLANINST_BIN, {"--yes", "--drop-dir", "node1"}, dir.path());
  ASSERT_EQ(set_up.WaitExit(10), 0) << set_up.Output();
  CopySamples(dir, {"players.txt"});
  ::unlink((dir.path() + "/players.lck").c_str());

  const auto before = Snapshot(dir);
  PtyProcess check(FLANINST_BIN, {"--check"}, dir.path());
  ASSERT_EQ(check.WaitExit(10), 0) << check.Output();
  EXPECT_NE(check.Output().find("All "), std::string::npos) << check.Output();
  EXPECT_EQ(Snapshot(dir), before) << "no lock file is created, nothing is touched";

  // A call holding the roster lock holds the check up no longer than its
  // second look five seconds later, and is named; a FIFO in place of
  // kolor.txt is named, and never opened.
  ASSERT_EQ(::unlink((dir.path() + "/kolor.txt").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir.path() + "/kolor.txt").c_str(), 0644), 0);
  PosixFiles files;
  std::unique_ptr<FileLock> save = files.Lock(dir.path() + "/players.lck");
  const auto locked = Snapshot(dir);
  PtyProcess again(FLANINST_BIN, {"--check"}, dir.path());
  ASSERT_EQ(again.WaitExit(12), 1) << again.Output();
  EXPECT_NE(again.Output().find("FIX   " + dir.path() + "/kolor.txt: a FIFO"), std::string::npos) << again.Output();
  // The lock this process holds is named with it, found without a lock
  // taken or waited for.
  EXPECT_NE(again.Output().find("FIX   " + dir.path() + "/players.lck: held now by process " +
                                std::to_string(::getpid()) + " ("),
            std::string::npos)
      << again.Output();
  EXPECT_EQ(Snapshot(dir), locked);
}

// The several-nodes set-up of docs/sysop-setup.md: a game directory of the
// nodes' group with the set-group-ID bit. Set up by root with the usual
// umask 022, what flaninst created (flan.cfg, kolor.txt, hiscores.txt and
// the lock files) is the group's to write, so --check run by a node user
// (another user id, in the group) finds nothing to mend.
TEST(FlaninstOnATerminal, SetUpByRootInASetgidDirectoryHoldsForANodeUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to be root and then a node user";
  constexpr gid_t kNodes = 4242;
  constexpr uid_t kNodeUser = 54321;
  TempDir dir;
  const std::string game = dir.path() + "/game";
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(game.c_str(), 0755), 0);
  ASSERT_EQ(::chown(game.c_str(), 0, kNodes), 0);
  ASSERT_EQ(::chmod(game.c_str(), 02775), 0);
  ASSERT_EQ(::mkdir((game + "/node1").c_str(), 0755), 0);

  const mode_t umask_before = ::umask(022);
  PtyProcess set_up(FLANINST_BIN, {"--yes", "--drop-dir", "node1"}, game);
  ASSERT_EQ(set_up.WaitExit(10), 0) << set_up.Output();
  // --clear-history takes every history file's lock, creating them all.
  PtyProcess clear(FLANINST_BIN, {"--new-game", "--clear-history", "--yes"}, game);
  ASSERT_EQ(clear.WaitExit(10), 0) << clear.Output();
  ::umask(umask_before);
  struct stat st {};
  ASSERT_EQ(::stat((game + "/FLAN20.LCK").c_str(), &st), 0);
  EXPECT_EQ(st.st_gid, kNodes);
  EXPECT_EQ(st.st_mode & 0777, 0664u);

  // The node user runs a copy of its own: the build's program may lie
  // under a directory only its owner may enter (root's home, mktemp -d).
  const std::string bin = dir.path() + "/bin";
  const std::string program = bin + "/flaninst";
  ASSERT_EQ(::mkdir(bin.c_str(), 0755), 0);
  std::filesystem::copy_file(FLANINST_BIN, program);
  ASSERT_EQ(::chmod(program.c_str(), 0755), 0);

  int out[2];
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    const gid_t groups[] = {kNodes};
    if (::chdir(game.c_str()) != 0 || ::setgroups(1, groups) != 0 || ::setgid(kNodeUser) != 0 ||
        ::setuid(kNodeUser) != 0)
      _exit(126);
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--check"), nullptr};
    char* const envp[] = {const_cast<char*>("PATH=/usr/bin:/bin"), const_cast<char*>("LANG=C"), nullptr};
    ::execve(program.c_str(), argv, envp);
    _exit(127);
  }
  ::close(out[1]);
  std::string report;
  char buf[4096];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << report;
  EXPECT_NE(report.find("checks hold."), std::string::npos) << report;
  EXPECT_NE(report.find("writable by this user and by its group"), std::string::npos) << report;
}

TEST(FlaninstOnATerminal, RosterNamesReachTheTerminalAsTheDoorShowsThem) {
  // A hand-edited roster whose name would clear the screen (155 "2J", a
  // one-byte CSI), open a device string (144) and move the cursor (ESC).
  TempDir dir;
  // The literal is split after \x9b because a hex escape takes in every hex digit that follows,
  // and the "2" would become part of it.
  std::string roster = "\"Jos\xa4\x9b" "2J\x90\x1b[H\",512,3,9,0,0,0\r\n";
  for (int n = 2; n <= 20; ++n) roster += "\"\",0,0,0,0,0,0\r\n";
  dir.Write("players.txt", roster);
  // In UTF-8 each byte becomes the character code page 437 shows for it, so 0x9b turns into a cent
  // sign and ESC into a left arrow. With LANG=C the byte 0xa4 passes as it is, while 0x9b, 0x90
  // and ESC, which a terminal could obey, become "?".
  struct {
    const char* lang;
    std::string name;
  } cases[] = {
      {"LANG=C.UTF-8", "Jos\u00F1\u00A22J\u00C9\u2190[H"},
      {"LANG=C", "Jos\xa4?2J??[H"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    PtyProcess inst(FLANINST_BIN, {"--show"}, dir.path(), {c.lang});
    ASSERT_EQ(inst.WaitExit(10), 0) << inst.Output();
    // The name is printed in two places, the roster row and the "won by" line, and both have to
    // show it in the harmless form.
    EXPECT_NE(inst.Output().find("A  1  " + c.name), std::string::npos) << Readable(inst.Output());
    EXPECT_NE(inst.Output().find("won by " + c.name + ":"), std::string::npos) << Readable(inst.Output());
    EXPECT_EQ(inst.Output().find('\x1b'), std::string::npos) << Readable(inst.Output());
  }
}

}  // namespace
}  // namespace flan::testing
