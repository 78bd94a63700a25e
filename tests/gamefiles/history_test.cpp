// History files: every entry kind byte for byte, appends under the slot's
// lock and the slot checks (the review is in tests/play), and ten lines
// appending in real processes while another reads and removes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>

#include "door/session/door.h"
#include "gamefiles/history.h"
#include "gamefiles/many_lines.h"
#include "gamefiles/roster.h"
#include "support/fake_env.h"
#include "support/vt_screen.h"
#include "support/expect_error.h"

namespace flan::testing {
namespace {

// Follows history entries from the builders' lines to the bytes in a slot's file, and back to the
// items a review shows. EntryBytes ends each line with a carriage return and line feed, and
// HistoryItems splits such text again. The last test does the same with real processes, ten
// appending to one slot's file while another reads and removes, and then accounts for each entry.
const std::string kDash(40, '-');

TEST(HistoryEntries, EveryKindByteForByte) {
  struct {
    const char* name;
    std::vector<std::string> lines;
    std::string bytes;
  } cases[] = {
      {"hit", ThrowLine("Jane", kStraightHit), "Jane  hit you right on the face. Hahahahaha....\r\n"},
      {"miss", ThrowLine("Jane", kMissed), "Jane  completely missed you !!!   Phew...\r\n"},
      {"duck", ThrowLine("Jane", kDucked), "Jane  threw a pie at you and you just had enough time to duck\r\n"},
      {"remark",
       RemarkBlock("Jane Doe", {"You, sir,", "", "are a pie."}),
       "\r\n" + kDash + "\r\n\r\n>> Snide remark from : Jane Doe\r\n\"You, sir,\"\r\n\"are a pie.\"\r\n\r\n" +
           kDash + "\r\n"},
      {"theft",
       TheftBlock("Jane Doe"),
       "\r\n" + kDash + "\r\n>Jane Doe<  stole 5  pies  from you and is\r\nlaughing and rolling on the floor.\r\n"
                        "Good idea to watch your pies better!\r\nHow does that make you feel?   Real dumb, right? \r\n" +
           kDash + "\r\n"},
      {"failed theft",
       FailedTheftBlock("Jane Doe"),
       "\r\n" + kDash + "\r\n*** Jane Doe tried to take your pies! \r\n You fooled 'em. You got 5 extra pies from him! \r\n"
                        " Just let 'em try it again\r\n" + kDash + "\r\n"},
      {"trap",
       TrapBlock("Jane Doe"),
       "\r\n" + kDash + "\r\n You remember that trap you set for Jane Doe\r\n"
                        " Well the dummy took the bait!  Got 'em for -20 points\r\n"
                        " Maybe they will think better next time. Very good! \r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Readable(EntryBytes(c.lines)), Readable(c.bytes));
  }
  // The slot's number is written without a leading zero.
  EXPECT_EQ(HistoryFileName(1), "FLAN1.HST");
  EXPECT_EQ(HistoryFileName(20), "FLAN20.HST");
}

TEST(HistoryEntries, ReviewItemsFollowTheItemForm) {
  // A remark's text is stored in quotes, so its commas do not split it, while an unquoted line
  // splits at a comma. Blank lines give no item, and blanks in front of an item are dropped, but
  // those inside it or at its end stay, as in "Jane  has" and "right? ".
  std::string text = EntryBytes(RemarkBlock("Jane Doe", {"You, sir, are a pie."})) + EntryBytes(TheftBlock("Bob")) +
                     "  Jane  has, two parts\r\n";
  std::vector<std::string> want = {kDash,
                                   ">> Snide remark from : Jane Doe",
                                   "You, sir, are a pie.",
                                   kDash,
                                   kDash,
                                   ">Bob<  stole 5  pies  from you and is",
                                   "laughing and rolling on the floor.",
                                   "Good idea to watch your pies better!",
                                   "How does that make you feel?   Real dumb",
                                   "right? ",
                                   kDash,
                                   "Jane  has",
                                   "two parts"};
  EXPECT_EQ(HistoryItems(text), want);
  EXPECT_TRUE(HistoryItems("\r\n  \r\n").empty());
}

// A name holding a comma stays whole in the review, in every entry that
// carries a name; the fixed texts keep their own split.
TEST(HistoryEntries, NamesWithACommaComeBackWholeInTheReview) {
  const std::string name = "Doe, Jane";
  struct {
    const char* name;
    std::vector<std::string> lines;
    std::string item;
  } cases[] = {
      {"throw", ThrowLine("Doe,", kStraightHit), "Doe,  hit you right on the face. Hahahahaha...."},
      {"remark", RemarkBlock(name, {"Hi"}), ">> Snide remark from : Doe, Jane"},
      {"theft", TheftBlock(name), ">Doe, Jane<  stole 5  pies  from you and is"},
      {"failed theft", FailedTheftBlock(name), "*** Doe, Jane tried to take your pies! "},
      {"trap", TrapBlock(name), "You remember that trap you set for Doe, Jane"},
  };
  // In the remark and the trap the name ends its line, so a split would leave "Jane" as an item by
  // itself. In the two theft entries more text follows the name, and there the search for the
  // whole item catches a split.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> items = HistoryItems(EntryBytes(c.lines));
    EXPECT_NE(std::find(items.begin(), items.end(), c.item), items.end()) << ::testing::PrintToString(items);
    for (const std::string& item : items) EXPECT_NE(item, "Jane") << "the name was split";
  }
  // Item 4 follows the dashes and three lines of text. Its own comma still splits it, since only a
  // comma in the name is protected.
  EXPECT_EQ(HistoryItems(EntryBytes(TheftBlock(name)))[4], "How does that make you feel?   Real dumb");
}

TEST(HistoryAppend, AppendsWholeEntriesUnderTheSlotsLock) {
  FakeEnv env;
  AppendEntry(env.disk(), 3, ThrowLine("Jane", kMissed));
  AppendEntry(env.disk(), 3, TrapBlock("Bob"));
  // The second entry follows the first directly, with nothing added between them.
  EXPECT_EQ(env.disk().Get("FLAN3.HST"), EntryBytes(ThrowLine("Jane", kMissed)) + EntryBytes(TrapBlock("Bob")));
  EXPECT_TRUE(env.disk().locks_taken.count("FLAN3.LCK"));
}

TEST(HistoryAppend, FailedWriteGoesToTheErrorTrapAndSlotsOutsideTheRosterAreRefused) {
  FakeEnv env;
  // The failed append must leave no file behind: Get answers "<missing>" below.
  env.disk().fail_write["FLAN3.HST"] = ENOSPC;
  EXPECT_TRUE(FailsWith(kDiskFull, 211, [&] { AppendEntry(env.disk(), 3, ThrowLine("Jane", kMissed)); }));
  EXPECT_EQ(env.disk().Get("FLAN3.HST"), "<missing>");
  // The slots run from 1 to 20, so 0 and 21 are the nearest on either side.
  for (int slot : {0, 21, -1}) {
    SCOPED_TRACE(slot);
    EXPECT_THROW(AppendEntry(env.disk(), slot, ThrowLine("Jane", kMissed)), DoorError);
  }
}

TEST_F(ManyLines, TenAppendersAndADeletingReviewerLoseAndTearNothing) {
  // The reviewer starts first so that it removes entries while the writers are still busy. What it
  // prints, its number of passes, goes to passes.txt.
  pid_t reviewer = Start({"review", "seen.txt"}, "passes.txt");
  std::vector<pid_t> appenders;
  for (int id = 1; id <= 10; ++id) appenders.push_back(Start({"append", std::to_string(id), "500"}));
  for (pid_t pid : appenders) ASSERT_EQ(Wait(pid), 0);
  // This file tells the reviewer to stop after one more read, so it may appear only once all the
  // writers have ended; made earlier, it could leave entries unread.
  std::ofstream("appenders.done").put('x');
  ASSERT_EQ(Wait(reviewer), 0);

  // What the reviewer copied comes first and what is left in the file second, which keeps each
  // writer's entries in the order they were written.
  std::string seen = Slurp("seen.txt") + files.Read("FLAN1.HST").value_or("");
  std::vector<std::string> lines;
  for (size_t at = 0; at < seen.size();) {
    size_t end = seen.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "a line without its end at byte " << at;
    lines.push_back(seen.substr(at, end - at));
    at = end + 2;
  }
  // Each entry here is eight lines: a blank, dashes, a blank, the heading, two quoted texts, a
  // blank and dashes.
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
    // Entries of different writers may mix, but each writer's own must count up by one. The map
    // starts a new writer at 0, so its first entry must be 1; a gap means a lost entry, and a
    // number seen before a repeated one.
    ASSERT_EQ(seq, last_seq[id] + 1) << "writer " << id << " lost or repeated an entry";
    last_seq[id] = seq;
    ++entries;
  }
  EXPECT_EQ(entries, 5000);
  int passes = std::atoi(Slurp("passes.txt").c_str());
  // A single pass could mean that everything was read after the writers had ended, and then
  // removal would never have met an append.
  EXPECT_GT(passes, 1) << "the reviewer never deleted while appenders ran";
  std::cout << "[ figures  ] the reviewer removed entries in " << passes << " passes\n";
  // The check of the order cannot see entries missing at a writer's end, so each must have reached
  // 500.
  for (int id = 1; id <= 10; ++id) EXPECT_EQ(last_seq[id], 500);
}

}  // namespace
}  // namespace flan::testing
