// What every part of flaninst answers through: the streams it reads the
// sysop's answers from and writes to, the question it asks before a
// change, and its exit statuses.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

namespace flan::tools {

// Exit statuses.
inline constexpr int kDone = 0;
inline constexpr int kNotDone = 1;   // the sysop said no, or a file failed
inline constexpr int kBadUsage = 2;  // a bad option or value: nothing written
inline constexpr int kNotWon = 3;    // --new-game --if-won of a game not won: nothing done

struct ToolStreams {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
};

// Asks `question`; true when the sysop said yes (or --yes did).
using Confirmation = std::function<bool(const std::string& question)>;

}  // namespace flan::tools
