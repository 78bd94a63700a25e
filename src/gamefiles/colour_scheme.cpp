#include "gamefiles/colour_scheme.h"

#include <cmath>

#include "door/base/items.h"
#include "gamefiles/steps.h"

namespace flan {

namespace {
// Colour numbers are small integers; anything outside this range cannot be
// a colour and would not fit the door's colour fields.
constexpr double kLargestColour = 32767;

int ReadColour(ItemReader& reader) {
  double value = reader.ReadNumber();
  if (value != std::floor(value) || std::fabs(value) > kLargestColour) Fail(kBadData, kStepColourParse);
  return static_cast<int>(value);
}
}  // namespace

ColourScheme ParseColourScheme(std::string_view text) {
  ItemReader reader(text, kStepColourParse);
  ColourScheme scheme;
  for (int k = 1; k <= 12; ++k) {
    scheme.pairs[k].fore = ReadColour(reader);
    scheme.pairs[k].back = ReadColour(reader);
  }
  return scheme;
}

ColourScheme LoadColourScheme(Files& files) {
  return ParseColourScheme(ReadRequiredFile(files, kColourFile, kStepColourRead));
}

}  // namespace flan
