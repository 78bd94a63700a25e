// The wrapper passes every verb of Files on to the Files it wraps, with
// every argument as given and the answer as returned: a wrapper that
// overrides one verb must get all the others unchanged.
#include "env/files_wrapper.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace flan {
namespace {

// A lock a test can tell from any other.
struct NamedLock : FileLock {
  explicit NamedLock(std::string n) : name(std::move(n)) {}
  std::string name;
};

std::string NameOfLock(const std::unique_ptr<FileLock>& lock) {
  const auto* named = dynamic_cast<const NamedLock*>(lock.get());
  return named != nullptr ? named->name : "<none>";
}

// Anything other than kFollow reads as "refuse".
std::string LinksText(Links links) { return links == Links::kFollow ? "follow" : "refuse"; }

// Notes each verb called on it with its arguments, and answers with what
// the note says, so that an answer lost on the way shows too.
class Recorder : public Files {
 public:
  // In the order they came, repeats included, so a verb passed on twice shows as two entries.
  std::vector<std::string> calls;

  // No default for links here: a default argument comes from the static type of the call, so
  // Read("a") through a Files& takes the one Files declares, and the table expects that to note
  // "refuse".
  std::optional<std::string> Read(const std::string& path, Links links) override {
    return Note("Read " + path + " " + LinksText(links));
  }
  std::optional<FileEnd> ReadEnd(const std::string& path, long long max_bytes) override {
    return FileEnd{max_bytes, Note("ReadEnd " + path + " " + std::to_string(max_bytes))};
  }
  // Both bounds go into the note as lines, "x", bytes per line: {3, 40} becomes "3x40", so swapped
  // or dropped bounds change the text. The note comes back as the only line.
  std::optional<std::vector<std::string>> ReadLines(const std::string& path, Links links, LineBounds bounds) override {
    return std::vector<std::string>{Note("ReadLines " + path + " " + LinksText(links) + " " + std::to_string(bounds.lines) +
                                         "x" + std::to_string(bounds.line_bytes))};
  }
  // The verbs that return nothing drop the note's text, so only the entry in calls can show what
  // reached them. The view is made a std::string because operator+ does not join the two types.
  void Append(const std::string& path, std::string_view bytes) override { Note("Append " + path + " " + std::string(bytes)); }
  void Replace(const std::string& path, std::string_view bytes) override { Note("Replace " + path + " " + std::string(bytes)); }
  // The flag is set to true so that a wrapper handing back only the bytes is noticed.
  std::optional<PrivateFile> ReadPrivate(const std::string& path) override {
    return PrivateFile{Note("ReadPrivate " + path), true};
  }
  void ReplacePrivate(const std::string& path, std::string_view bytes) override {
    Note("ReplacePrivate " + path + " " + std::string(bytes));
  }
  void ReplaceSettings(const std::string& path, std::string_view bytes) override {
    Note("ReplaceSettings " + path + " " + std::string(bytes));
  }
  // The predicate runs before the note is made, because the note ends with its verdict. That
  // verdict is also the answer, so the predicate has to arrive here in working order.
  bool ReplaceUnflushedIfAdmitted(const std::string& path, std::string_view bytes,
                                  const std::function<bool(const PlaceFacts&)>& admit) override {
    PlaceFacts place;
    // An arbitrary mark that the table's predicate looks for: it admits only when it sees this
    // same 7.
    place.directory_owner = 7;
    const bool admitted = admit(place);
    Note("ReplaceUnflushedIfAdmitted " + path + " " + std::string(bytes) + (admitted ? " admitted" : " refused"));
    return admitted;
  }
  void ReplaceUnflushed(const std::string& path, std::string_view bytes) override {
    Note("ReplaceUnflushed " + path + " " + std::string(bytes));
  }
  void FlushDirectory(const std::string& path) override { Note("FlushDirectory " + path); }
  void RemoveTemporaries(const std::string& path) override { Note("RemoveTemporaries " + path); }
  void Remove(const std::string& path) override { Note("Remove " + path); }
  // A lock has no text of its own to compare, so the note travels as the lock's name and
  // NameOfLock reads it back.
  std::unique_ptr<FileLock> Lock(const std::string& path) override {
    return std::make_unique<NamedLock>(Note("Lock " + path));
  }
  std::unique_ptr<FileLock> TryLock(const std::string& path) override {
    return std::make_unique<NamedLock>(Note("TryLock " + path));
  }
  std::unique_ptr<FileLock> TryHold(const std::string& path, std::string_view note) override {
    return std::make_unique<NamedLock>(Note("TryHold " + path + " " + std::string(note)));
  }
  std::optional<std::string> HeldNote(const std::string& path) override { return Note("HeldNote " + path); }
  std::unique_ptr<FileLock> TryHoldPlace(const std::string& path, long long first, int count) override {
    return std::make_unique<NamedLock>(Note("TryHoldPlace " + path + " " + std::to_string(first) + " " + std::to_string(count)));
  }
  // An int cannot carry the note, so a fixed 7 stands for the answer, and the table's entry turns
  // it back into the expected text.
  int HeldPlaces(const std::string& path, long long first, int count) override {
    Note("HeldPlaces " + path + " " + std::to_string(first) + " " + std::to_string(count));
    return 7;
  }
  std::string Resolve(const std::string& path) override { return Note("Resolve " + path); }

 private:
  // The same text is stored and returned, which lets one expected string check both the call and
  // its answer.
  std::string Note(std::string call) {
    calls.push_back(call);
    return call;
  }
};

// Each entry calls one verb through a Files reference, as a user of the wrapper would. An optional
// answer that comes back empty makes value() throw, which fails the test.
TEST(FilesWrapper, PassesEveryVerbOnWithItsArgumentsAndItsAnswer) {
  struct {
    std::string want;  // the one call the wrapped Files gets, and the answer that comes back
    // Answers of other types are reduced to text inside the lambda, with a marker such as "<lost>"
    // when the value is wrong.
    std::function<std::optional<std::string>(Files&)> call;  // nullopt: a verb without an answer
  } cases[] = {
      {"Read a follow", [](Files& f) { return f.Read("a", Links::kFollow).value(); }},
      {"Read a refuse", [](Files& f) { return f.Read("a").value(); }},
      {"ReadEnd b 12", [](Files& f) { return f.ReadEnd("b", 12).value().bytes; }},
      {"ReadLines c follow 3x40", [](Files& f) { return f.ReadLines("c", Links::kFollow, {3, 40}).value().at(0); }},
      {"Append d xy", [](Files& f) { f.Append("d", "xy"); return std::nullopt; }},
      {"Replace e xy", [](Files& f) { f.Replace("e", "xy"); return std::nullopt; }},
      {"ReadPrivate f", [](Files& f) {
         // Text in angle brackets equals no expected note, so a lost flag fails the comparison.
         const PrivateFile file = f.ReadPrivate("f").value();
         return file.shared ? file.bytes : std::string("<not shared>");
       }},
      {"ReplacePrivate g xy", [](Files& f) { f.ReplacePrivate("g", "xy"); return std::nullopt; }},
      {"ReplaceSettings h xy", [](Files& f) { f.ReplaceSettings("h", "xy"); return std::nullopt; }},
      {"ReplaceUnflushedIfAdmitted i xy admitted", [](Files& f) {
         // Admits only on the owner the Recorder filled in, so the facts must reach this predicate
         // and its verdict must return.
         const bool admitted = f.ReplaceUnflushedIfAdmitted("i", "xy", [](const PlaceFacts& p) { return p.directory_owner == 7; });
         return std::string(admitted ? "ReplaceUnflushedIfAdmitted i xy admitted" : "<refused>");
       }},
      {"ReplaceUnflushed j xy", [](Files& f) { f.ReplaceUnflushed("j", "xy"); return std::nullopt; }},
      {"FlushDirectory k", [](Files& f) { f.FlushDirectory("k"); return std::nullopt; }},
      {"RemoveTemporaries l", [](Files& f) { f.RemoveTemporaries("l"); return std::nullopt; }},
      {"Remove m", [](Files& f) { f.Remove("m"); return std::nullopt; }},
      {"Lock n", [](Files& f) { return NameOfLock(f.Lock("n")); }},
      {"TryLock o", [](Files& f) { return NameOfLock(f.TryLock("o")); }},
      {"TryHold p since", [](Files& f) { return NameOfLock(f.TryHold("p", "since")); }},
      {"HeldNote q", [](Files& f) { return f.HeldNote("q").value(); }},
      {"TryHoldPlace s 40 3", [](Files& f) { return NameOfLock(f.TryHoldPlace("s", 40, 3)); }},
      {"HeldPlaces t 40 3", [](Files& f) {
         return f.HeldPlaces("t", 40, 3) == 7 ? std::string("HeldPlaces t 40 3") : std::string("<lost>");
       }},
      {"Resolve r", [](Files& f) { return f.Resolve("r"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    // A new one for each entry, so calls starts empty; declared before the wrapper, it also
    // outlives it.
    Recorder target;
    FilesWrapper wrapper(target);
    // Skipped for verbs without an answer; the check on calls below still covers them.
    if (const std::optional<std::string> answer = c.call(wrapper)) {
      EXPECT_EQ(*answer, c.want);
    }
    // Compares the whole list, so a missing call, a second one or a different verb fails as surely
    // as a changed argument.
    EXPECT_EQ(target.calls, std::vector<std::string>{c.want});
  }
}

}  // namespace
}  // namespace flan
