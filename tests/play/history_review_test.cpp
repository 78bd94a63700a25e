// The history review: its screens, paging and keys, and a delete that keeps
// what other lines appended while the player read.
#include <gtest/gtest.h>

#include "door/session/door.h"
#include "gamefiles/history.h"
#include "gamefiles/roster.h"
#include "play/history_review.h"
#include "support/fake_env.h"
#include "support/vt_screen.h"
#include "support/expect_error.h"

namespace flan::testing {
namespace {

// Files that let another line append to a history file right after the
// review has read it.
class AppendAfterFirstRead : public FakeFiles {
 public:
  // The content is taken before the append, so the review gets the file without the new entry
  // while the disk already holds it. Clearing inject limits this to one read; later reads see the
  // appended text as ordinary content.
  std::optional<FileEnd> ReadEnd(const std::string& path, long long max_bytes) override {
    auto content = FakeFiles::ReadEnd(path, max_bytes);
    if (path == inject_path && !inject.empty()) {
      FakeFiles::Append(path, inject);
      inject.clear();
    }
    return content;
  }
  std::string inject_path, inject;
};

// Hands the review the appending files in place of FakeEnv's own; the tests reach the same object
// through files_ to fill, inject and inspect.
class ReviewEnv : public FakeEnv {
 public:
  Files& files() override { return files_; }
  AppendAfterFirstRead files_;
};

class Review : public ::testing::Test {
 protected:
  Review() {
    call.CallerSlot = 2;
    roster[2] = {"Jane Doe", 135, 0, 15, 0, 0, 0};
    roster.NameAtLoad[2] = "Jane Doe";  // on the roster since before this call
  }
  void Put(const std::string& text) { env.files_.Put("FLAN2.HST", text); }
  std::string File() { return env.files_.Get("FLAN2.HST"); }
  void Run() { HistoryReview(door, call, roster); }
  std::string Screen() { return Readable(env.keyboard().output); }
  // Counts in the raw output, not on the drawn screen, so text that a later page cleared still
  // counts.
  size_t Count(const std::string& what) {
    size_t n = 0;
    for (size_t at = env.keyboard().output.find(what); at != std::string::npos;
         at = env.keyboard().output.find(what, at + 1))
      ++n;
    return n;
  }

  // env comes first because door is built from it, and members are constructed in the order
  // declared.
  ReviewEnv env;
  Door door{env};
  CallState call;
  PlayerRoster roster;
};

TEST_F(Review, ShowsItemsThenScoreAndKeepsTheFileOnN) {
  const std::string text = EntryBytes(ThrowLine("Bob", kStraightHit)) + EntryBytes(TheftBlock("Bob Roe"));
  Put(text);
  env.keyboard().Type("xqN");
  Run();
  const std::string& out = env.keyboard().output;
  size_t opening = out.find("Well...well.. looks like you've been the target for some");
  size_t item = out.find("Bob  hit you right on the face. Hahahahaha....\r\r\n");
  size_t split = out.find("How does that make you feel?   Real dumb\r\r\nright? \r\r\n");
  size_t score = out.find("\n            Your current score is  135\r\r\n"
                          "            Do you Want to Delete this file ? (Y/N)\r\r\n");
  ASSERT_NE(opening, std::string::npos);
  ASSERT_NE(item, std::string::npos);
  ASSERT_NE(split, std::string::npos);
  ASSERT_NE(score, std::string::npos);
  EXPECT_LT(opening, item);
  EXPECT_LT(item, split);
  EXPECT_LT(split, score);
  // Two items are far from a full page. This prompt is spelt unlike the opening's "<<Press any
  // Key>>", so the count leaves that one out.
  EXPECT_EQ(Count(" << Press Any Key >>"), 0u);
  EXPECT_NE(out.find("of the users.  Let's take a look at your adventures.    "), std::string::npos);
  EXPECT_NE(out.find("<<Press any Key>>"), std::string::npos);
  EXPECT_EQ(File(), text);
  EXPECT_TRUE(env.keyboard().keys.empty());  // "q" is no answer; "N" is
}

TEST_F(Review, PausesAfterEveryTwentyOneItems) {
  // A pause follows each 21st item even when nothing comes after it: 21 items give one, 42 give
  // two, and 45 still two, the last three standing on a short page.
  struct {
    int items;
    size_t pauses;
  } cases[] = {{20, 0}, {21, 1}, {22, 1}, {42, 2}, {45, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.items);
    std::string text;
    for (int i = 1; i <= c.items; ++i) text += "item" + std::to_string(i) + "\r\n";
    Put(text);
    env.keyboard().output.clear();
    // One key for the opening and one for each pause, then the answer: 45 items take three spaces
    // and the n.
    env.keyboard().Type(std::string(1 + c.pauses, ' ') + "n");
    Run();
    EXPECT_EQ(Count(" << Press Any Key >>"), c.pauses);
    EXPECT_TRUE(env.keyboard().keys.empty());
    if (c.items >= 22) {
      // Item 22 comes after the first pause, on a cleared page.
      size_t pause = env.keyboard().output.find(" << Press Any Key >>");
      EXPECT_LT(pause, env.keyboard().output.find("item22\r"));
      EXPECT_GT(pause, env.keyboard().output.find("item21\r"));
    }
  }
}

TEST_F(Review, YesRemovesOnlyWhatWasShown) {
  const std::string shown = EntryBytes(ThrowLine("Bob", kMissed));
  const std::string later = EntryBytes(RemarkBlock("Ann Poe", {"Too slow!"}));
  Put(shown);
  // The append lands after the review's read and before the answer, so the delete finds a file
  // longer than the one shown.
  env.files_.inject_path = "FLAN2.HST";
  env.files_.inject = later;
  env.keyboard().Type(" y");
  Run();
  EXPECT_EQ(File(), later);
  EXPECT_EQ(env.keyboard().output.find("Too slow!"), std::string::npos);
  // The injection is used up, so this run shows the later entry itself; removing all of it leaves
  // no file rather than an empty one.
  env.keyboard().Type(" Y");
  Run();
  EXPECT_EQ(File(), "<missing>");
  // Without the history's lock, an entry that another line appends in the middle of the delete
  // could be lost.
  EXPECT_TRUE(env.files_.locks_taken.count("FLAN2.LCK"));
}

// A file far beyond what any read takes whole (someone's history grown
// without bound) no longer ends the owner's every call: the review shows
// its newest part and "Y" removes it all, keeping what came since.
TEST_F(Review, AnOversizedFileShowsItsNewestPartAndCanBeDeleted) {
  const std::string old_line = std::string(998, 'o') + "\r\n";
  std::string text = "oldest line\r\n";
  text.reserve(static_cast<size_t>(kLargestFileRead) + 4096);
  while (text.size() <= static_cast<size_t>(kLargestFileRead)) text += old_line;
  for (int k = 1; k <= 3; ++k) text += EntryBytes(ThrowLine("Newest" + std::to_string(k), kMissed));
  Put(text);
  text.clear();
  const std::string later = EntryBytes(RemarkBlock("Ann Poe", {"Too slow!"}));
  env.files_.inject_path = "FLAN2.HST";
  env.files_.inject = later;
  // The newest megabyte is about 1050 lines of a thousand bytes: some 50
  // pages, each ended by a key.
  env.keyboard().Type(std::string(60, ' ') + "y");
  // More spaces are queued than there are stops; those left over reach the delete question, which
  // passes over them until the y.
  ASSERT_NO_THROW(Run());
  const std::string& out = env.keyboard().output;
  EXPECT_EQ(out.find("oldest line"), std::string::npos);
  const size_t newest = out.find("Newest3  completely missed you !!!   Phew...\r\r\n");
  ASSERT_NE(newest, std::string::npos);
  EXPECT_LT(newest, out.find("Do you Want to Delete this file ? (Y/N)"));
  EXPECT_GT(Count(" << Press Any Key >>"), 40u);
  // Only whole lines are shown: the part begins at a line's start.
  const size_t first = out.find(std::string(10, 'o'));
  // A part cut inside a line would open with a shorter run than the full 998. Searching for ten
  // letters skips the double o of "looks" in the opening.
  EXPECT_EQ(out.find_first_not_of('o', first) - first, 998u);
  EXPECT_EQ(File(), later);
}

// With no file there is no delete question: one key ends the review, and no file may come into
// being.
TEST_F(Review, MissingFileShowsTheEmptyHistoryScreen) {
  env.keyboard().Type("k");
  Run();
  VtScreen vt;
  vt.Feed(env.keyboard().output);
  EXPECT_EQ(vt.Text(9, 11, 65), "                   Looks like your lucky day                     ");
  EXPECT_EQ(vt.Text(10, 11, 65), "                   No one has thrown pies at you                 ");
  EXPECT_EQ(vt.Text(11, 11, 65), "                   Since last night!                             ");
  EXPECT_EQ(vt.Text(13, 11, 65), "                        Hit any key                              ");
  // The blank rows are 65 blanks each, written over whatever was there.
  for (int row : {7, 8, 12, 14, 15}) {
    SCOPED_TRACE(row);
    const std::string at = "\x1b[" + std::to_string(row) + "H\x1b[10C" + std::string(65, ' ');
    size_t found = env.keyboard().output.find(at);
    ASSERT_NE(found, std::string::npos);
    // One more blank here would mean a row wider than 65, which the search above would accept by
    // itself.
    EXPECT_NE(env.keyboard().output[found + at.size()], ' ');
  }
  EXPECT_EQ(File(), "<missing>");
  EXPECT_TRUE(env.keyboard().keys.empty());
}

TEST_F(Review, OpeningTakesPairTwoAndTheEmptyScreenPairThree) {
  call.UseColour = true;
  // Each pair gets values of its own, so a code found in the output tells which pair was used: (2,
  // 2) for pair 2, (3, 3) for pair 3.
  for (int k = 1; k <= 12; ++k) call.Colours.pairs[k] = {k, k % 8};
  auto code_of = [](int pair) { return ColourCode(pair, pair % 8); };
  struct {
    const char* name;
    std::optional<std::string> file;
    const char* keys;
    int pair, other;
    const char* text;
  } cases[] = {
      {"history", "x\r\n", " n", 2, 3, "Well...well.. looks like"},
      {"no history", std::nullopt, "k", 3, 2, "Looks like your lucky day"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case answers n and so leaves its file behind, while the second needs none.
    env.files_.files.erase("FLAN2.HST");
    if (c.file) Put(*c.file);
    env.keyboard().output.clear();
    env.keyboard().Type(c.keys);
    Run();
    const std::string& out = env.keyboard().output;
    size_t code = out.find(code_of(c.pair));
    ASSERT_NE(code, std::string::npos);
    EXPECT_LT(code, out.find(c.text));
    EXPECT_EQ(out.find(code_of(c.other)), std::string::npos);
  }
}

// Slot 0 means no row on the roster. No key is queued either, so the review must return without
// waiting for one, even though slot 2's file has text.
TEST_F(Review, CallerNotOnTheRosterSeesNothing) {
  call.CallerSlot = 0;
  Put("something\r\n");
  Run();
  EXPECT_EQ(env.keyboard().output, "");
}

// A read refused with EACCES must come out of the review as kPermissionDenied at 212. Only a
// missing file may lead to the empty history screen; otherwise the player would be told that
// nobody threw anything.
TEST_F(Review, UnreadableFileGoesToTheErrorTrap) {
  Put("x\r\n");
  env.files_.fail_read["FLAN2.HST"] = EACCES;
  EXPECT_TRUE(FailsWith(kPermissionDenied, 212, [&] { Run(); }));
}

}  // namespace
}  // namespace flan::testing
