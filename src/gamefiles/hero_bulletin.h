// The hero bulletin: the All Time Hero Screen left for the BBS to show, 21
// records of 80 bytes (1680 bytes, no line ends). It is replaced whole, so
// the BBS always finds the old screen or the new one, never a missing or
// short file.
#pragma once

#include <array>
#include <string>

namespace flan {

class Files;

inline constexpr int kHeroScreenLines = 21;
using HeroScreenLines = std::array<std::string, kHeroScreenLines>;

inline constexpr size_t kBulletinRecord = 80;
inline constexpr size_t kBulletinBytes = kBulletinRecord * kHeroScreenLines;

// The file's bytes: each line padded with blanks or cut to 80 bytes.
std::string BulletinBytes(const HeroScreenLines& lines);

// Never renamed or removed: every bulletin write holds it, so the write can
// clear what a killed one left behind without touching another line's.
inline constexpr char kBulletinLockFile[] = "bulletin.lck";

// Writes the bulletin at `path` with one atomic replace, under the bulletin
// lock. Errors go to the error trap (step 220); the old bulletin then stays.
void StoreHeroBulletin(Files& files, const std::string& path, const HeroScreenLines& lines);

}  // namespace flan
