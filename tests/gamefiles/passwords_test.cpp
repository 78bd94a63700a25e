// The port's password store: its form, the lock and whole-file write of an
// added row, a second line's caller who chose the same name a moment
// earlier, and the hash itself (salted, verified, never the password).
#include <gtest/gtest.h>

#include "gamefiles/passwords.h"
#include "support/expect_error.h"
#include "support/fake_env.h"

namespace flan::testing {
namespace {

TEST(PasswordFile, RowsComeBackAsWrittenAndCutRowsFail) {
  const std::vector<PasswordRow> rows = {{"Jane Doe", "$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA"},
                                         {"Doe, John", "$argon2id$v=19$m=65536,t=2,p=1$b3RoZXI$b3RoZXI"}};
  const std::string text = FormatPasswords(rows);
  EXPECT_EQ(text.substr(0, 23), "\"Jane Doe\",\"$argon2id$v");
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  const std::vector<PasswordRow> back = ParsePasswords(text, 271);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].PlayerName, "Jane Doe");
  EXPECT_EQ(back[1].PlayerName, "Doe, John");  // a comma inside the quotes
  EXPECT_EQ(back[1].Hash, rows[1].Hash);       // and the hash's own commas
  EXPECT_TRUE(ParsePasswords("", 271).empty());
  EXPECT_TRUE(FailsWith(kReadPastEnd, 271, [] { ParsePasswords("\"Jane Doe\"\r\n", 271); }));
}

TEST(PasswordFile, AddingWritesUnderTheLockOnlyWhenTheNameIsStillFree) {
  FakeFiles files;
  EXPECT_FALSE(FindPassword(files, "Jane Doe"));
  ASSERT_TRUE(AddPassword(files, "Jane Doe", "$h1"));
  EXPECT_EQ(files.events, (std::vector<std::string>{"lock passwords.lck", "group-only passwords.txt",
                                                    "unlock passwords.lck"}));
  EXPECT_TRUE(files.temporaries_removed.count("passwords.txt"));
  ASSERT_TRUE(AddPassword(files, "John Roe", "$h2"));
  EXPECT_EQ(FindPassword(files, "Jane Doe"), "$h1");
  EXPECT_EQ(FindPassword(files, "John Roe"), "$h2");
  EXPECT_FALSE(FindPassword(files, "jane doe"));  // names compare exactly, as on the roster

  // Another line's caller took the name between this caller's look and
  // the write: the row there stays, nothing is written.
  files.events.clear();
  EXPECT_FALSE(AddPassword(files, "Jane Doe", "$h3"));
  EXPECT_EQ(FindPassword(files, "Jane Doe"), "$h1");
  EXPECT_EQ(files.events, (std::vector<std::string>{"lock passwords.lck", "unlock passwords.lck"}));

  // A forgotten password keeps its row with no hash, which the next
  // choice of the name fills, once.
  ASSERT_TRUE(RemovePassword(files, "Jane Doe"));
  EXPECT_EQ(FindPassword(files, "Jane Doe"), "");
  EXPECT_FALSE(RemovePassword(files, "Jane Doe"));
  ASSERT_TRUE(AddPassword(files, "Jane Doe", "$h4"));
  EXPECT_FALSE(AddPassword(files, "Jane Doe", "$h5"));
  EXPECT_EQ(FindPassword(files, "Jane Doe"), "$h4");
  EXPECT_EQ(ParsePasswords(files.Get("passwords.txt"), 0).size(), 2u);
}

TEST(PasswordFile, FailuresHaveTheirSteps) {
  FakeFiles files;
  files.fail_read["passwords.txt"] = EACCES;
  EXPECT_TRUE(FailsWith(kPermissionDenied, 270, [&] { FindPassword(files, "Jane Doe"); }));
  files.fail_read.clear();
  files.Put("passwords.txt", "\"John Roe\",\"$h\"\r\n\"Jane Doe\"");
  EXPECT_TRUE(FailsWith(kReadPastEnd, 271, [&] { FindPassword(files, "Jane Doe"); }));
  files.Put("passwords.txt", "");
  files.fail_write["passwords.txt"] = ENOSPC;
  EXPECT_TRUE(FailsWith(kDiskFull, 273, [&] { AddPassword(files, "Jane Doe", "$h"); }));
  files.fail_lock["passwords.lck"] = ETIMEDOUT;
  EXPECT_TRUE(FailsWith(kFileAlreadyOpen, 274, [&] { AddPassword(files, "Jane Doe", "$h"); }));
}

TEST(PasswordHash, SaltedArgon2idThatOnlyItsPasswordMatches) {
  const std::string first = HashPassword("custard pie");
  const std::string second = HashPassword("custard pie");
  EXPECT_EQ(first.rfind("$argon2id$", 0), 0u) << first;
  EXPECT_NE(first, second);  // a salt of its own each time
  EXPECT_EQ(first.find("custard"), std::string::npos);
  EXPECT_EQ(first.find('"'), std::string::npos);
  EXPECT_TRUE(PasswordMatches(first, "custard pie"));
  EXPECT_TRUE(PasswordMatches(second, "custard pie"));
  for (const char* wrong : {"custard pi", "Custard pie", "custard pie ", ""}) {
    SCOPED_TRACE(wrong);
    EXPECT_FALSE(PasswordMatches(first, wrong));
  }
  EXPECT_FALSE(PasswordMatches("", "custard pie"));
  EXPECT_FALSE(PasswordMatches(first.substr(0, first.size() - 4), "custard pie"));
  EXPECT_FALSE(PasswordMatches(std::string(200, '$'), "custard pie"));
}

}  // namespace
}  // namespace flan::testing
