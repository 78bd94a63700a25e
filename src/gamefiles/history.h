// The history files "FLAN<n>.HST", one per roster slot: what other players
// did to the slot's player while the player was away. Other lines append
// whole entries; the player's own next call shows the file (the review in
// play/history_review.h) and may remove what it showed. Appends and that removal take the same
// per-slot lock, so an entry is never torn and never lost.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace flan {

class Files;

// Outcome codes of a throw.
enum ThrowOutcome : int {
  kDucked = 1,
  kMissed = 2,
  kStraightHit = 3,
  kTrapped = 4,  // caption only; recorded and scored as a duck
};

// "FLAN" + n + ".HST".
std::string HistoryFileName(int slot);
// The lock file shared by the slot's appenders and its review: "FLAN<n>.LCK".
std::string HistoryLockName(int slot);

// Entry kinds, as lines without their CR LF. A line that carries a name
// holding a comma is written in double quotes, so that the review, which
// reads items, shows it whole.
inline constexpr char kDashLine[] = "----------------------------------------";
// The victim's line for one throw: first name, two blanks, the sentence.
std::vector<std::string> ThrowLine(std::string_view thrower_first_name, int outcome);
// Remark lines that are empty are left out; the others are quoted.
std::vector<std::string> RemarkBlock(std::string_view writer_name, const std::vector<std::string>& remark);
std::vector<std::string> TheftBlock(std::string_view thief_name);
std::vector<std::string> FailedTheftBlock(std::string_view thief_name);
std::vector<std::string> TrapBlock(std::string_view thrower_name);
// The sentence that follows the thrower's first name for outcome 1..3.
std::string VictimSentence(int outcome);

// The bytes of an entry: each line followed by CR LF.
std::string EntryBytes(const std::vector<std::string>& lines);

// Appends one entry to the slot's file with a single write, under the
// slot's lock. A failed or short write goes to the error trap (211).
void AppendEntry(Files& files, int slot, const std::vector<std::string>& lines);

// The review's items of a history text (the comma-separated item form):
// empty lines vanish, quoted texts come back whole without their quotes.
std::vector<std::string> HistoryItems(std::string_view text);

// The slot's file as it stands, read under the slot's lock (so no append is
// half there); nullopt when it does not exist.
std::optional<std::string> ReadHistoryForReview(Files& files, int slot);
// Removes the bytes `shown` from the front of the slot's file, under the
// lock: entries appended since they were read stay. When the file no longer
// begins with them (another review of the same slot removed them first)
// nothing is removed. A file left empty is removed.
void RemoveShownHistory(Files& files, int slot, std::string_view shown);

}  // namespace flan
