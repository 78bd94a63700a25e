// A board's callers over rlogin end to end, the door started as a socket
// unit starts it: systemd-socket-activate accepts each connection on
// loopback and runs `flanbash --rlogin` on it (inetd style). A scripted
// board speaks the handshake from 127.0.0.1 (the board's address) or
// 127.0.0.2 (another): each refusal tells the board why in one line, logs
// the address and the reason, and writes nothing of the game; an admitted
// caller plays under the board's name, and a name another player holds
// makes the caller choose one, which the board's name keeps.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "rlogin_board.h"

namespace flan::testing {
namespace {

using RloginCall = RloginServer;

TEST_F(RloginCall, TheBoardsCallerPlaysUnderItsNameWithNoPasswordAndLeavesForTheBoard) {
  Board board(port_, "127.0.0.1");
  ASSERT_TRUE(board.Connected());
  board.Send(Handshake(secret_, "[CRUMB]Jane  Doe "));
  PlaysToTheEnd(board);
  EXPECT_TRUE(board.Sees("Leaving Flanbash and Returning to Crumb Castle")) << board.Got();
  EXPECT_TRUE(board.Closes());
  // One NUL answers the handshake; the line is 8-bit clean from there: no
  // telnet offer, the pictures' code page 437 bytes as they are.
  EXPECT_EQ(board.Got().substr(0, 1), std::string(1, '\0'));
  EXPECT_EQ(board.Got().find('\xFF'), std::string::npos);
  EXPECT_NE(board.Got().find('\xB1'), std::string::npos);
  for (const char* asked : {"Please type your First name", "Password", "Do you want color"})
    EXPECT_EQ(board.Got().find(asked), std::string::npos) << asked;
  EXPECT_NE(File("players.txt").find("\"Jane Doe\",100,"), std::string::npos) << File("players.txt");
  EXPECT_NE(File("vouchers.txt").find("\"Jane Doe\",\"BOARD CRUMB\""), std::string::npos) << File("vouchers.txt");

  // A one-word name is a handle, played as it is.
  Board handle(port_, "127.0.0.1");
  handle.Send(Handshake(secret_, "[crumb]Zed", "xtrn=FLANBASH"));
  PlaysToTheEnd(handle);
  EXPECT_TRUE(handle.Closes());
  EXPECT_NE(File("players.txt").find("\"Zed\",100,"), std::string::npos) << File("players.txt");
}

TEST_F(RloginCall, EachRefusalTellsTheBoardAndTheLogAndWritesNothingOfTheGame) {
  const struct {
    const char* source;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"127.0.0.2", Handshake(secret_, "[CRUMB]Jane Doe"), "the board CRUMB does not call from 127.0.0.2"},
      {"127.0.0.1", Handshake(secret_ + "x", "[CRUMB]Jane Doe"), "the secret of the board CRUMB is wrong"},
      {"127.0.0.1", Handshake(secret_, "[DUX]Jane Doe"), "no board here has the tag DUX"},
      {"127.0.0.1", Handshake(secret_, "Jane Doe"), "[TAG]"},
      {"127.0.0.1", Handshake(secret_, "[CRUMB]Jane\x1b[2JDoe"), "control"},
      {"127.0.0.1", Handshake(secret_, "[CRUMB]" + std::string(300, 'J')), "long"},
      {"127.0.0.1", Handshake(secret_, "[CRUMB]Jane Doe of the Very Long Name Castle"), "longer than 28 characters"},
      // Half a handshake, and the board waits: refused at 10 seconds.
      {"127.0.0.1", std::string(1, '\0') + secret_ + '\0' + "[CRUMB]Jane", "within 10 seconds"},
  };
  const std::string roster = File("players.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    Board board(port_, c.source);
    ASSERT_TRUE(board.Connected());
    const double start = Now();
    board.Send(c.bytes);
    EXPECT_TRUE(board.Sees("Flanbash refused the call: ", 15)) << board.Got();
    EXPECT_TRUE(board.Sees(c.reason, 1)) << board.Got();
    EXPECT_TRUE(board.Closes());
    EXPECT_LT(Now() - start, 13);
    EXPECT_EQ(board.Got().find("Jane"), std::string::npos) << "the handshake's bytes came back";
    EXPECT_EQ(board.Got().find("\x1b[6n"), std::string::npos) << "a refused board's terminal was asked";
    const std::string log = File("flan.err");
    const std::string last = log.substr(log.rfind("Flanbash ", log.size() - 2));
    EXPECT_NE(last.find("ERROR 70 at line 126"), std::string::npos) << last;
    EXPECT_NE(last.find("rlogin call from " + std::string(c.source) + " port "), std::string::npos) << last;
    EXPECT_NE(last.find(c.reason), std::string::npos) << last;
    EXPECT_NE(Journal().find("rlogin call from " + std::string(c.source) + " port "), std::string::npos) << Journal();
    EXPECT_NE(Journal().find(c.reason), std::string::npos) << Journal();
  }
  EXPECT_EQ(File("players.txt"), roster);
  EXPECT_EQ(access((dir_.path() + "/vouchers.txt").c_str(), F_OK), -1);
}

TEST_F(RloginCall, AHeldNameMakesTheBoardsCallerChooseOneWhichTheNextCallPlays) {
  {
    Board board(port_, "127.0.0.1");
    board.Send(Handshake(secret_, "[CRUMB]Mary Smith"));
    board.At("Mary Smith is another player's name in this game: choose a name of your own.", "");
    board.At("Please type your First name : ", "mary\r");
    board.At(" Now type your last name please : ", "crumb\r");
    board.At(" < Do I have it right (y/n) ", "y\r");
    PlaysToTheEnd(board);
    EXPECT_TRUE(board.Closes());
  }
  EXPECT_NE(File("players.txt").find("\"Mary Crumb\",100,"), std::string::npos) << File("players.txt");
  EXPECT_NE(File("players.txt").find("\"MARY SMITH\",120,"), std::string::npos);
  EXPECT_NE(File("board_names.txt").find("\"[CRUMB]Mary Smith\",\"Mary Crumb\""), std::string::npos);
  // The next call of the board's Mary Smith is Mary Crumb's, unasked.
  Board again(port_, "127.0.0.1");
  again.Send(Handshake(secret_, "[CRUMB]Mary Smith"));
  again.At("Do You Need Instructions (Y/N)?", "N");
  again.At("Hit any key", "x");
  EXPECT_TRUE(again.Sees("traps set for you")) << again.Got();
  EXPECT_EQ(again.Got().find("another player's name"), std::string::npos);
}

}  // namespace
}  // namespace flan::testing
