// The rlogin handshake of a board's call: the four fields taken however the
// bytes are split, the caller's first keys kept, every malformation refused
// with its own reason and nothing of a refused handshake kept.
#include "codecs/rlogin.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/fake_env.h"

namespace flan::testing {
namespace {

using F = RloginFault;

// The four fields as a board's client sends them, each ended by a NUL.
std::string Hello(const std::string& secret, const std::string& user, const std::string& terminal,
                  const std::string& first = "") {
  // With `first` left empty the result opens with the bare NUL the handshake needs; any other
  // value builds the malformed case. Hello("s", "[AB]x", "a") is 11 bytes: 1 + 2 + 6 + 2.
  return first + '\0' + secret + '\0' + user + '\0' + terminal + '\0';
}

// The cases fill this by position, so the order of the members matters. For a refused or
// unfinished handshake all five strings are expected empty, which is how the tests show that
// nothing of it is kept.
struct Outcome {
  RloginFault fault;
  std::string secret, tag, name, terminal;
  std::string keys;  // what reaches the caller's line: the kept input, then the runs not fed
};

// Feeds `bytes` in the runs given by `cuts` (positions where a run ends),
// as a caller does: a run is fed only while the handshake has not ended.
Outcome FeedInRuns(const std::string& bytes, const std::vector<size_t>& cuts) {
  RloginHandshake handshake;
  std::string untaken;
  size_t from = 0;
  // Takes the bytes from `from` up to but not including `to`, then moves on, so cuts must ascend.
  // A cut at 0 or at the very end makes an empty run, which the handshake must bear without
  // changing its result.
  auto run = [&](size_t to) {
    const std::string part = bytes.substr(from, to - from);
    // Asked before each run, because the end may fall inside an earlier one. Bytes behind the last
    // NUL in that same run are the handshake's to keep as input; later runs are collected here.
    if (handshake.Ended()) {
      untaken += part;
    } else {
      handshake.Feed(part);
    }
    from = to;
  };
  for (size_t cut : cuts) run(cut);
  // The rest after the last cut; with no cuts this is the whole input in one run.
  run(bytes.size());
  Outcome out{handshake.fault(), handshake.secret(), handshake.tag(), handshake.name(), handshake.terminal(),
              handshake.input()};
  // A refused handshake's connection is closed: what came after it is no one's.
  if (handshake.Complete()) out.keys += untaken;
  return out;
}

// Fields that may hold control or high bytes go through Readable, so a failure prints legibly.
void ExpectSame(const Outcome& got, const Outcome& want) {
  EXPECT_EQ(got.fault, want.fault) << RloginFaultText(got.fault);
  EXPECT_EQ(Readable(got.secret), Readable(want.secret));
  EXPECT_EQ(got.tag, want.tag);
  EXPECT_EQ(Readable(got.name), Readable(want.name));
  EXPECT_EQ(Readable(got.terminal), Readable(want.terminal));
  EXPECT_EQ(Readable(got.keys), Readable(want.keys));
}

TEST(Rlogin, HandshakeTakenWholeOrRefusedWithItsReasonHoweverItIsSplit) {
  // The limit is inclusive: this length is accepted and one byte more refused. For the user name
  // it covers the tag too, so "[AB]" with kLongestField - 4 letters just fits and with
  // kLongestField - 3 is one too long.
  const std::string max(rlogin::kLongestField, 's');
  const std::string over(rlogin::kLongestField + 1, 's');
  // Shared by three cases: taken as it is, followed by keys, and with its last NUL cut off.
  const std::string hello = Hello("s3cret", "[CRUMB]Jane Doe", "ansi-bbs/38400");
  struct {
    const char* name;
    // Input with a NUL inside is given with its length, as in std::string("\r\x1b[A\0k\0", 7);
    // without the 7 the string would end at the first NUL.
    std::string bytes;
    Outcome want;
  } cases[] = {
      {"a board's call", hello, {F::kNone, "s3cret", "CRUMB", "Jane Doe", "ansi-bbs/38400", ""}},
      {"a board naming the door it wants", Hello("s3cret", "[CRUMB]Jane", "xtrn=FLAN"),
       {F::kNone, "s3cret", "CRUMB", "Jane", "xtrn=FLAN", ""}},
      {"the caller's first keys in the same run", hello + std::string("\r\x1b[A\0k\0", 7),
       {F::kNone, "s3cret", "CRUMB", "Jane Doe", "ansi-bbs/38400", std::string("\r\x1b[A\0k\0", 7)}},
      {"a tag in small letters and digits, the name kept as sent", Hello("s", "[cr8mb] jane  DOE \x9a", "a"),
       {F::kNone, "s", "CR8MB", " jane  DOE \x9a", "a", ""}},
      {"tags of two and eight", Hello("s", "[B2]x]y", "") + Hello("t", "[ABCDEFG8]z", ""),
       {F::kNone, "s", "B2", "x]y", "", Hello("t", "[ABCDEFG8]z", "")}},
      {"an empty secret and terminal", Hello("", "[AB]x", ""), {F::kNone, "", "AB", "x", "", ""}},
      {"fields of 256 bytes", Hello(max, "[AB]" + std::string(rlogin::kLongestField - 4, 'n'), max),
       {F::kNone, max, "AB", std::string(rlogin::kLongestField - 4, 'n'), max, ""}},

      {"the fourth NUL has not come", hello.substr(0, hello.size() - 1), {F::kUnfinished, "", "", "", "", ""}},
      {"nothing yet", "", {F::kUnfinished, "", "", "", "", ""}},
      {"the first field not empty", Hello("s", "[AB]x", "a", "me"), {F::kFirstFieldNotEmpty, "", "", "", "", ""}},
      {"a secret of 257 bytes", Hello(over, "[AB]x", "a"), {F::kSecretTooLong, "", "", "", "", ""}},
      {"a user name of 257 bytes", Hello("s", "[AB]" + std::string(rlogin::kLongestField - 3, 'n'), "a"),
       {F::kUserTooLong, "", "", "", "", ""}},
      {"a terminal of 257 bytes", Hello("s", "[AB]x", over), {F::kTerminalTooLong, "", "", "", "", ""}},
      {"a flood without a NUL", std::string(1, '\0') + std::string(100000, 'x'),
       {F::kSecretTooLong, "", "", "", "", ""}},
      {"no tag", Hello("s", "Jane", "a"), {F::kNoTag, "", "", "", "", ""}},
      {"an unclosed tag", Hello("s", "[CRUMB Jane", "a"), {F::kNoTag, "", "", "", "", ""}},
      {"a blank before the tag", Hello("s", " [CRUMB]Jane", "a"), {F::kNoTag, "", "", "", "", ""}},
      {"an empty user name", Hello("s", "", "a"), {F::kNoTag, "", "", "", "", ""}},
      {"an empty tag", Hello("s", "[]Jane", "a"), {F::kBadTag, "", "", "", "", ""}},
      {"a tag of one", Hello("s", "[C]Jane", "a"), {F::kBadTag, "", "", "", "", ""}},
      {"a tag of nine", Hello("s", "[ABCDEFGHI]Jane", "a"), {F::kBadTag, "", "", "", "", ""}},
      {"a tag with a dash", Hello("s", "[CR-MB]Jane", "a"), {F::kBadTag, "", "", "", "", ""}},
      {"a tag with an accented letter", Hello("s", "[CR\x9aMB]Jane", "a"), {F::kBadTag, "", "", "", "", ""}},
      {"no name after the tag", Hello("s", "[CRUMB]", "a"), {F::kEmptyName, "", "", "", "", ""}},
      {"only blanks after the tag", Hello("s", "[CRUMB]   ", "a"), {F::kEmptyName, "", "", "", "", ""}},
      {"an escape sequence in the name", Hello("s", "[CRUMB]Jane\x1b[2J", "a"), {F::kControlInName, "", "", "", "", ""}},
      {"DEL in the name", Hello("s", "[CRUMB]Ja\x7fne", "a"), {F::kControlInName, "", "", "", "", ""}},
      {"a tab for a name", Hello("s", "[CRUMB]\t", "a"), {F::kControlInName, "", "", "", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      SCOPED_TRACE("one run");
      ExpectSame(FeedInRuns(c.bytes, {}), c.want);
    }
    // Split anywhere into two runs (the long cases at every 97th byte),
    // and one byte a run.
    const size_t step = c.bytes.size() > 2000 ? 97 : 1;
    // Runs through both ends, so the first or second run may be empty. The flood case has 100,001
    // bytes: a step of 97 makes 1,031 passes over it instead of 100,002. The other cases are short
    // enough to be cut at each position.
    for (size_t cut = 0; cut <= c.bytes.size(); cut += step) {
      SCOPED_TRACE("two runs cut at " + std::to_string(cut));
      ExpectSame(FeedInRuns(c.bytes, {cut}), c.want);
    }
    std::vector<size_t> bytewise;
    // Stops before the size because FeedInRuns adds the last run itself. For the empty input there
    // are no cuts at all.
    for (size_t cut = 1; cut < c.bytes.size(); ++cut) bytewise.push_back(cut);
    SCOPED_TRACE("one byte a run");
    ExpectSame(FeedInRuns(c.bytes, bytewise), c.want);
  }
}

TEST(Rlogin, EveryFaultHasWordsOfItsOwnAndTheAnswerIsOneNul) {
  std::set<std::string_view> texts;
  // Written out by hand: a new RloginFault has to be added here and to the count below, or its
  // text goes unchecked.
  for (F fault : {F::kNone, F::kUnfinished, F::kFirstFieldNotEmpty, F::kSecretTooLong, F::kUserTooLong,
                  F::kTerminalTooLong, F::kNoTag, F::kBadTag, F::kEmptyName, F::kControlInName}) {
    std::string_view text = RloginFaultText(fault);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("\r\n.\0"), std::string_view::npos) << text;
    texts.insert(text);
  }
  // A set drops duplicates, so ten entries for ten faults means no two share their words.
  EXPECT_EQ(texts.size(), 10u);
  // The length is given because a view made from the bare literal would stop at the NUL and be
  // empty.
  EXPECT_EQ(rlogin::kAccepted, std::string_view("\0", 1));
}

}  // namespace
}  // namespace flan::testing
