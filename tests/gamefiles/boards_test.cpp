// The boards a game serves: their file's form, the addresses a board may
// call from, and its secret, kept as a hash only and matched exactly.
#include <gtest/gtest.h>

#include <algorithm>

#include "gamefiles/boards.h"
#include "support/expect_error.h"
#include "support/fake_env.h"

namespace flan::testing {
namespace {

TEST(BoardFile, RowsComeBackAsWrittenAndCutRowsFail) {
  const std::vector<Board> boards = {{"CRUMB", "Crumb Castle", {"192.0.2.7", "2001:db8::/32"}, 30, 1767225600},
                                     {"DUX", "Dux, the BBS", {"198.51.100.0/24"}, 60, 0}};
  const std::string text = FormatBoards(boards);
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "\"CRUMB\",\"Crumb Castle\",\"192.0.2.7,2001:db8::/32\",30,1767225600");
  const std::vector<Board> back = ParseBoards(text, 285);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].From, boards[0].From);
  EXPECT_EQ(back[0].LastCall, 1767225600);
  EXPECT_EQ(back[1].Name, "Dux, the BBS");
  EXPECT_EQ(back[1].Minutes, 60);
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
  KeepBoardAlias(files, "CRUMB", "Jane Doe", "Jane Again");
  EXPECT_EQ(BoardAlias(files, "CRUMB", "Jane Doe"), "Jane Again");
  EXPECT_EQ(files.Get("board_names.txt"), "\"[DUX]Jane Doe\",\"Jane Dux\"\r\n\"[CRUMB]Jane Doe\",\"Jane Again\"\r\n");
}

}  // namespace
}  // namespace flan::testing
