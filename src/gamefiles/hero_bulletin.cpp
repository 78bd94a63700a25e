#include "gamefiles/hero_bulletin.h"

#include "door/door.h"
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
  AtStep(kStepBulletinWrite, true, [&] {
    auto lock = files.Lock(kBulletinLockFile);
    files.RemoveTemporaries(path);
    files.Replace(path, bytes);
  });
}

void WriteHeroBulletin(Door& door, const HeroScreenLines& lines) {
  try {
    StoreHeroBulletin(door.files(), door.JoinPath(door.Config.BulletinDir, door.Config.BulletinFile), lines);
  } catch (const DoorError& failure) {
    // The bulletin comes after the roster save of a completed call, so its
    // failure does not turn the call into a failed one: the sysop finds it
    // in flan.err and the caller goes back to the BBS the normal way.
    door.LogFailure(failure);
  }
  door.ReturnToBbs();
}

}  // namespace flan
