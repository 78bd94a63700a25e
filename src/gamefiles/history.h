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

#include "door/base/items.h"
#include "gamefiles/lock_files.h"

namespace flan {

class Files;
struct RosterIdentity;

// Outcome codes of a throw.
enum ThrowOutcome : int {
  kDucked = 1,
  kMissed = 2,
  kStraightHit = 3,
  kTrapped = 4,  // caption only; recorded and scored as a duck
};

// "FLAN" + n + ".HST".
std::string HistoryFileName(int slot);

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
// The same, only while the game and the slot's player are still those of
// `loaded` (the identity a call loaded with its roster, roster_identity.h):
// an entry of another game's call, or for a player removed since, lands
// nowhere. Returns whether it was written.
bool AppendEntryIfStillThere(Files& files, const RosterIdentity& loaded, int slot,
                             const std::vector<std::string>& lines);

// The review's items of a history text (the comma-separated item form):
// empty lines vanish, quoted texts come back whole without their quotes.
std::vector<std::string> HistoryItems(std::string_view text);
// The same one item at a time, so that a review holds only the item it
// shows beside the text (a megabyte of short items kept as strings would
// take several times the text). The text must outlive the reader.
class HistoryItemReader {
 public:
  explicit HistoryItemReader(std::string_view text);
  // The next item; nullopt after the last.
  std::optional<std::string> Next();

 private:
  ItemReader reader_;
};

// The most of a history file the review reads: a larger file (which no
// ordinary game comes near) is shown by its newest part.
inline constexpr long long kHistoryReviewBytes = 1LL << 20;

// What the review read of a slot's file.
struct ShownHistory {
  std::string text;    // the whole file, or its newest part from a line's start
  long long end = 0;   // where `text` ends in the file: the file's size when read
  // What RemoveShownHistory finds the text by: its length and digest. The
  // review lets go of the text once it is shown, so that the removal, which
  // reads that part of the file again, never holds it twice.
  size_t length = 0;
  size_t digest = 0;
};

// The slot's file as it stands, read under the slot's lock (so no append is
// half there); nullopt when it does not exist. A file larger than
// kHistoryReviewBytes gives its last kHistoryReviewBytes, less the line
// they begin inside.
std::optional<ShownHistory> ReadHistoryForReview(Files& files, int slot);
// Removes what the review showed from the slot's file, under the lock,
// with everything before it: entries appended since it was read stay. When
// the file no longer holds `shown` where it was read (another review of the
// same slot removed it first) nothing is removed. A file left empty is
// removed. Needs only `shown`'s end, length and digest.
void RemoveShownHistory(Files& files, int slot, const ShownHistory& shown);

}  // namespace flan
