// History files: every entry kind byte for byte, appends under the slot's
// lock and the slot checks (the review is in tests/play).
#include <gtest/gtest.h>

#include <algorithm>

#include "door/session/door.h"
#include "gamefiles/history.h"
#include "gamefiles/roster.h"
#include "support/fake_env.h"
#include "support/vt_screen.h"
#include "support/expect_error.h"

namespace flan::testing {
namespace {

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
  EXPECT_EQ(HistoryFileName(1), "FLAN1.HST");
  EXPECT_EQ(HistoryFileName(20), "FLAN20.HST");
}

TEST(HistoryEntries, ReviewItemsFollowTheItemForm) {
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> items = HistoryItems(EntryBytes(c.lines));
    EXPECT_NE(std::find(items.begin(), items.end(), c.item), items.end()) << ::testing::PrintToString(items);
    for (const std::string& item : items) EXPECT_NE(item, "Jane") << "the name was split";
  }
  EXPECT_EQ(HistoryItems(EntryBytes(TheftBlock(name)))[4], "How does that make you feel?   Real dumb");
}

TEST(HistoryAppend, AppendsWholeEntriesUnderTheSlotsLock) {
  FakeEnv env;
  AppendEntry(env.disk(), 3, ThrowLine("Jane", kMissed));
  AppendEntry(env.disk(), 3, TrapBlock("Bob"));
  EXPECT_EQ(env.disk().Get("FLAN3.HST"), EntryBytes(ThrowLine("Jane", kMissed)) + EntryBytes(TrapBlock("Bob")));
  EXPECT_TRUE(env.disk().locks_taken.count("FLAN3.LCK"));
}

TEST(HistoryAppend, FailedWriteGoesToTheErrorTrapAndSlotsOutsideTheRosterAreRefused) {
  FakeEnv env;
  env.disk().fail_write["FLAN3.HST"] = ENOSPC;
  EXPECT_TRUE(FailsWith(kDiskFull, 211, [&] { AppendEntry(env.disk(), 3, ThrowLine("Jane", kMissed)); }));
  EXPECT_EQ(env.disk().Get("FLAN3.HST"), "<missing>");
  for (int slot : {0, 21, -1}) {
    SCOPED_TRACE(slot);
    EXPECT_THROW(AppendEntry(env.disk(), slot, ThrowLine("Jane", kMissed)), DoorError);
  }
}

}  // namespace
}  // namespace flan::testing
