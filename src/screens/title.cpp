/*
 * Draws the opening title, asks whether the caller wants instructions and, on a yes, pages through
 * the help screens. ShowTitle hands over to ShowHelp, which sends each screen built by HelpDrawing
 * and waits for a key after it. HelpDrawing puts a common frame above the text from HelpText and
 * turns the runs into the pieces that are sent. Screen text is kept as runs of row, column, colour
 * and characters, so the layout can be changed without touching the sending.
 */
#include "screens/title.h"

#include <string>

#include "screens/colours.h"
#include "screens/drawing.h"
#include "screens/steps.h"

namespace flan {

namespace {

// The numbers are ANSI colour codes: 35 is magenta, 33 yellow, 36 cyan, and 40 a black background.
// kPlain and kBody are both 37, white, and differ only in the flag.
constexpr DrawColour kFrame{true, 35, 40};
constexpr DrawColour kFrameTitle{true, 33, 40};
constexpr DrawColour kHeading{true, 36, 40};
constexpr DrawColour kPlain{false, 37, 40};
constexpr DrawColour kBody{true, 37, 40};
constexpr DrawColour kYellow{true, 33, 40};
constexpr DrawColour kRed{true, 31, 40};
constexpr DrawColour kGreen{true, 32, 40};

// Line-drawing characters of code page 437, sent as single bytes; the number beside each is its
// decimal code.
const char kVertical = '\xB3';    // 179
const char kJunction = '\xB4';    // 180
const char kLine = '\xC4';        // 196
const char kDoubleSide = '\xBA';  // 186

// `n` must not be negative: the cast would turn it into an enormous length.
std::string Times(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// The text of each help screen below its frame, in drawing order.
std::vector<DrawingRun> HelpText(int n) {
  // A string and not a char, because it is joined to literals below: adding a char to a literal
  // would move a pointer instead of appending.
  const std::string bar(1, kVertical);
  switch (n) {
    case 1:
      // Runs marked kFollows have no column of their own and continue where the run before them
      // ended, so their order matters. "stea", "l a" and "ny pies" join into "steal any pies" in
      // yellow, red and yellow.
      return {
          {7, 1, kHeading, "The rules are simple:"},
          {9, 4, kPlain, "Each day you are given 15 pies to throw. You may throw all or some of them."},
          {10, 4, kPlain, "On entering the play area you will be asked if you want to register. If you"},
          {11, 5, kPlain, "decide not to, you may view the scores but are not given any pies to throw."},
          {13, 4, kPlain, "Once registering you will be asked if you want to "},
          {13, kFollows, kYellow, "stea"},
          {13, kFollows, kRed, "l a"},
          {13, kFollows, kYellow, "ny pies"},
          {13, kFollows, kPlain, ". Odds are"},
          {14, 6, kPlain, "2 to 1 that you will be successful. If successful, you get five pies. If"},
          {15, 6, kPlain, "not you will lose five pies. From the list of users pick the letter beside"},
          {16, 6, kPlain, "the user to steal from. The program will report back what happens and"},
          {17, 6, kPlain, "will leave that player a message of what happened the next time they call."},
          {18, 6, kPlain, "Of course, this will change your and their pie count depending on what"},
          {19, 6, kPlain, "happened. For mercy's sake the limit of stolen pies is 10 on any one day"},
          {20, 6, kPlain, "on any one user."},
      };
    case 2:
      return {
          {7, 1, kHeading, "Playing the Game :"},
          {9, 7, kBody, "Next you will notice that you are told that there are 0 traps set for"},
          {10, 7, kBody, "you, if you are registering for the first time. Later, you may see a"},
          {11, 7, kBody, "number there telling you how many traps have been set for you."},
          {12, 7, kBody, "Who is it?..... pick out who might be after you!"},
          {14, 1, kHeading, "Pies :"},
          {16, 7, kBody, "Notice the number of pies you have on the left half of the screen."},
          {17, 7, kBody, "Flanbash will keep up with how many pies you have left. It is possible"},
          {18, 7, kBody, "to end up with no pies to throw. If two users stole pies from you and"},
          {19, 7, kBody, "you tried to unsuccessfully to steal some that makes 15 pies gone!"},
      };
    case 3:
      // The score table stands on the left and a paragraph runs down the right from column 46, row
      // by row. The upright line must stay in column 27: "Thrower" and three spaces from column 17
      // take ten columns, and the eleven dashes from column 16 also end just before it. Moving a
      // label means counting these again.
      return {
          {7, 1, kHeading, "Throwing Pies :"},
          {9, 4, kBody, "Pick out the letter of the user you want to throw at and watch what"},
          {10, 4, kBody, "happens in the little caption box on the lower left."},
          {12, 1, kHeading, "Scoring :"},
          {13, 25, kGreen, "Points"},
          {14, 17, kBody, "Thrower   " + bar + "   Target"},
          {14, 46, kBody, "Points are automatically totaled"},
          {15, 16, kBody, Times(kLine, 11) + kJunction + Times(kLine, 12)},
          {15, 46, kBody, "after each th, plus a running"},
          // The table: labels and numbers in red either side of the line.
          {16, 9, kRed, "Hit"},
          {16, 18, kRed, "+10"},
          {16, 27, kBody, bar},
          {16, 33, kRed, "-5"},
          {16, 46, kBody, "total is kept for the session."},
          {17, 9, kRed, "Miss"},
          {17, 20, kRed, "0"},
          {17, 27, kBody, bar},
          {17, 34, kRed, "0"},
          {18, 9, kRed, "Duck"},
          {18, 19, kRed, "-5"},
          {18, 27, kBody, bar},
          {18, 33, kRed, "+5"},
          {19, 7, kRed, "Duck/trap  -20"},
          {19, 27, kBody, bar},
          {19, 33, kRed, "+5"},
      };
    case 4:
      return {
          {7, 1, kHeading, "Winning the Game:"},
          {9, 4, kBody, "First player to 500 locks up the game and the winner is announced with"},
          {10, 4, kBody, "a hero screen, seen by the others when they enter the game. Also provided"},
          {11, 4, kBody, "with this game is an All Time Hero Screen. This is shown at the option of"},
          {12, 4, kBody, "the Sysop and is updated each time the game is played showing the all-time"},
          {13, 4, kBody, "high scorers and the current game leader."},
          {15, 1, kHeading, "Leaving Messages :"},
          {17, 4, kBody, "Just a little area to leave snide remarks to others. They will see it"},
          {18, 4, kBody, "when they call and also see the damage that has been done to them."},
      };
    // Screen 5, and also whatever number has no case above; a sixth screen needs a case of its own
    // besides a higher kHelpScreens.
    default:
      return {
          {7, 1, kHeading, "Setting Traps :"},
          {9, 4, kBody, "You must set a trap upon leaving. Pick the user that you know will"},
          {10, 4, kBody, "pick on you. Good chance to slow down the game leader too."},
          {12, 1, kHeading, "Have Fun:"},
          {13, 4, kBody, "Don't take anyone serious and you will have a ball. Good chance to"},
          {14, 4, kBody, "really have a good time win or lose. You will see a lot of reactions"},
          {15, 4, kBody, "from the players. My users have enjoyed the game and I hope you enjoy"},
          {16, 4, kBody, "it too."},
      };
  }
}

// Sets a prompt between blanks. Both prompts here come to 78 characters: 21 + 38 + 19 for the help
// screens and 21 + 33 + 24 for the title. If a prompt's words change, its padding has to change
// with them.
std::string Padded(std::string_view text, size_t before, size_t after) {
  return std::string(before, ' ') + std::string(text) + std::string(after, ' ');
}

void ShowHelp(Door& door, const CallColours& call) {
  SelectColourPair(door, call, 10);
  door.ClearScreen();
  for (int n = 1; n <= kHelpScreens; ++n) {
    SendDrawing(door, HelpDrawing(n), false);
    const bool last = n == kHelpScreens;
    door.ShowAt(last ? 23 : 22, 1, Padded("Press any Key to continue ( Q = Quit )", 21, 19));
    const Key key = door.GetKey();
    // The last screen waits for a key too, but then leaves whatever the key was. The return comes
    // before the clear, so the screen the caller stopped at is not wiped here.
    if (last || key == 'Q' || key == 'q') return;
    door.ClearScreen();
  }
}

}  // namespace

// The frame is 32 columns wide, a corner, 30 line characters and a corner, from column 22 to 53,
// which is why the right side stands at 53. It takes rows 2 to 4, and the texts start at row 7.
std::vector<std::string> HelpDrawing(int n) {
  const std::string rule = Times('\xCD', 30);  // 205
  std::vector<DrawingRun> runs = {
      {2, 22, kFrame, "\xC9" + rule + "\xBB"},
      {3, 22, kFrame, std::string(1, kDoubleSide)},
      {3, 25, kFrameTitle, "Flanbash's Help Screen #" + std::to_string(n)},
      {3, 53, kFrame, std::string(1, kDoubleSide)},
      {4, 22, kFrame, "\xC8" + rule + "\xBC"},
  };
  for (DrawingRun& run : HelpText(n)) runs.push_back(std::move(run));
  return DrawingPieces(DrawingBytes(runs));
}

void ShowTitle(Door& door, const CallColours& call, const std::function<void()>& drawn) {
  door.ClearScreen();
  SendDrawing(door, TitleDrawing(), true);
  door.ShowAt(23, 1, Padded("Do You Need Instructions (Y/N)? :", 21, 24));
  if (drawn) drawn();
  // Any answer other than "Y" skips the help.
  if (door.AskYesNo() != "Y") return;
  // A failure in the help is guarded under the help's own step number, apart from the title's.
  GuardUnexpectedFailures(kStepHelp, [&] { ShowHelp(door, call); });
}

}  // namespace flan
