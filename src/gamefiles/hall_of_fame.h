// The hall of fame "hiscores.txt" (the sysop's list of the last ten games'
// masters, read only) and the 21 lines of the All Time Hero Screen composed
// from it and the current game's leader, which hero_bulletin.h stores.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace flan {

class Files;

inline constexpr char kHallOfFameFile[] = "hiscores.txt";
inline constexpr int kFameEntries = 10;
inline constexpr int kHeroScreenLines = 21;

struct FameEntry {
  std::string FameName;  // padded to 24 characters (longer names stay)
  std::string FameDate;  // 8 blanks when the file gives none
};

// Entry k (1..10) at index k; index 0 is unused.
using HallOfFame = std::array<FameEntry, kFameEntries + 1>;
using HeroScreenLines = std::array<std::string, kHeroScreenLines>;

// Parses the first 20 items (name, date, name, date ...) and fills in and
// pads them. Throws DoorError 62 (step 231) when fewer than 20 are there.
HallOfFame ParseHallOfFame(std::string_view text);

// Reads "hiscores.txt". A missing file is error 53 (step 230).
HallOfFame ReadHallOfFame(Files& files);

// The five rows of the title banner, 77 characters each.
std::array<std::string, 5> HeroBanner();

// The hero screen's lines 1..21 (at index 0..20). `leader_name` and
// `leader_score` are put as given; `date` is "mm-dd-yyyy".
HeroScreenLines ComposeHeroScreen(const HallOfFame& fame, std::string_view leader_name,
                                  std::string_view leader_score, std::string_view date);

}  // namespace flan
