#include "screens/colours.h"

namespace flan {

void SelectColourPair(Door& door, const ColourScheme& scheme, bool use_colour, int k) {
  if (!use_colour || k < 1 || k > 12) return;
  door.SendInColour(scheme.pairs[k].fore, scheme.pairs[k].back);
}

void SelectColourPair(Door& door, const CallColours& colours, int k) {
  SelectColourPair(door, colours.Colours, colours.UseColour, k);
}

}  // namespace flan
