#include "gamefiles/hero_bulletin.h"

#include <cstdio>

#include "door/door.h"
#include "gamefiles/steps.h"

namespace flan {

namespace {

// The bulletin comes after the roster save of a completed call, so its
// failure does not turn the call into a failed one: the sysop finds it in
// flan.err, in the error trap's own line form, and the caller goes back to
// the BBS the normal way.
void LogBulletinFailure(Door& door, const DoorError& failure) {
  try {
    LocalTime t = door.env().clock().Now();
    char when[64];
    std::snprintf(when, sizeof when, "on %02d-%02d-%04d at %02d:%02d:%02d\r\n", t.month, t.day, t.year, t.hour,
                  t.minute, t.second);
    door.files().Append("flan.err", door.Session.ProgramName + " ERROR" + NumberText(failure.number) +
                                        " at line" + NumberText(failure.step) + " " + when);
  } catch (const FileError&) {
    // The log cannot be written either; the call still ends normally.
  }
}

}  // namespace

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
  AtStep(kStepBulletinWrite, true, [&] { files.Replace(path, bytes); });
}

void WriteHeroBulletin(Door& door, const HeroScreenLines& lines) {
  try {
    StoreHeroBulletin(door.files(), door.JoinPath(door.Config.BulletinDir, door.Config.BulletinFile), lines);
  } catch (const DoorError& failure) {
    LogBulletinFailure(door, failure);
  }
  door.ReturnToBbs();
}

}  // namespace flan
