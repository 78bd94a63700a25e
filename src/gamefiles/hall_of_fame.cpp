#include "gamefiles/hall_of_fame.h"

#include "door/base/door_error.h"
#include "door/base/items.h"
#include "gamefiles/steps.h"
#include "env/env.h"

namespace flan {

namespace {

std::string Blanks(size_t n) { return std::string(n, ' '); }

}  // namespace

HallOfFame ParseHallOfFame(std::string_view text) {
  ItemReader reader(text, kStepFameParse);
  HallOfFame fame;
  for (int k = 1; k <= kFameEntries; ++k) {
    fame[k].FameName = reader.ReadText();
    fame[k].FameDate = reader.ReadText();
  }
  for (int k = 1; k <= kFameEntries; ++k) {
    FameEntry& e = fame[k];
    if (e.FameDate.empty()) e.FameDate = Blanks(8);
    if (e.FameName.empty()) e.FameName = Blanks(23);
    if (e.FameName.size() <= 23) e.FameName += Blanks(24 - e.FameName.size());
  }
  return fame;
}

HallOfFame ReadHallOfFame(Files& files) {
  return ParseHallOfFame(ReadRequiredFile(files, kHallOfFameFile, kStepFameRead));
}

}  // namespace flan
