// The sysop's colour scheme "kolor.txt": twelve foreground/background pairs,
// one per group of screens, read once per call. The screens send its pairs
// (screens/colours.h).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace flan {

class Files;

struct ColourPair {
  int fore = 7;
  int back = 0;
};

struct ColourScheme {
  // Pair k (1..12) at index k; index 0 is unused.
  std::array<ColourPair, 13> pairs{};
};

inline constexpr char kColourFile[] = "kolor.txt";

// Parses the 24 numbers of a colour file (blank, comma or line separated;
// anything after the 24th is ignored). Throws DoorError 62 when fewer than
// 24 are there, 13 when one is not a whole number a colour can take.
ColourScheme ParseColourScheme(std::string_view text);

// Reads "kolor.txt". Throws DoorError 53 when it is missing, the file
// system's error for an unreadable file, and ParseColourScheme's errors.
ColourScheme LoadColourScheme(Files& files);

}  // namespace flan
