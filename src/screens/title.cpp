#include "screens/title.h"

#include <string>

namespace flan {

std::string ShowTitle(Door& door) {
  door.ClearScreen();
  door.ShowAt(23, 1, std::string(21, ' ') + "Do You Need Instructions (Y/N)? :" + std::string(24, ' '));
  return door.AskYesNo();
}

}  // namespace flan
