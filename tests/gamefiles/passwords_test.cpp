// The port's password store: its form, the lock and whole-file write of an
// added row, a second line's caller who chose the same name a moment
// earlier, and the hash itself (salted, verified, never the password).
#include <gtest/gtest.h>

#include <algorithm>

#include "gamefiles/passwords.h"
#include "gamefiles/roster.h"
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

size_t EventAt(const FakeFiles& files, const std::string& event) {
  const auto at = std::find(files.events.begin(), files.events.end(), event);
  EXPECT_NE(at, files.events.end()) << event;
  return static_cast<size_t>(at - files.events.begin());
}

TEST(PasswordFile, AddingWritesUnderTheLockOnlyWhenTheNameIsStillFree) {
  FakeFiles files;
  EXPECT_FALSE(FindPassword(files, "Jane Doe"));
  ASSERT_EQ(AddPassword(files, "Jane Doe", "$h1"), Choice::kStored);
  // The name is the port's in the group's file before its hash is written
  // into the port's own, all under the passwords' lock.
  EXPECT_EQ(files.events.front(), "lock passwords.lck");
  EXPECT_EQ(files.events.back(), "unlock passwords.lck");
  EXPECT_LT(EventAt(files, "replace vouchers.txt"), EventAt(files, "private passwords.txt"));
  EXPECT_EQ(files.Get("vouchers.txt"), "\"Jane Doe\",\"PORT\"\r\n");
  EXPECT_TRUE(files.temporaries_removed.count("passwords.txt"));
  ASSERT_EQ(AddPassword(files, "John Roe", "$h2"), Choice::kStored);
  EXPECT_EQ(FindPassword(files, "Jane Doe"), "$h1");
  EXPECT_EQ(FindPassword(files, "John Roe"), "$h2");
  EXPECT_FALSE(FindPassword(files, "jane doe"));  // names compare exactly, as on the roster

  // Another line's caller took the name between this caller's look and
  // the write: the row there stays, nothing is written.
  files.events.clear();
  EXPECT_EQ(AddPassword(files, "Jane Doe", "$h3"), Choice::kTaken);
  EXPECT_EQ(FindPassword(files, "Jane Doe"), "$h1");
  EXPECT_EQ(files.events, (std::vector<std::string>{"lock passwords.lck", "unlock passwords.lck"}));

  // A forgotten password keeps its row with no hash, which the next
  // choice of the name fills, once.
  ASSERT_TRUE(RemovePassword(files, "Jane Doe"));
  EXPECT_EQ(FindPassword(files, "Jane Doe"), "");
  EXPECT_FALSE(RemovePassword(files, "Jane Doe"));
  ASSERT_EQ(AddPassword(files, "Jane Doe", "$h4"), Choice::kStored);
  EXPECT_EQ(AddPassword(files, "Jane Doe", "$h5"), Choice::kTaken);
  EXPECT_EQ(FindPassword(files, "Jane Doe"), "$h4");
  EXPECT_EQ(ParsePasswords(files.Get("passwords.txt"), 0).size(), 2u);
}

// A name a BBS vouched for, or one that looks like a held name, never gets
// a hash, even when the look before the choice found it free.
TEST(PasswordFile, NamesOfOthersAndTheirLookAlikesAreNotStored) {
  FakeFiles files;
  files.Put("vouchers.txt", "\"Alice Smith\",\"BBS\"\r\n");
  RosterRows rows{};
  rows[1] = {"Bob Baker", 100, 15, 15, 0, 0, 0};
  files.Put("players.txt", FormatRoster(rows));
  for (const char* name : {"Alice Smith", "Bob Baker"}) EXPECT_EQ(AddPassword(files, name, "$h"), Choice::kTaken) << name;
  for (const char* name : {"Alice  Smith", "alice smith", "Al\x8C" "ce Smith", "BOB BAKER"})
    EXPECT_EQ(AddPassword(files, name, "$h"), Choice::kLookAlike) << name;
  EXPECT_EQ(files.Get("passwords.txt"), "<missing>");
  EXPECT_EQ(files.Get("vouchers.txt"), "\"Alice Smith\",\"BBS\"\r\n");
}

// A member of the nodes' group may write in the game directory, so may put
// a passwords.txt of their own there, with their hash in a player's row:
// the port believes no file of another user. One an older door left
// readable by the group becomes the port user's alone, its names the
// port's first.
TEST(PasswordFile, APlantedFileIsNotBelievedAndASharedOneBecomesPrivate) {
  FakeFiles files;
  files.Put("passwords.txt", "\"Ann Able\",\"$planted\"\r\n");
  files.foreign.insert("passwords.txt");
  EXPECT_TRUE(FailsWith(kPermissionDenied, 270, [&] { FindPassword(files, "Ann Able"); }));
  EXPECT_TRUE(FailsWith(kPermissionDenied, 270, [&] { AddPassword(files, "Ann Able", "$h"); }));

  files.foreign.clear();
  files.shared.insert("passwords.txt");
  KeepPasswordsPrivate(files);
  EXPECT_LT(EventAt(files, "replace vouchers.txt"), EventAt(files, "private passwords.txt"));
  EXPECT_EQ(files.Get("vouchers.txt"), "\"Ann Able\",\"PORT\"\r\n");
  EXPECT_EQ(files.Get("passwords.txt"), "\"Ann Able\",\"$planted\"\r\n");
  files.events.clear();
  KeepPasswordsPrivate(files);  // private already: nothing is written
  EXPECT_TRUE(files.events.empty());
}

// The count of wrong passwords is kept per name, whatever line tried: the
// fourth try of a run waits a second, each later one twice as long, at most
// five minutes, counted from the last wrong password; an hour without one
// forgets the run, and a right password ends it.
TEST(WrongPasswords, EachTryAfterTheThirdWaitsTwiceAsLong) {
  FakeFiles files;
  const double t0 = 1'000'000;
  struct Case {
    int wrong;
    double wait;
  };
  double now = t0;
  int noted = 0;
  for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{3, 1}, Case{4, 2}, Case{5, 4}, Case{10, 128},
                        Case{11, 256}, Case{12, 300}, Case{20, 300}}) {
    SCOPED_TRACE(c.wrong);
    for (; noted < c.wrong; ++noted) NoteWrongPassword(files, "Ann Able", now += 1);
    const WrongPasswords run = WrongPasswordsOf(files, "Ann Able", now);
    EXPECT_EQ(run.count, c.wrong);
    EXPECT_EQ(WaitBeforeTry(run, now), c.wait);
  }
  const WrongPasswords run = WrongPasswordsOf(files, "Ann Able", now);
  EXPECT_EQ(WaitBeforeTry(run, now + 100), 200);   // counted from the last one
  // Lines waiting at once take their turns one wait apart.
  EXPECT_FALSE(TakeTurn(files, "Ann Able", now + 100));
  EXPECT_TRUE(TakeTurn(files, "Ann Able", now + 300));
  EXPECT_FALSE(TakeTurn(files, "Ann Able", now + 300));
  EXPECT_EQ(WaitBeforeTry(WrongPasswordsOf(files, "Ann Able", now + 300), now + 300), 300);
  EXPECT_TRUE(TakeTurn(files, "Bob Baker", now));  // no run: nothing written
  EXPECT_EQ(WaitBeforeTry(run, now - 5000), 300);  // a clock set back waits no longer
  EXPECT_EQ(WrongPasswordsOf(files, "Bob Baker", now).count, 0);
  EXPECT_EQ(WrongPasswordsOf(files, "Ann Able", now + 4000).count, 0);
  EXPECT_EQ(NoteWrongPassword(files, "Ann Able", now + 4000).count, 1);
  ForgetWrongPasswords(files, "Ann Able");
  EXPECT_EQ(WrongPasswordsOf(files, "Ann Able", now + 4000).count, 0);
  EXPECT_EQ(files.Get("logins.txt"), "");
  EXPECT_NE(std::find(files.events.begin(), files.events.end(), "private logins.txt"), files.events.end());
  // Midnight and a month's end go on counting up.
  EXPECT_EQ(WallSeconds({0, 0, 1, 0, 1, 7, 2026}) - WallSeconds({23, 59, 59, 0, 30, 6, 2026}), 2);
}

TEST(PasswordHash, WipedSecretsLeaveNothingInTheirBuffer) {
  std::string secret = "custard pie and more, beyond any short string";
  secret.resize(6);  // erased while typing: the rest is still in the buffer
  const char* buffer = secret.data();
  const size_t room = secret.capacity();
  WipeSecret(secret);
  EXPECT_TRUE(secret.empty());
  EXPECT_EQ(secret.data(), buffer);
  EXPECT_EQ(std::string(buffer, room), std::string(room, '\0'));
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
