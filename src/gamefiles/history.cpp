#include "gamefiles/history.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "door/base/items.h"
#include "gamefiles/roster.h"
#include "gamefiles/steps.h"

namespace flan {

namespace {

// The slot's lock, held by every append and by the review's read and
// removal.
std::unique_ptr<FileLock> LockHistory(Files& files, int slot) {
  if (!IsRosterSlot(slot)) Fail(kCannotContinue, kStepHistorySlot);
  return TakeLock(files, kLockOfHistory, slot);
}

// A line that carries a player's name. The review reads the file item by
// item, so a comma in the name would split the line there; such a line is
// written in double quotes (after its leading blanks, which the review
// skips anyway), and the review shows it whole. Names never hold a double
// quote; a line that somehow does stays as it is.
std::string NameLine(std::string line) {
  if (line.find(',') == std::string::npos || line.find('"') != std::string::npos) return line;
  const size_t text = line.find_first_not_of(' ');
  return line.substr(0, text) + '"' + line.substr(text) + '"';
}

}  // namespace

std::string HistoryFileName(int slot) { return "FLAN" + std::to_string(slot) + ".HST"; }

std::string VictimSentence(int outcome) {
  switch (outcome) {
    case kDucked:
    case kTrapped:
      return "threw a pie at you and you just had enough time to duck";
    case kMissed:
      return "completely missed you !!!   Phew...";
    case kStraightHit:
      return "hit you right on the face. Hahahahaha....";
    default:
      return "";
  }
}

std::vector<std::string> ThrowLine(std::string_view thrower_first_name, int outcome) {
  return {NameLine(std::string(thrower_first_name) + "  " + VictimSentence(outcome))};
}

std::vector<std::string> RemarkBlock(std::string_view writer_name, const std::vector<std::string>& remark) {
  std::vector<std::string> lines = {"", kDashLine, "", NameLine(">> Snide remark from : " + std::string(writer_name))};
  for (const std::string& line : remark)
    if (!line.empty()) lines.push_back('"' + line + '"');
  lines.push_back("");
  lines.push_back(kDashLine);
  return lines;
}

std::vector<std::string> TheftBlock(std::string_view thief_name) {
  return {"",
          kDashLine,
          NameLine(std::string(">").append(thief_name).append("<  stole 5  pies  from you and is")),
          "laughing and rolling on the floor.",
          "Good idea to watch your pies better!",
          "How does that make you feel?   Real dumb, right? ",
          kDashLine};
}

std::vector<std::string> FailedTheftBlock(std::string_view thief_name) {
  return {"",
          kDashLine,
          NameLine("*** " + std::string(thief_name) + " tried to take your pies! "),
          " You fooled 'em. You got 5 extra pies from him! ",
          " Just let 'em try it again",
          kDashLine};
}

std::vector<std::string> TrapBlock(std::string_view thrower_name) {
  return {"",
          kDashLine,
          NameLine(" You remember that trap you set for " + std::string(thrower_name)),
          " Well the dummy took the bait!  Got 'em for -20 points",
          " Maybe they will think better next time. Very good! "};
}

std::string EntryBytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

void AppendEntry(Files& files, int slot, const std::vector<std::string>& lines) {
  const std::string bytes = EntryBytes(lines);
  auto lock = LockHistory(files, slot);
  GuardFileErrors(kStepHistoryAppend, true, [&] { files.Append(HistoryFileName(slot), bytes); });
}

bool AppendEntryIfStillThere(Files& files, const RosterIdentity& loaded, int slot,
                             const std::vector<std::string>& lines) {
  const std::string bytes = EntryBytes(lines);
  // The sysop removes a player's history under this lock after changing
  // the identity: an append checked before that change is removed with the
  // file, one after it sees the change.
  auto lock = LockHistory(files, slot);
  const RosterIdentity now = ReadRosterIdentity(files);
  if (now.game != loaded.game || now.slot[slot] != loaded.slot[slot]) return false;
  GuardFileErrors(kStepHistoryAppend, true, [&] { files.Append(HistoryFileName(slot), bytes); });
  return true;
}

std::vector<std::string> HistoryItems(std::string_view text) {
  HistoryItemReader reader(text);
  std::vector<std::string> items;
  while (std::optional<std::string> item = reader.Next()) items.push_back(std::move(*item));
  return items;
}

HistoryItemReader::HistoryItemReader(std::string_view text) : reader_(text, kStepHistoryRead) {}

std::optional<std::string> HistoryItemReader::Next() {
  if (reader_.AtEnd()) return std::nullopt;
  return reader_.ReadText();
}

std::optional<ShownHistory> ReadHistoryForReview(Files& files, int slot) {
  auto lock = LockHistory(files, slot);
  std::optional<FileEnd> end = GuardFileErrors(
      kStepHistoryRead, false, [&] { return files.ReadEnd(HistoryFileName(slot), kHistoryReviewBytes); });
  if (!end) return std::nullopt;
  ShownHistory shown{std::move(end->bytes), end->size};
  if (static_cast<long long>(shown.text.size()) < shown.end) {
    // Cut inside a line: the review starts with the next whole one.
    const size_t line_end = shown.text.find('\n');
    shown.text.erase(0, line_end == std::string::npos ? shown.text.size() : line_end + 1);
  }
  shown.length = shown.text.size();
  shown.digest = std::hash<std::string_view>{}(shown.text);
  return shown;
}

void RemoveShownHistory(Files& files, int slot, const ShownHistory& shown) {
  const std::string path = HistoryFileName(slot);
  auto lock = LockHistory(files, slot);
  auto read_end = [&](long long bytes) {
    return GuardFileErrors(kStepHistoryDelete, false, [&] { return files.ReadEnd(path, bytes); });
  };
  std::optional<FileEnd> now = read_end(0);
  if (!now || now->size < shown.end) return;
  const size_t since = static_cast<size_t>(now->size - shown.end);
  now = read_end(static_cast<long long>(since + shown.length));
  if (!now || now->bytes.size() != since + shown.length ||
      std::hash<std::string_view>{}(std::string_view(now->bytes).substr(0, shown.length)) != shown.digest)
    return;
  GuardFileErrors(kStepHistoryDelete, true, [&] {
    files.RemoveTemporaries(path);
    if (since == 0) {
      files.Remove(path);
    } else {
      files.Replace(path, std::string_view(now->bytes).substr(shown.length));
    }
  });
}

}  // namespace flan
