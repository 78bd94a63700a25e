/*
 * Limits how many calls a board runs at once and remembers when each board last called. The limit
 * rests on held locks: a tag gives the start of a range of places, and a call counts for as long
 * as it keeps its FileLock. The last calls are rows of text, read whole, changed and replaced
 * under a lock.
 */
#include "gamefiles/board_calls.h"

#include "codecs/rlogin.h"
#include "door/base/items.h"
#include "gamefiles/lock_files.h"
#include "gamefiles/steps.h"

namespace flan {

long long BoardPlaces(std::string_view tag) {
  // The tag as a number of base 37, a letter or digit a digit of 1 to 36:
  // tags of other lengths never meet (8 digits stay below 37^8, under 2^42).
  static constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // "A" counts as 11, so its places start at 11 * 999 = 10989; "AB" gives 11 * 37 + 12 = 419 and
  // starts at 418581.
  long long number = 0;
  for (char c : BoardTagCapitals(tag)) {
    const size_t digit = kDigits.find(c);
    number = number * 37 + static_cast<long long>(digit == std::string_view::npos ? 0 : digit + 1);
  }
  return number * kMostBoardCalls;
}

std::unique_ptr<FileLock> TakeBoardPlace(Files& files, std::string_view tag, int calls) {
  // With `calls` lowered from 5 to 3 and places 0, 3 and 4 held, this call gets place 1, the count
  // is 4, and returning nullptr destroys the lock and frees the place.
  return GuardFileErrors(kHoldOfBoardCalls.step, true, [&]() -> std::unique_ptr<FileLock> {
    std::unique_ptr<FileLock> place = files.TryHoldPlace(kBoardCallsHoldFile, BoardPlaces(tag), calls);
    // Calls from before the sysop lowered the board's number may hold
    // places past it: they count too.
    if (place && files.HeldPlaces(kBoardCallsHoldFile, BoardPlaces(tag), kMostBoardCalls) > calls) return nullptr;
    return place;
  });
}

int BoardCallsNow(Files& files, std::string_view tag) {
  try {
    return files.HeldPlaces(kBoardCallsHoldFile, BoardPlaces(tag), kMostBoardCalls);
  } catch (const FileError&) {
    return 0;
  }
}

std::map<std::string, std::string> ReadBoardLastCalls(Files& files) {
  std::optional<std::string> text =
      GuardFileErrors(kStepBoardLastRead, false, [&] { return files.Read(kBoardLastFile); });
  std::map<std::string, std::string> rows;
  if (!text) return rows;
  ItemReader reader(*text, kStepBoardLastParse);
  while (!reader.AtEnd()) {
    // Read in a statement of its own: within one assignment the right side is evaluated first and
    // would take the tag as the moment.
    std::string tag = reader.ReadText();
    rows[std::move(tag)] = reader.ReadText();
  }
  return rows;
}

void NoteBoardLastCall(Files& files, std::string_view tag, std::string_view moment) {
  // Held until the function returns, since two calls that both read the old rows would each write
  // back a file without the other's change.
  const std::unique_ptr<FileLock> lock = TakeLock(files, kLockOfBoardLast);
  std::map<std::string, std::string> rows = ReadBoardLastCalls(files);
  rows.erase(BoardTagCapitals(tag));
  if (!moment.empty()) rows[BoardTagCapitals(tag)] = std::string(moment);
  std::string text;
  for (const auto& [row_tag, when] : rows) text += "\"" + row_tag + "\",\"" + when + "\"\r\n";
  GuardFileErrors(kStepBoardLastWrite, true, [&] {
    files.RemoveTemporaries(kBoardLastFile);
    files.Replace(kBoardLastFile, text);
  });
}

}  // namespace flan
