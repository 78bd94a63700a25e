// Output to both screens: the cursor and colour codes, lines, sends and
// the coloured lines as each screen gets them.
#include <gtest/gtest.h>

#include "door/session/door.h"
#include "support/fake_env.h"

namespace flan::testing {
namespace {

const std::string E = "\x1b";

TEST(CursorCode, MovesToRowThenRight) {
  struct { int row, column; std::string want; } cases[] = {
      {13, 5, E + "[13H" + E + "[5C"},
      {1, 1, E + "[1H" + E + "[1C"},
      {25, 79, E + "[25H" + E + "[79C"},
  };
  for (const auto& c : cases) EXPECT_EQ(Readable(CursorCode(c.row, c.column)), Readable(c.want)) << c.row;
}

TEST(ColourCode, BrightForegroundsAndHalvesOutOfRange) {
  struct { int fore, back; std::string want; } cases[] = {
      {16, 8, E + "[1;37;47m"},  // 16 is bright 8
      {17, 0, "40m"},            // bright 9 is no colour: no foreground part, no ESC [
      {7, 9, E + "[0;37;"},      // no background part
      {12, 1, E + "[1;31;44m"},
      {-1, -1, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Readable(ColourCode(c.fore, c.back)), Readable(c.want)) << c.fore << " on " << c.back;
}

// A door with a caller on the line.
class RemoteDoor : public ::testing::Test {
 protected:
  RemoteDoor() {
    door.OpenSerialLine({"", "", "", "/dev/ttyS0", "2400 BAUD,N,8,1"});
    env.keyboard().output.clear();
  }
  std::string Local() { return Readable(env.keyboard().output); }
  std::string Caller() { return Readable(env.caller().output); }
  FakeEnv env;
  Door door{env};
};

TEST_F(RemoteDoor, LineEndsWithCrLocallyDoubledAndCrLfToTheCaller) {
  door.Line("Hello");
  EXPECT_EQ(Local(), "Hello<0D><0D><0A>");
  EXPECT_EQ(Caller(), "Hello<0D><0A>");
  door.Line();
  EXPECT_EQ(Caller(), "Hello<0D><0A><0D><0A>");
}

TEST_F(RemoteDoor, SendWritesTheTextAloneOnBothScreens) {
  door.Send("B");
  EXPECT_EQ(Local(), "B");
  EXPECT_EQ(Caller(), "B");
  door.Send("");
  EXPECT_EQ(Caller(), "B");
}

TEST_F(RemoteDoor, ColourLinesSetTheLocalColourAndSendTheirCodeToTheCaller) {
  struct { void (Door::*send)(std::string_view); std::string code; std::string local; } cases[] = {
      {&Door::SendRedLine, E + "[1;31;40m", E + "[0;91;40m"},
      {&Door::SendYellowLine, E + "[1;33;40m", E + "[0;93;40m"},
      {&Door::SendWhiteLine, E + "[1;37;40m", E + "[0;97;40m"},
  };
  for (const auto& c : cases) {
    env.keyboard().output.clear();
    env.caller().output.clear();
    door.UseColourCodes();
    (door.*c.send)("x");
    EXPECT_EQ(Caller(), Readable(c.code + "x\r\n"));
    EXPECT_EQ(Local(), Readable(c.local + "x\r\r\n"));
    env.caller().output.clear();
    door.UseMonoCodes();
    (door.*c.send)("x");
    EXPECT_EQ(Caller(), "x<0D><0A>");
    // The caller's colour code is gone with the line: the next one is plain.
    env.caller().output.clear();
    door.Line("y");
    EXPECT_EQ(Caller(), "y<0D><0A>");
  }
}

TEST_F(RemoteDoor, ClearScreenLeavesTheCallerOnRowThreeInYellow) {
  door.UseColourCodes();
  door.ClearScreen();
  EXPECT_EQ(Caller(), Readable(E + "[40m" + E + "[2J" + E + "[1H\r" + E + "[1;33;40m" + std::string(79, ' ') +
                               "\r\n\r\n"));
}

TEST_F(RemoteDoor, ShowAtPutsTheTextAfterTheCursorCode) {
  door.ShowAt(3, 10, "hi");
  EXPECT_EQ(Caller(), "\\e[3H\\e[10Chi");
}

}  // namespace
}  // namespace flan::testing
