// The title picture and the help screens: how they are cut into pieces,
// what stands where on a terminal, and the road through the help screens.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "gamefiles/colour_scheme.h"
#include "screens/drawing.h"
#include "screens/title.h"
#include "support/fake_env.h"
#include "support/vt_screen.h"

namespace flan::testing {
namespace {

// The prompt with its blanks is 21 + 38 + 19 = 78 characters, columns 2 to 79 of its row.
// Searching for all of it also checks that the blanks are sent.
const std::string kPrompt = std::string(21, ' ') + "Press any Key to continue ( Q = Quit )" + std::string(19, ' ');
const char kBlock = '\xDB', kLower = '\xDC', kUpper = '\xDF', kDark = '\xB2', kMedium = '\xB1', kLine = '\xC4';

// Whether `rest` begins with a code a drawing may hold: row, right, colour
// (reset, bright, fore- and background) or the save/restore pair.
bool KnownCode(std::string_view rest) {
  static const std::set<std::string> kColourParams = {"0", "1", "30", "31", "32", "33", "34", "35", "36", "37",
                                                      "40", "41", "42", "43", "44", "45", "46", "47"};
  if (rest.substr(0, 2) != "\x1b[") return false;
  // The first byte that is neither digit nor semicolon ends the code and tells its kind. A code
  // cut off before that byte finds none and is refused, which is how a piece cut inside a code
  // shows up.
  const size_t end = rest.find_first_not_of("0123456789;", 2);
  if (end == std::string_view::npos) return false;
  const std::string params(rest.substr(2, end - 2));
  switch (rest[end]) {
    case 'H':
    case 'C':
      // Exactly one number: a row code leaves the cursor in column 1 and a move to the right does
      // the rest, so the row;column form is refused.
      return !params.empty() && params.find(';') == std::string::npos;
    case 's':
    case 'u':
      return params.empty();
    case 'm':
      // Takes the parameters between semicolons one by one: in "1;33" at is 0, then 2, then 5,
      // which ends the loop. The <= lets an empty parameter be looked up, so a bare reset without
      // its 0 and a trailing semicolon are both refused.
      for (size_t at = 0; at <= params.size();) {
        const size_t semi = std::min(params.find(';', at), params.size());
        if (!kColourParams.count(params.substr(at, semi - at))) return false;
        at = semi + 1;
      }
      return true;
    default:
      return false;
  }
}

// Erases the three-byte save and restore codes wherever they stand, which leaves the bytes of the
// stream the pieces were cut from.
std::string WithoutJoins(std::string piece) {
  for (const char* join : {"\x1b[s", "\x1b[u"})
    for (size_t at = piece.find(join); at != std::string::npos; at = piece.find(join)) piece.erase(at, 3);
  return piece;
}

// Keeps the save and restore codes, so the result is what the caller receives when the pieces are
// sent with nothing between them.
std::string Joined(const std::vector<std::string>& pieces) {
  std::string all;
  for (const auto& p : pieces) all += p;
  return all;
}

// ANSI colour numbers as VtScreen gives them.
enum { kBlack, kRed, kGreen, kBrown, kBlue, kMagenta, kCyan, kWhite };

struct Drawing {
  const char* name;
  std::vector<std::string> pieces;
};

std::vector<Drawing> AllDrawings() {
  std::vector<Drawing> all = {{"title", TitleDrawing()}};
  // The names are indexed by n - 1 up to kHelpScreens, so a further help screen needs a further
  // name here.
  static const char* const kNames[] = {"help 1", "help 2", "help 3", "help 4", "help 5"};
  for (int n = 1; n <= kHelpScreens; ++n) all.push_back({kNames[n - 1], HelpDrawing(n)});
  return all;
}

TEST(Drawings, PiecesAreShortAndJoinedBySaveAndRestoreWithOnlyRowColumnAndColourCodes) {
  for (const Drawing& d : AllDrawings()) {
    SCOPED_TRACE(d.name);
    ASSERT_FALSE(d.pieces.empty());
    EXPECT_EQ(d.pieces.front().rfind("\x1b[40m", 0), 0u) << Readable(d.pieces.front());
    for (size_t p = 0; p < d.pieces.size(); ++p) {
      SCOPED_TRACE(p);
      const std::string& piece = d.pieces[p];
      EXPECT_LE(piece.size(), kPieceLimit);
      EXPECT_EQ(piece.rfind("\x1b[u", 0) == 0, p > 0);
      // A piece that has a successor ends by saving the cursor, and the successor begins by
      // restoring it, so the drawing goes on in the right place even if the cursor moved in
      // between. The last piece resets the colour instead.
      const std::string end = p + 1 < d.pieces.size() ? "\x1b[s" : "\x1b[0m";
      ASSERT_GE(piece.size(), end.size());
      EXPECT_EQ(piece.substr(piece.size() - end.size()), end);
      // Saves and restores only at the joins.
      EXPECT_EQ(piece.find("\x1b[s"), p + 1 < d.pieces.size() ? piece.size() - 3 : std::string::npos);
      EXPECT_EQ(piece.find("\x1b[u", 1), std::string::npos);
      // Every escape starts a known code, so no piece is cut inside one.
      for (size_t at = piece.find('\x1b'); at != std::string::npos; at = piece.find('\x1b', at + 1)) {
        EXPECT_TRUE(KnownCode(std::string_view(piece).substr(at))) << Readable(piece.substr(at, 12));
      }
    }
  }
  EXPECT_EQ(TitleDrawing().size(), size_t{kTitlePieces});
}

TEST(Drawings, CuttingKeepsTheBytesAndAsksForExactlyTheCount) {
  // 1018 bytes, with two codes side by side in the middle that a cut must not split. The stream
  // holds no save or restore of its own, so taking the joins out of the pieces must give it back
  // unchanged.
  const std::string stream = "\x1b[40m" + std::string(700, 'x') + "\x1b[12H\x1b[3C" + std::string(300, 'y') + "\x1b[0m";
  struct {
    size_t count;
    size_t want;
  } cases[] = {{0, 6}, {9, 9}, {12, 12}, {1, 6}};
  // Asking for 0 or 1 gives the six pieces this stream is cut into anyway; 9 and 12 are more than
  // that and are met exactly by cutting finer.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    std::vector<std::string> pieces = DrawingPieces(stream, c.count);
    EXPECT_EQ(pieces.size(), c.want);
    std::string back;
    for (const auto& p : pieces) {
      EXPECT_LE(p.size(), kPieceLimit);
      back += WithoutJoins(p);
    }
    EXPECT_EQ(back, stream);
  }
}

TEST(Drawings, ColourChangesNameOnlyWhatChanges) {
  const DrawColour yellow{true, 33, 40}, red_on_brown{true, 31, 43}, white{false, 37, 40};
  // The first colour is sent whole. From a to b brightness stays, so 31;43 is enough. For c
  // brightness must go, which takes a reset and then both colours again, sent before the blanks so
  // that they do not show b's brown. After c the cursor is at column value 5, so d at 20 is a move
  // of 15. For e the background is still 40 and is left out.
  const std::string bytes = DrawingBytes({{5, 0, yellow, "a"},
                                          {5, kFollows, red_on_brown, "b"},
                                          {5, 4, white, "c"},   // two cells on: blanks after the reset
                                          {5, 20, white, "d"},  // far: a move
                                          {7, 0, yellow, "e"}});
  EXPECT_EQ(Readable(bytes), Readable("\x1b[40m\x1b[5H\x1b[0;1;33;40ma\x1b[31;43mb\x1b[0;37;40m  c\x1b[15Cd"
                                      "\x1b[7H\x1b[1;33me\x1b[0m"));
}

class Title : public ::testing::Test {
 protected:
  Title() {
    // Puts the caller on a serial line, so the keys are typed at env.caller() and the output is
    // read from there.
    door.OpenSerialLine({"", "", "", "COM1", "2400 BAUD,N,8,1"});
    call.UseColour = true;
    // Pair 10 is bright magenta on blue, a colour no drawing uses.
    call.Colours = ParseColourScheme("1 0 14 1 3 0 7 0 1 0 1 0 1 0 1 0 1 0 13 1 1 0 12 4");
  }
  // Runs the title with the caller's keys; fails when it did not return.
  void Show(std::string_view keys) {
    // The keys are queued before the title starts, so they must hold an answer for each question
    // and prompt on the way through.
    env.caller().Type(keys);
    try {
      ShowTitle(door, call);
    } catch (const DoorExit& e) {
      // FAIL returns from Show alone. The test that called it goes on, and its later checks may
      // fail as a consequence.
      FAIL() << "the title ended the call: " << static_cast<int>(e.reason);
    }
  }
  int ScreensShown() {
    int n = 0;
    for (size_t at = Out().find("Help Screen #"); at != std::string::npos; at = Out().find("Help Screen #", at + 1)) ++n;
    return n;
  }
  const std::string& Out() { return env.caller().output; }
  // Must stand before door, which is built from it: members are constructed in the order of their
  // declaration.
  FakeEnv env;
  Door door{env};
  CallColours call;
  VtScreen vt;
};

TEST_F(Title, PictureAndQuestionStandInTheirPlaces) {
  Show("n");
  EXPECT_EQ(ScreensShown(), 0);
  // The first piece follows the code for row 1, column value 1.
  EXPECT_NE(Out().find("\x1b[1H\x1b[1C" + TitleDrawing()[0]), std::string::npos);
  EXPECT_NE(Out().find(Joined(TitleDrawing())), std::string::npos);
  vt.Feed(Out());
  EXPECT_EQ(vt.Text(23, 2, 78), std::string(21, ' ') + "Do You Need Instructions (Y/N)? :" + std::string(24, ' '));
  EXPECT_EQ(vt.Text(19, 46, 11), "Version 2.0");
  EXPECT_EQ(vt.Fore(19, 46), kCyan);
  EXPECT_TRUE(vt.Bold(19, 46));

  // Three white rules right of the pie.
  for (int row : {5, 11, 18}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(vt.Text(row, 42, 36), std::string(36, kLine));
    EXPECT_EQ(vt.Fore(row, 60), kWhite);
    EXPECT_FALSE(vt.Bold(row, 60));
  }
  // The name between them: bright cyan blocks on rows 6 to 17, lines of
  // red or white filling the rest of each row; nothing else out there.
  std::map<char, int> blocks;
  for (int row = 6; row <= 17; ++row) {
    // Row 11 holds the middle rule, checked above, whose white line is not part of the name.
    if (row == 11) continue;
    for (int col = 42; col <= 77; ++col) {
      SCOPED_TRACE(::testing::Message() << row << "," << col);
      const char c = vt.Text(row, col, 1)[0];
      if (c == kBlock || c == kLower || c == kUpper) {
        ++blocks[c];
        EXPECT_EQ(vt.Fore(row, col), kCyan);
        EXPECT_TRUE(vt.Bold(row, col));
      } else if (c == kLine) {
        EXPECT_TRUE(vt.Fore(row, col) == kRed || vt.Fore(row, col) == kWhite);
      } else {
        EXPECT_EQ(c, ' ');
      }
    }
  }
  // A blank cell passes the loop above, so an empty area would too; these counts make sure that
  // the name is really drawn.
  EXPECT_GT(blocks[kBlock], 100);
  EXPECT_GT(blocks[kLower], 5);
  EXPECT_GT(blocks[kUpper], 5);

  // Speed lines: ">" rows in bright cyan, line rows in cyan and blue.
  for (int row : {4, 8, 13, 19}) {
    EXPECT_EQ(vt.Text(row, 1, 6), "> > > ") << row;
    EXPECT_EQ(vt.Fore(row, 1), kCyan);
    EXPECT_TRUE(vt.Bold(row, 1));
  }
  for (auto [row, colour] : {std::pair{6, kCyan}, {10, kCyan}, {15, kBlue}}) {
    EXPECT_EQ(vt.Text(row, 3, 10), std::string(10, kLine)) << row;
    EXPECT_EQ(vt.Fore(row, 5), colour) << row;
  }
}

TEST_F(Title, PieIsWidestInTheMiddleWithYellowShadesLeftAndRedBlocksRight) {
  Show("N");
  vt.Feed(Out());
  int widest = 0, brown_cells = 0;
  std::vector<int> widths;
  for (int row = 1; row <= 25; ++row) {
    int left = 0, right = 0;
    // Starts one column left of the pie's limit of 21, so that a cell drawn too far left is seen
    // and fails the check on left.
    for (int col = 20; col <= 41; ++col) {
      const char c = vt.Text(row, col, 1)[0];
      if (c == kDark || c == kMedium || c == kBlock || c == kLower || c == kUpper) {
        if (!left) left = col;
        right = col;
        if (vt.Back(row, col) == kBrown) ++brown_cells;
      }
    }
    const int width = left ? right - left + 1 : 0;
    // widths[row - 1] belongs to the row, and 0 stands for a row without pie cells. The checks
    // after the loop rely on an entry for all 25 rows.
    widths.push_back(width);
    if (width == 0) continue;
    SCOPED_TRACE(row);
    EXPECT_GE(left, 21);
    EXPECT_LE(right, 41);
    EXPECT_EQ(vt.Fore(row, left), kBrown);  // bright yellow
    EXPECT_TRUE(vt.Bold(row, left));
    const char edge = vt.Text(row, left, 1)[0];
    EXPECT_TRUE(edge == kDark || edge == kMedium);
    // The top and bottom rows, 3 and 20, are left out: their right edge need not be red.
    if (row > 3 && row < 20) {
      EXPECT_EQ(vt.Fore(row, right), kRed);
      EXPECT_TRUE(vt.Bold(row, right));
    }
    widest = std::max(widest, width);
  }
  // Rows 3 to 20, widest on 11 and 12, narrowing both ways.
  EXPECT_EQ(widths[1], 0);
  EXPECT_GT(widths[2], 0);
  EXPECT_GT(widths[19], 0);
  EXPECT_EQ(widths[20], 0);
  EXPECT_EQ(widths[10], widest);
  EXPECT_EQ(widths[11], widest);
  // Compares each row with the one above, from rows 3 and 4 to rows 10 and 11; the next loop does
  // the same downwards, from rows 12 and 13 to rows 19 and 20. Equal neighbours pass.
  for (int row = 4; row <= 11; ++row) EXPECT_LE(widths[row - 2], widths[row - 1]) << row;
  for (int row = 12; row <= 19; ++row) EXPECT_GE(widths[row - 1], widths[row]) << row;
  // Since equal neighbours pass, a plain rectangle would satisfy both loops. The end rows must
  // therefore be more than six cells narrower than the middle.
  EXPECT_LT(widths[2], widest - 6);
  EXPECT_LT(widths[19], widest - 6);
  EXPECT_GT(brown_cells, 20);  // red on a yellow background
}

TEST_F(Title, HelpScreensEndOnQuitAfterOneToFourAndOnAnyKeyAfterFive) {
  struct {
    const char* keys;
    int screens;
  } cases[] = {
      {"x?N", 0},          // other keys are no answer
      {"yq", 1},           // "q" and "Q" quit from screens 1 to 4
      {"Y Q", 2},
      {"Y12q", 3},
      {"Y123Q", 4},
      {"y1234q", 5},       // on screen 5 "q" is just a key
      {"Y1234\r", 5},
  };
  // In "Y12q" the Y opens screen 1, the 1 and the 2 lead on to screens 2 and 3, and q quits there:
  // three screens. Door and terminal serve all cases, so the output is cleared before each.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    env.caller().output.clear();
    Show(c.keys);
    EXPECT_EQ(ScreensShown(), c.screens);
    // Screens 1 to 4 prompt on row 22, screen 5 on row 23.
    int prompts_22 = 0;
    for (size_t at = Out().find("\x1b[22H\x1b[1C" + kPrompt); at != std::string::npos;
         at = Out().find("\x1b[22H\x1b[1C" + kPrompt, at + 1))
      ++prompts_22;
    // A prompt on row 22 comes with each of the first four screens shown, so a road through all
    // five still counts four; the fifth screen's prompt is looked for on row 23.
    EXPECT_EQ(prompts_22, std::min(c.screens, 4));
    EXPECT_EQ(Out().find("\x1b[23H\x1b[1C" + kPrompt) != std::string::npos, c.screens == 5);
  }
}

TEST_F(Title, OnlyTheHelpColourPairDependsOnUseColour) {
  // Pair 10 of the fixture's scheme is 13 on 1: bright magenta, 1;35, on blue, 44.
  const std::string pair10 = "\x1b[1;35;44m";
  for (bool use : {true, false}) {
    SCOPED_TRACE(use);
    call.UseColour = use;
    env.caller().output.clear();
    Show("Y1234x");
    EXPECT_EQ(Out().find(pair10) != std::string::npos, use);
    // Chosen before the first help screen's clearing.
    if (use) {
      // The search for the clearing starts at the question, so that one sent before the title
      // picture is not taken for the help screen's.
      EXPECT_LT(Out().find(pair10), Out().find("\x1b[2J", Out().find("(Y/N)")));
    }
    // The drawings carry their own colour codes and must arrive byte for byte the same with colour
    // on and off.
    EXPECT_NE(Out().find(Joined(TitleDrawing())), std::string::npos);
    for (int n = 1; n <= kHelpScreens; ++n) EXPECT_NE(Out().find(Joined(HelpDrawing(n))), std::string::npos) << n;
  }
}

TEST(HelpScreens, FramesTextsAndColoursStandWhereTheyBelong) {
  // Rows and column values (the text starts one column to the right).
  struct Cell {
    // column is how far the cursor moves right from column 1, so a text with value 22 is looked
    // for at terminal column 23.
    int screen, row, column;
    std::string text;
    int fore;
    bool bright;
  } cells[] = {
      {1, 2, 22, "\xC9\xCD\xCD", kMagenta, true},
      {1, 2, 51, "\xCD\xCD\xBB", kMagenta, true},
      {1, 3, 22, "\xBA  Flanbash's Help Screen #1   \xBA", kMagenta, true},
      {4, 3, 25, "Flanbash's Help Screen #4", kBrown, true},
      {2, 3, 53, "\xBA", kMagenta, true},
      {5, 4, 22, std::string("\xC8").append(30, '\xCD').append("\xBC"), kMagenta, true},
      {1, 7, 1, "The rules are simple:", kCyan, true},
      {1, 9, 4, "Each day you are given 15 pies to throw.", kWhite, false},
      {1, 11, 5, "decide not to,", kWhite, false},
      {1, 13, 51, "to ", kWhite, false},
      {1, 13, 54, "stea", kBrown, true},
      {1, 13, 58, "l a", kRed, true},
      {1, 13, 61, "ny pies", kBrown, true},
      {1, 13, 68, ". Odds are", kWhite, false},
      {1, 20, 6, "on any one user.", kWhite, false},
      {2, 7, 1, "Playing the Game :", kCyan, true},
      {2, 14, 1, "Pies :", kCyan, true},
      {2, 19, 7, "you tried to unsuccessfully to steal some that makes 15 pies gone!", kWhite, true},
      {3, 12, 1, "Scoring :", kCyan, true},
      {3, 13, 25, "Points", kGreen, true},
      {3, 14, 17, "Thrower   \xB3   Target", kWhite, true},
      {3, 15, 16, std::string(11, '\xC4') + "\xB4" + std::string(12, '\xC4'), kWhite, true},
      {3, 15, 46, "after each th, plus a running", kWhite, true},
      {3, 16, 9, "Hit", kRed, true},
      {3, 16, 18, "+10", kRed, true},
      {3, 16, 33, "-5", kRed, true},
      {3, 16, 46, "total is kept for the session.", kWhite, true},
      {3, 17, 9, "Miss", kRed, true},
      {3, 17, 20, "0", kRed, true},
      {3, 17, 34, "0", kRed, true},
      {3, 18, 19, "-5", kRed, true},
      {3, 18, 33, "+5", kRed, true},
      {3, 19, 7, "Duck/trap  -20", kRed, true},
      {3, 19, 33, "+5", kRed, true},
      {4, 15, 1, "Leaving Messages :", kCyan, true},
      {4, 13, 4, "high scorers and the current game leader.", kWhite, true},
      {5, 12, 1, "Have Fun:", kCyan, true},
      {5, 16, 4, "it too.", kWhite, true},
  };
  for (const Cell& c : cells) {
    SCOPED_TRACE(::testing::Message() << "screen " << c.screen << " row " << c.row << " column " << c.column);
    // A fresh terminal for each entry, so that nothing left by another screen's drawing can
    // satisfy it.
    VtScreen vt;
    vt.Feed(Joined(HelpDrawing(c.screen)));
    EXPECT_EQ(vt.Text(c.row, c.column + 1, static_cast<int>(c.text.size())), c.text);
    // Colour is checked at the text's first cell alone, so a text that changes colour needs an
    // entry for each part. On screen 1, row 13, "stea" at 54, "l a" at 58 and "ny pies" at 61
    // follow one another directly.
    EXPECT_EQ(vt.Fore(c.row, c.column + 1), c.fore);
    EXPECT_EQ(vt.Bold(c.row, c.column + 1), c.bright);
    EXPECT_EQ(vt.Back(c.row, c.column + 1), kBlack);
  }
  // The table's line in bright white on every row of it.
  VtScreen vt;
  vt.Feed(Joined(HelpDrawing(3)));
  for (int row = 14; row <= 19; ++row) {
    // The line is at terminal column 28: "Thrower" and three blanks, ten cells, start at 18. On
    // row 15 eleven dashes from column 17 lead up to the crossing.
    EXPECT_EQ(vt.Text(row, 28, 1), row == 15 ? "\xB4" : "\xB3") << row;
    EXPECT_EQ(vt.Fore(row, 28), kWhite);
    EXPECT_TRUE(vt.Bold(row, 28));
  }
  // Nothing below row 20 or left of the texts' columns.
  for (int n = 1; n <= kHelpScreens; ++n) {
    VtScreen screen;
    screen.Feed(Joined(HelpDrawing(n)));
    // The prompts on rows 22 and 23 are sent apart from the drawings, which must leave these rows
    // empty.
    for (int row = 21; row <= 25; ++row) EXPECT_EQ(screen.Row(row), "") << n << " " << row;
    EXPECT_EQ(screen.Row(1), "") << n;
  }
}

}  // namespace
}  // namespace flan::testing
