// Two boards' calls end to end through systemd-socket-activate: CRUMB
// from 127.0.0.1 and DUX from 127.0.0.2. A board at its calls at once is
// refused until a call of its own ends, and a call whose board drops the
// connection ends as a hang-up does, its place free at once; two boards'
// callers who play at once lose nothing; and Debian's rlogin client
// (rsh-redone) reaches the door as a board would.
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "env/env.h"
#include "gamefiles/boards.h"
#include "platform/posix_files.h"
#include "rlogin_board.h"
#include "dropped_typing.h"
#include "support/vt_screen.h"

namespace flan::testing {
namespace {

// The secret flaninst printed after the line that names it.
std::string SecretIn(const std::string& output, const std::string& tag) {
  std::istringstream out(output);
  std::string secret;
  for (std::string line; std::getline(out, line);)
    if (line.starts_with("The secret of " + tag) && std::getline(out, secret)) break;
  if (!secret.empty() && secret.back() == '\r') secret.pop_back();
  return secret;
}

class RloginBoards : public RloginServer {
 protected:
  void SetUp() override {
    RloginServer::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    PtyProcess add(FLANINST_BIN, {"--add-board", "dux", "--name", "Dux Den", "--from", "127.0.0.2"}, dir_.path());
    ASSERT_EQ(add.WaitExit(20), 0) << add.Output();
    dux_secret_ = SecretIn(add.Output(), "DUX");
    ASSERT_GE(dux_secret_.size(), 20u) << add.Output();
  }
  // flaninst's row of the player `name`, from the roster.
  std::string RosterRow(const std::string& name) {
    const std::string roster = File("players.txt");
    const size_t at = roster.find("\"" + name + "\",");
    return at == std::string::npos ? "" : roster.substr(at, roster.find("\r\n", at) - at);
  }
  std::string dux_secret_;
};

// CRUMB may have one call at once: a second is refused as every refusal
// is while the first runs; the first's board drops the connection on the
// play board, which ends that call as a hang-up (nothing saved, the
// process gone at once), and the next call of CRUMB gets in.
TEST_F(RloginBoards, ABoardAtItsCallsAtOnceIsRefusedAndADroppedCallEndsAsAHangUp) {
  PtyProcess set(FLANINST_BIN, {"--set-board", "CRUMB", "--calls", "1"}, dir_.path());
  ASSERT_EQ(set.WaitExit(20), 0) << set.Output();
  const std::string roster = File("players.txt");
  auto first = std::make_unique<Board>(port_, "127.0.0.1");
  first->Send(Handshake(secret_, "[CRUMB]Ann Crumb"));
  first->At("Do You Need Instructions (Y/N)?", "N");
  first->At("Do you want to register to Play : ", "Y");
  first->At("Hit any key", "x");
  first->At("Steal any Pies:", "N");
  ASSERT_TRUE(first->Sees(kCartoonEnd)) << first->Got();
  first->Send("a");  // a throw, which only the turn's end would save
  ASSERT_TRUE(first->Sees("POINTS")) << first->Got();

  const std::string full = "the board CRUMB has 1 call on now, the most it may have at once";
  {
    Board second(port_, "127.0.0.1");
    second.Send(Handshake(secret_, "[CRUMB]Bo Crumb"));
    EXPECT_TRUE(second.Closes());
    EXPECT_EQ(second.Got(), std::string(1, '\0') + "Flanbash refused the call: " + full + ".\r\n");
    EXPECT_NE(Journal().find("rlogin call from 127.0.0.1 port "), std::string::npos) << Journal();
    EXPECT_NE(Journal().find(full), std::string::npos) << Journal();
    EXPECT_NE(File("flan.err").find(full), std::string::npos) << File("flan.err");
  }
  // Another board's calls are their own.
  {
    Board dux(port_, "127.0.0.2");
    dux.Send(Handshake(dux_secret_, "[DUX]Di Dux"));
    EXPECT_TRUE(dux.Sees("Do You Need Instructions (Y/N)?")) << dux.Got();
  }

  // systemd-socket-activate names the process of each call as it starts
  // it, and says when it ends: the first call's is the first named.
  const std::string spawned = Journal().substr(Journal().find(" as PID ") + 8);
  const std::string ended = "Child " + spawned.substr(0, spawned.find('.')) + " died";
  ASSERT_EQ(Journal().find(ended), std::string::npos) << Journal();
  first.reset();  // the board drops the connection mid-call
  const double dropped = Now();
  while (Journal().find(ended) == std::string::npos && Now() - dropped < 5) server_->Pump(0.01);
  EXPECT_LT(Now() - dropped, 1.0) << "the call's process outlived the dropped connection";
  bool admitted = false;
  while (!admitted && Now() - dropped < 2) {
    Board next(port_, "127.0.0.1");
    next.Send(Handshake(secret_, "[CRUMB]Cy Crumb"));
    admitted = next.Sees("Do You Need Instructions (Y/N)?", 2);
  }
  EXPECT_TRUE(admitted) << "the dropped call's place was not free within 2 seconds";
  EXPECT_EQ(File("players.txt"), roster) << "a dropped call saved something";
  EXPECT_NE(File("board_last.txt").find("\"CRUMB\",\""), std::string::npos) << File("board_last.txt");
}

// The throws of `first` as the victim's history tells them, and the points
// they moved: a hit gives the thrower 10 and the victim -5, a duck -5 and
// 5, a miss nothing.
struct ThrowsTold {
  int count = 0, points = 0, victim_points = 0;
  bool all_missed = true;
};
ThrowsTold ThrowsIn(const std::string& history, const std::string& first) {
  static const std::tuple<std::string, int, int> kSentences[] = {
      {"hit you right on the face. Hahahahaha....", 10, -5},
      {"threw a pie at you and you just had enough time to duck", -5, 5},
      {"completely missed you !!!   Phew...", 0, 0}};
  ThrowsTold told;
  std::istringstream lines(history);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with(first + "  ")) continue;
    for (const auto& [sentence, points, victim_points] : kSentences)
      if (line.find(sentence, first.size() + 2) != std::string::npos) {
        ++told.count;
        told.points += points;
        told.victim_points += victim_points;
        told.all_missed = told.all_missed && points == 0;
      }
  }
  return told;
}

// One caller of each board on the play board at once; each throws two pies
// at Mary Smith, then both turns end, the second saving over the first's:
// both newcomers keep their points and pies, and Mary's history both throws.
// The outcomes are drawn: the points each throw gave come from the history,
// and the board's total shows them (left blank when every throw missed, as
// a miss changes nothing).
TEST_F(RloginBoards, TwoBoardsCallersPlayingAtOnceLoseNothing) {
  Board crumb(port_, "127.0.0.1"), dux(port_, "127.0.0.2");
  crumb.Send(Handshake(secret_, "[CRUMB]Ann Crumb"));
  dux.Send(Handshake(dux_secret_, "[DUX]Di Dux"));
  for (Board* b : {&crumb, &dux}) {
    b->At("Do You Need Instructions (Y/N)?", "N");
    b->At("Do you want to register to Play : ", "Y");
  }
  for (Board* b : {&crumb, &dux}) b->At("Hit any key", "x");
  for (Board* b : {&crumb, &dux}) b->At("Steal any Pies:", "N");
  for (Board* b : {&crumb, &dux}) b->At(kCartoonEnd, "aa0");
  for (Board* b : {&crumb, &dux}) b->At("to any of the players ? (Y/N) ", "N");
  for (Board* b : {&crumb, &dux}) b->At("Get the last laugh!", "A");
  for (Board* b : {&crumb, &dux}) EXPECT_TRUE(b->Closes());
  const std::string history = File("FLAN1.HST");
  int mary_points = 120;
  for (const auto& [board, name, first] : {std::tuple{&crumb, "Ann Crumb", "Ann"}, std::tuple{&dux, "Di Dux", "Di"}}) {
    SCOPED_TRACE(name);
    const ThrowsTold told = ThrowsIn(history, first);
    mary_points += told.victim_points;
    EXPECT_EQ(told.count, 2) << "Mary's history:\n" << history;
    const std::string want = "\"" + std::string(name) + "\"," + std::to_string(100 + told.points) + ",13,";
    EXPECT_TRUE(RosterRow(name).starts_with(want)) << want << "\n" << File("players.txt") << "Mary's history:\n" << history;
    // The board as the caller saw it last, before the remark's screen.
    VtScreen screen;
    const std::string& got = board->Got();
    screen.Feed(got.substr(0, got.rfind("\x1b[2J", got.find("Do you want to leave a message"))));
    const std::string row = screen.Row(15);
    const size_t label = row.find("TOTAL POINTS =");
    ASSERT_NE(label, std::string::npos) << screen.Dump();
    const std::string field = row.substr(label + 14, 8);
    const size_t digits = field.find_first_not_of(' ');
    const std::string total =
        digits == std::string::npos ? "" : field.substr(digits, field.find_last_not_of(' ') + 1 - digits);
    EXPECT_EQ(total, told.all_missed ? "" : std::to_string(told.points))
        << screen.Dump() << "Mary's history:\n" << history;
  }
  // Both calls' throws reached Mary's points.
  EXPECT_TRUE(RosterRow("MARY SMITH").starts_with("\"MARY SMITH\"," + std::to_string(mary_points) + ","))
      << mary_points << "\n" << File("players.txt") << "Mary's history:\n" << history;
  EXPECT_NE(RosterRow("JOE CALLER"), "");
}

// Debian's rlogin client sends the local user's login name as the
// client-user-name, where a board's door client sends its secret: against
// the board's random secret it is refused with the plain line on the
// client's terminal; for a board whose secret is that name (here CRUMB's,
// set so for the test) the client's user plays the call.
TEST_F(RloginBoards, DebiansRloginClientIsRefusedThenPlaysWhenItsUserNameIsTheSecret) {
  ASSERT_EQ(access("/usr/bin/rsh-redone-rlogin", X_OK), 0) << "run-tests.sh installs rsh-redone-client";
  const passwd* me = getpwuid(geteuid());
  ASSERT_NE(me, nullptr);
  const std::vector<std::string> args = {"-l", "[CRUMB]Jane Doe", "-p", std::to_string(port_), "127.0.0.1"};
  {
    PtyProcess client("/usr/bin/rsh-redone-rlogin", args, dir_.path(), {"TERM=ansi-bbs"});
    EXPECT_TRUE(client.WaitFor("Flanbash refused the call: the secret of the board CRUMB is wrong.", 15))
        << client.Output();
    client.WaitExit(10);
  }
  {
    // The game's files are the current directory's, as the door's are.
    const int here = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    PosixFiles files;
    StoreBoardSecret(files, "CRUMB", me->pw_name);
    ASSERT_EQ(fchdir(here), 0);
    close(here);
  }
  PtyProcess client("/usr/bin/rsh-redone-rlogin", args, dir_.path(), {"TERM=ansi-bbs"});
  for (const auto& [sees, keys] : std::vector<std::pair<std::string, std::string>>{
           {"Do You Need Instructions (Y/N)?", "N"},
           {"Do you want to register to Play : ", "Y"},
           {"Hit any key", "x"},
           {"Steal any Pies:", "N0"},
           {"to any of the players ? (Y/N) ", "N"},
           {"Get the last laugh!", "A"}}) {
    ASSERT_TRUE(client.WaitFor(sees, 30)) << "waiting for " << sees << "; the client showed:\n" << client.Output();
    client.Type(keys);
  }
  EXPECT_TRUE(client.WaitFor("Returning to Crumb Castle", 30)) << client.Output();
  client.WaitExit(10);
  EXPECT_NE(RosterRow("Jane Doe"), "") << File("players.txt");
  EXPECT_NE(File("board_last.txt").find("\"CRUMB\""), std::string::npos);
}

}  // namespace
}  // namespace flan::testing
