// The boards a game serves: their file's form, the addresses a board may
// call from, and its secret, kept as a hash only and matched exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "gamefiles/boards.h"
#include "support/expect_error.h"
#include "support/fake_env.h"

namespace flan::testing {
namespace {

// Runs the board functions against FakeFiles, whose files, held places and lock faults the tests
// set and read directly. Rows, secrets, aliases and last calls go in through one function and come
// back through another, and the stored text is often compared as well. A board is known by its
// tag, which matches in upper or lower case throughout. The tests of calls depend on order,
// because a place stays taken for as long as the object returned for it lives.
TEST(BoardFile, RowsComeBackAsWrittenAndCutRowsFail) {
  const std::vector<Board> boards = {{"CRUMB", "Crumb Castle", {"192.0.2.7", "2001:db8::/32"}, 30, 5},
                                     {"DUX", "Dux, the BBS", {"198.51.100.0/24"}, 60, 20}};
  const std::string text = FormatBoards(boards);
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "\"CRUMB\",\"Crumb Castle\",\"192.0.2.7,2001:db8::/32\",30,5");
  // 285 is the step that a failure is to report: the caller passes it in, and the cut row below
  // fails with that same number.
  const std::vector<Board> back = ParseBoards(text, 285);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].From, boards[0].From);
  EXPECT_EQ(back[0].Calls, 5);
  EXPECT_EQ(back[1].Name, "Dux, the BBS");
  EXPECT_EQ(back[1].Minutes, 60);
  // A row from before the limit has its never-kept last call, 0, there.
  EXPECT_EQ(ParseBoards("\"OLD\",\"Old\",\"127.0.0.1\",60,0\r\n", 285).at(0).Calls, kBoardCalls);
  // The row ends after two of its five fields, so reading the third runs past the end.
  EXPECT_TRUE(FailsWith(kReadPastEnd, 285, [] { ParseBoards("\"CRUMB\",\"Crumb Castle\"\r\n", 285); }));
  FakeFiles files;
  EXPECT_FALSE(FindBoard(files, "CRUMB"));
  WriteBoards(files, boards);
  ASSERT_TRUE(FindBoard(files, "crumb"));  // the tag in any case
  EXPECT_EQ(FindBoard(files, "crumb")->Name, "Crumb Castle");
}

TEST(BoardAddress, AddressesAndNetworksOfBothKinds) {
  const struct {
    const char* address;
    std::vector<std::string> from;
    bool among;
  } cases[] = {
      {"127.0.0.1", {"127.0.0.1"}, true},
      {"127.0.0.2", {"127.0.0.1"}, false},
      {"198.51.100.77", {"192.0.2.7", "198.51.100.0/24"}, true},
      {"198.51.101.1", {"198.51.100.0/24"}, false},
      {"10.1.2.3", {"0.0.0.0/0"}, true},
      {"::ffff:127.0.0.1", {"127.0.0.1"}, true},  // an IPv4 caller on an IPv6 socket
      {"2001:db8:1::5", {"2001:db8::/32"}, true},
      {"2001:db9::5", {"2001:db8::/32"}, false},
      {"::1", {"127.0.0.1"}, false},
      {"127.0.0.1", {"::ffff:127.0.0.0/104"}, true},
      {"", {"127.0.0.1"}, false},
      {"not an address", {"0.0.0.0/0"}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(AddressIsAmong(c.address, c.from), c.among) << c.address;
  for (const char* good : {"192.0.2.7", "198.51.100.0/24", "2001:db8::/32", "::1", "0.0.0.0/0"})
    EXPECT_TRUE(IsBoardAddress(good)) << good;
  // The prefix lengths 33 and 129 are one past the 32 and 128 bits that the two kinds of address
  // have. A slash must be followed by a whole number and nothing else, and a host name is refused
  // because only numeric addresses are taken.
  for (const char* bad : {"", "192.0.2", "192.0.2.7/33", "2001:db8::/129", "1.2.3.4/", "1.2.3.4/-1", "host.example",
                          "1.2.3.4/24x"})
    EXPECT_FALSE(IsBoardAddress(bad)) << bad;
}

TEST(BoardSecret, OnlyTheHashIsKeptPrivateAndOnlyTheSecretMatches) {
  FakeFiles files;
  const std::string secret = NewBoardSecret();
  EXPECT_GE(secret.size(), 20u);
  EXPECT_EQ(secret.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos);
  EXPECT_NE(NewBoardSecret(), secret);
  EXPECT_FALSE(BoardSecretMatches(files, "CRUMB", secret));  // no board has one yet
  StoreBoardSecret(files, "crumb", secret);
  EXPECT_TRUE(BoardSecretMatches(files, "CRUMB", secret));
  // The secret without its first character: a part of it is no match.
  EXPECT_FALSE(BoardSecretMatches(files, "CRUMB", secret.substr(1)));
  EXPECT_FALSE(BoardSecretMatches(files, "CRUMB", ""));
  EXPECT_FALSE(BoardSecretMatches(files, "DUX", secret));  // another board's tag
  EXPECT_EQ(files.Get("board_keys.txt").find(secret), std::string::npos);
  EXPECT_NE(std::find(files.events.begin(), files.events.end(), "private board_keys.txt"), files.events.end());
  // A new secret: the old one stops working; removing the board drops it.
  const std::string next = NewBoardSecret();
  StoreBoardSecret(files, "CRUMB", next);
  EXPECT_FALSE(BoardSecretMatches(files, "CRUMB", secret));
  EXPECT_TRUE(BoardSecretMatches(files, "CRUMB", next));
  StoreBoardSecret(files, "CRUMB", "");
  EXPECT_FALSE(BoardSecretMatches(files, "CRUMB", next));
  EXPECT_EQ(files.Get("board_keys.txt"), "");
}

TEST(BoardAlias, TheNameChosenIsTheBoardsNamesAlone) {
  FakeFiles files;
  EXPECT_FALSE(BoardAlias(files, "CRUMB", "Jane Doe"));
  KeepBoardAlias(files, "crumb", "Jane Doe", "Jane Crumb");
  KeepBoardAlias(files, "DUX", "Jane Doe", "Jane Dux");
  EXPECT_EQ(BoardAlias(files, "CRUMB", "Jane Doe"), "Jane Crumb");
  EXPECT_EQ(BoardAlias(files, "DUX", "Jane Doe"), "Jane Dux");
  EXPECT_FALSE(BoardAlias(files, "CRUMB", "Jane"));
  // Keeping a second alias for the same board and name replaces the first and moves the row to the
  // end, which is why DUX comes first in the file below.
  KeepBoardAlias(files, "CRUMB", "Jane Doe", "Jane Again");
  EXPECT_EQ(BoardAlias(files, "CRUMB", "Jane Doe"), "Jane Again");
  EXPECT_EQ(files.Get("board_names.txt"), "\"[DUX]Jane Doe\",\"Jane Dux\"\r\n\"[CRUMB]Jane Doe\",\"Jane Again\"\r\n");
}

// Each tag's places are its own: tags of any length and case never share
// a byte, so that one board's calls never count against another's.
TEST(BoardCalls, EachBoardHoldsItsOwnPlacesUpToItsNumber) {
  // The result is the byte offset in board_calls.lck at which the tag's own run of places starts;
  // a place's number is added to it, as with the + 5 further down.
  const long long crumb = BoardPlaces("CRUMB");
  EXPECT_EQ(BoardPlaces("crumb"), crumb);
  std::set<long long> starts;
  // The tags are close on purpose: AB and BA differ only in order, and AB and AB0 only by a 0 at
  // the end, which a careless numbering would count as nothing.
  for (const char* tag : {"AB", "BA", "A0", "ZZZZZZZZ", "99999999", "ABC", "AB0", "CRUMB", "DUX"}) {
    const long long first = BoardPlaces(tag);
    // Starts that are multiples of kMostBoardCalls and all different lie at least that far apart,
    // so runs of that length cannot overlap.
    EXPECT_EQ(first % kMostBoardCalls, 0) << tag;
    EXPECT_GT(first, 0) << tag;
    EXPECT_TRUE(starts.insert(first).second) << tag << " shares another tag's places";
  }
  FakeFiles files;
  // Both results must stay in variables: dropping one gives its place back.
  auto one = TakeBoardPlace(files, "CRUMB", 2);
  auto two = TakeBoardPlace(files, "CRUMB", 2);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(TakeBoardPlace(files, "CRUMB", 2), nullptr);
  // The place taken here is let go at the end of the statement, so DUX holds nothing afterwards.
  EXPECT_NE(TakeBoardPlace(files, "DUX", 2), nullptr) << "a full board held another's calls back";
  EXPECT_EQ(BoardCallsNow(files, "CRUMB"), 2);
  one.reset();
  EXPECT_EQ(BoardCallsNow(files, "CRUMB"), 1);
  // A call from before the number was lowered to 2, on place 5: it counts.
  files.place_holds.insert({"board_calls.lck", BoardPlaces("CRUMB") + 5});
  // One place is still held by two and the other is place 5, which makes 2 of 2. Counting only the
  // first two places would find one free and let a third call in.
  EXPECT_EQ(TakeBoardPlace(files, "CRUMB", 2), nullptr) << "a third call while the number is 2";
  EXPECT_EQ(BoardCallsNow(files, "CRUMB"), 2);
  files.place_holds.erase({"board_calls.lck", BoardPlaces("CRUMB") + 5});
  EXPECT_NE(TakeBoardPlace(files, "CRUMB", 2), nullptr);
  // A full board gives a null result, but a lock file that cannot be opened is an error and
  // throws, so callers can tell the two apart.
  files.fail_lock["board_calls.lck"] = EACCES;
  EXPECT_TRUE(FailsWith(kPermissionDenied, 295, [&] { TakeBoardPlace(files, "CRUMB", 2); }));
}

TEST(BoardCalls, TheLastCallOfEachBoardIsKeptUnderItsLock) {
  FakeFiles files;
  EXPECT_TRUE(ReadBoardLastCalls(files).empty());
  NoteBoardLastCall(files, "crumb", "01-04-2027 13:00:00");
  NoteBoardLastCall(files, "DUX", "01-04-2027 13:05:00");
  NoteBoardLastCall(files, "CRUMB", "01-04-2027 14:00:00");
  EXPECT_EQ(files.Get("board_last.txt"), "\"CRUMB\",\"01-04-2027 14:00:00\"\r\n\"DUX\",\"01-04-2027 13:05:00\"\r\n");
  // Three notes give three rounds of lock, replace and unlock. The read at the start of the test
  // left no event, so reading takes no lock.
  EXPECT_EQ(files.events, (std::vector<std::string>{"lock board_last.lck", "replace board_last.txt", "unlock board_last.lck",
                                                    "lock board_last.lck", "replace board_last.txt", "unlock board_last.lck",
                                                    "lock board_last.lck", "replace board_last.txt", "unlock board_last.lck"}));
  NoteBoardLastCall(files, "DUX", "");
  EXPECT_EQ(ReadBoardLastCalls(files), (std::map<std::string, std::string>{{"CRUMB", "01-04-2027 14:00:00"}}));
  // A row with its tag but no time.
  files.Put("board_last.txt", "\"CRUMB\"\r\n");
  EXPECT_TRUE(FailsWith(kReadPastEnd, 291, [&] { ReadBoardLastCalls(files); }));
}

}  // namespace
}  // namespace flan::testing
