/*
 * Pads the screen to fixed records, replaces the file under the bulletin lock if its place is
 * admitted, then flushes the directory with the lock let go. A refused place leaves by an
 * exception of its own, apart from the file errors.
 */
#include "gamefiles/hero_bulletin.h"

#include "gamefiles/steps.h"

namespace flan {

std::string BulletinBytes(const HeroScreenLines& lines) {
  std::string bytes;
  bytes.reserve(kBulletinBytes);
  for (const std::string& line : lines) {
    std::string record = line.substr(0, kBulletinRecord);
    // The cut came first, so this only adds: a line of 30 bytes gets 50 blanks.
    record.resize(kBulletinRecord, ' ');
    bytes += record;
  }
  return bytes;
}

std::optional<BulletinRefusal> BulletinPlaceFault(const PlaceFacts& place) {
  if (!place.game_directory && place.directory_owner != 0 && place.directory_owner != place.game_directory_owner)
    return BulletinRefusal{kPermissionDenied,
                           "its directory belongs to user " + std::to_string(place.directory_owner) +
                               ", neither root nor the game directory's owner (user " +
                               std::to_string(place.game_directory_owner) +
                               "), and it is not the game directory"};
  // Tested before the other kinds, so that the refusal can name a link as such.
  if (place.file == FileKind::kLink)
    return BulletinRefusal{kBadFileMode, "it is a symbolic link, which the door never writes through"};
  if (place.file != FileKind::kMissing && place.file != FileKind::kRegular)
    return BulletinRefusal{kBadFileMode, "it is no plain file"};
  return std::nullopt;
}

void StoreHeroBulletin(Files& files, const std::string& path, const HeroScreenLines& lines) {
  const std::string bytes = BulletinBytes(lines);
  std::optional<BulletinRefusal> refusal;
  {
    auto lock = TakeLock(files, kBulletinLockFile, kStepBulletinWrite, kStepBulletinLockWait);
    GuardFileErrors(kStepBulletinWrite, true, [&] {
      files.ReplaceUnflushedIfAdmitted(path, bytes, [&](const PlaceFacts& place) {
        // The answer to the replace is only yes or no, so the reason is kept outside for the
        // throw.
        refusal = BulletinPlaceFault(place);
        return !refusal;
      });
    });
  }
  // Thrown outside the guard, with its own step, and before the flush, as nothing was written.
  if (refusal) throw BulletinRefused{{refusal->error_number, kStepBulletinPlace}, refusal->words};
  // The flush of the directory needs no lock: the next line's bulletin
  // waits only for the write.
  GuardFileErrors(kStepBulletinWrite, true, [&] { files.FlushDirectory(path); });
}

}  // namespace flan
