#include <gtest/gtest.h>

#include "door/door.h"
#include "support/fake_env.h"

namespace flan::testing {
namespace {

const std::string E = "\x1b";

TEST(PositionCursor, CodesMoveToRowThenRight) {
  struct { int row, column; std::string want; } cases[] = {
      {13, 5, E + "[13H" + E + "[5C"},
      {1, 1, E + "[1H" + E + "[1C"},
      {25, 79, E + "[25H" + E + "[79C"},
  };
  FakeEnv env;
  Door door(env);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    door.CursorRow = c.row;
    door.CursorColumn = c.column;
    door.PositionCursor();
    EXPECT_EQ(Readable(door.CursorCode), Readable(c.want));
    EXPECT_EQ(door.PendingText, c.want);
  }
}

TEST(SetColour, CodesAndTheLoweredForeground) {
  struct { int fore, back; std::string want; int fore_after; } cases[] = {
      {14, 0, E + "[1;33;40m", 6},
      {7, 1, E + "[0;37;44m", 7},
      {8, 0, E + "[0;37;40m", 8},
      {9, 7, E + "[1;34;47m", 1},
      {15, 0, E + "[1;37;40m", 7},
      {16, 8, E + "[1;37;47m", 8},
      {17, 0, "40m", 9},         // no foreground part, no ESC [
      {7, 9, E + "[0;37;", 7},   // no background part
      {-1, -1, "", -1},
  };
  FakeEnv env;
  Door door(env);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fore) + " on " + std::to_string(c.back));
    door.ForeColour = c.fore;
    door.BackColour = c.back;
    door.SetColour();
    EXPECT_EQ(Readable(door.ColourCode), Readable(c.want));
    EXPECT_EQ(door.PendingText, c.want);
    EXPECT_EQ(door.ForeColour, c.fore_after);
  }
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

TEST_F(RemoteDoor, SendLineEndsWithCrLocallyDoubledAndCrLfToTheCaller) {
  door.PendingPrefix = "<p>";
  door.Line("Hello");
  EXPECT_EQ(Local(), "Hello<0D><0D><0A>");
  EXPECT_EQ(Caller(), "<p>Hello<0D><0A>");
  EXPECT_EQ(door.PendingText, "");
  EXPECT_EQ(door.PendingPrefix, "");
  door.Line();
  EXPECT_EQ(Caller(), "<p>Hello<0D><0A><0D><0A>");
}

TEST_F(RemoteDoor, SendTextSendsPrefixAndTextOnBothScreens) {
  door.PendingPrefix = "A";
  door.Send("B");
  EXPECT_EQ(Local(), "AB");
  EXPECT_EQ(Caller(), "AB");
  door.Send("");
  EXPECT_EQ(Caller(), "AB");
}

TEST_F(RemoteDoor, ColourLinesSetTheLocalColourAndSendTheirCodeToTheCaller) {
  struct { void (Door::*send)(); std::string code; std::string local; } cases[] = {
      {&Door::SendRedLine, E + "[1;31;40m", E + "[0;91;40m"},
      {&Door::SendYellowLine, E + "[1;33;40m", E + "[0;93;40m"},
      {&Door::SendWhiteLine, E + "[1;37;40m", E + "[0;97;40m"},
  };
  for (const auto& c : cases) {
    env.keyboard().output.clear();
    env.caller().output.clear();
    door.UseColourCodes();
    door.PendingText = "x";
    (door.*c.send)();
    EXPECT_EQ(Caller(), Readable(c.code + "x\r\n"));
    EXPECT_EQ(Local(), Readable(c.local + "x\r\r\n"));
    env.caller().output.clear();
    door.UseMonoCodes();
    door.PendingText = "x";
    (door.*c.send)();
    EXPECT_EQ(Caller(), "x<0D><0A>");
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

TEST(NumberText, SignPositionAndWholeNumbers) {
  struct { double value; std::string want; } cases[] = {
      {15, " 15"}, {-5, "-5"}, {0, " 0"}, {100000, " 100000"}, {2.5, " 2.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.want) << c.value;
}

TEST(NumberValue, LeadingNumberWithBlanksSkipped) {
  struct { std::string text; double want; } cases[] = {
      {"00 B", 0}, {"200 ", 200}, {" 1 2x", 12}, {"-5", -5}, {"abc", 0}, {"", 0}, {"3.5.1", 3.5},
      {"1020 trailing", 1020},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberValue(c.text), c.want) << c.text;
}

}  // namespace
}  // namespace flan::testing
