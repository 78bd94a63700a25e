// The hero bulletin: the All Time Hero Screen left for the BBS to show, 21
// records of 80 bytes (1680 bytes, no line ends). It is replaced whole, so
// the BBS always finds the old screen or the new one, never a missing or
// short file.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "door/base/door_error.h"
#include "env/env.h"

namespace flan {

inline constexpr int kHeroScreenLines = 21;
using HeroScreenLines = std::array<std::string, kHeroScreenLines>;

inline constexpr size_t kBulletinRecord = 80;
inline constexpr size_t kBulletinBytes = kBulletinRecord * kHeroScreenLines;

// The file's bytes: each line padded with blanks or cut to 80 bytes.
std::string BulletinBytes(const HeroScreenLines& lines);

// Where the bulletin may go: its directory and name come from flan.cfg,
// which another user may have written, so a call writes it only into the
// game directory or a directory of root's or of the game directory's
// owner, and only over a plain file (or none), never through a link. What
// is wrong with `place`, in words, with the error number of the flan.err
// line; nullopt where it may be written.
struct BulletinRefusal {
  int error_number;
  std::string words;
};
std::optional<BulletinRefusal> BulletinPlaceFault(const PlaceFacts& place);

// Thrown by StoreHeroBulletin when the place is refused: nothing was
// written; `error` is the flan.err line (step 257), `words` the reason.
struct BulletinRefused {
  DoorError error;
  std::string words;
};

// Never renamed or removed: every bulletin write holds it, so the write can
// clear what a killed one left behind without touching another line's.
inline constexpr char kBulletinLockFile[] = "bulletin.lck";

// Writes the bulletin at `path` with one atomic replace, under the bulletin
// lock, where BulletinPlaceFault admits it (else BulletinRefused). Errors
// go to the error trap (step 220); the old bulletin then stays.
void StoreHeroBulletin(Files& files, const std::string& path, const HeroScreenLines& lines);

}  // namespace flan
