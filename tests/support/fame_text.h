// Hall of fame texts for tests.
#pragma once

#include <string>

namespace flan::testing {

// `first` as entry 1's line, then entries 2 to 10 as "Player k,0k-01-93"
// (k's last digit).
inline std::string TenLines(const std::string& first) {
  std::string text = first;
  for (int k = 2; k <= 10; ++k) text += "Player " + std::to_string(k) + ",0" + std::to_string(k % 10) + "-01-93\r\n";
  return text;
}

// Ten past games as flaninst writes them: "Master k","0(k-1)-01-26".
inline std::string TenGames() {
  std::string text;
  for (int k = 1; k <= 10; ++k) text += "\"Master " + std::to_string(k) + "\",\"0" + std::to_string(k - 1) + "-01-26\"\r\n";
  return text;
}

}  // namespace flan::testing
