// The hall of fame "hiscores.txt": the sysop's list of the last ten games'
// masters. The door only reads it (the hero screen, screens/hero_screen.h,
// shows it); the sysop's new game adds to it (sysop_changes.h).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace flan {

class Files;

inline constexpr char kHallOfFameFile[] = "hiscores.txt";
inline constexpr int kFameEntries = 10;

struct FameEntry {
  std::string FameName;  // padded to 24 characters (longer names stay)
  std::string FameDate;  // 8 blanks when the file gives none
};

// Entry k (1..10) at index k; index 0 is unused.
using HallOfFame = std::array<FameEntry, kFameEntries + 1>;

// Parses the first 20 items (name, date, name, date ...) and fills in and
// pads them. Throws DoorError 62 (step 231) when fewer than 20 are there.
HallOfFame ParseHallOfFame(std::string_view text);

// The file's text with `name` and `date` as the newest game: the new entry
// on top, the file's first nine entries below it (the oldest of ten drops
// out), entries the file lacks left empty. `old_text` is the file as it
// stands (empty when there is none).
std::string HallOfFameWith(std::string_view old_text, std::string_view name, std::string_view date);
// The text of a hall of fame with ten empty places.
std::string EmptyHallOfFame();

// Reads "hiscores.txt". A missing file is error 53 (step 230).
HallOfFame ReadHallOfFame(Files& files);

}  // namespace flan
