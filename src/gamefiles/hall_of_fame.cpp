/*
 * Reads the ten pairs of name and date for show and builds the file's new text when a game is
 * added. A short file is an error for the first, while the second fills what is missing with empty
 * items.
 */
#include "gamefiles/hall_of_fame.h"

#include <vector>

#include "door/base/door_error.h"
#include "door/base/items.h"
#include "door/base/text.h"
#include "gamefiles/steps.h"
#include "env/env.h"

namespace flan {

namespace {

std::string Blanks(size_t n) { return std::string(n, ' '); }

// A text item of the hall of fame: quoted, with no quote inside.
std::string Quoted(std::string_view text) { return '"' + QuotesAsApostrophes(text) + '"'; }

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
    // A name of 5 characters gets 19 blanks; an empty one, 23 blanks by now, gets one more.
    if (e.FameName.size() <= 23) e.FameName += Blanks(24 - e.FameName.size());
  }
  return fame;
}

std::string HallOfFameWith(std::string_view old_text, std::string_view name, std::string_view date) {
  std::vector<std::string> items;
  // The step is never seen, as the error it would go with is caught below.
  ItemReader reader(old_text, 0);
  try {
    while (items.size() < 2 * kFameEntries) items.push_back(reader.ReadText());
  } catch (const DoorError&) {
    // A short file: the entries it lacks stay empty.
  }
  // Evens out a short list: 3 items become 20, the second entry keeping its name with an empty
  // date.
  items.resize(2 * kFameEntries);
  std::string text = Quoted(name) + "," + Quoted(date) + "\r\n";
  for (int k = 0; k < kFameEntries - 1; ++k) text += Quoted(items[2 * k]) + "," + Quoted(items[2 * k + 1]) + "\r\n";
  return text;
}

std::string EmptyHallOfFame() {
  std::string text;
  for (int k = 0; k < kFameEntries; ++k) text += "\"\",\"\"\r\n";
  return text;
}

HallOfFame ReadHallOfFame(Files& files) {
  return ParseHallOfFame(ReadRequiredFile(files, kHallOfFameFile, kStepFameRead));
}

}  // namespace flan
