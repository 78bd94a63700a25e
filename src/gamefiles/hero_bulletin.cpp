#include "gamefiles/hero_bulletin.h"

#include "gamefiles/steps.h"

namespace flan {

std::string BulletinBytes(const HeroScreenLines& lines) {
  std::string bytes;
  bytes.reserve(kBulletinBytes);
  for (const std::string& line : lines) {
    std::string record = line.substr(0, kBulletinRecord);
    record.resize(kBulletinRecord, ' ');
    bytes += record;
  }
  return bytes;
}

void StoreHeroBulletin(Files& files, const std::string& path, const HeroScreenLines& lines) {
  const std::string bytes = BulletinBytes(lines);
  {
    auto lock = TakeLock(files, kBulletinLockFile, kStepBulletinWrite, kStepBulletinLockWait);
    GuardFileErrors(kStepBulletinWrite, true, [&] {
      files.RemoveTemporaries(path);
      files.ReplaceUnflushed(path, bytes);
    });
  }
  // The flush of the directory needs no lock: the next line's bulletin
  // waits only for the write.
  GuardFileErrors(kStepBulletinWrite, true, [&] { files.FlushDirectory(path); });
}

}  // namespace flan
