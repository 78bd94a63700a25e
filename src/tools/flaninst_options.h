// flaninst's command line: the options it takes, each checked alone and
// against the others before anything is read or written, and the text of
// --help that lists them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tools/boards_admin.h"
#include "tools/settings.h"

namespace flan::tools {

struct Options {
  std::array<std::optional<std::string>, kSettingCount> set;
  std::string config = "flan.cfg";
  bool yes = false, show = false, new_game = false, clear_history = false, help = false, check = false;
  bool if_won = false;  // --if-won: a new game only when the current one is won
  std::optional<std::vector<int>> remove;  // --remove-player: the slots named
  std::optional<std::string> forget;        // --forget-password: the player's name
  std::optional<std::string> unport;        // --remove-port-name: the name
  // Settings of the file beside flan.cfg: "yes" or "no".
  std::optional<std::string> doorsys_handle;
  std::optional<std::string> standings_dir;    // --standings-dir: a directory or "off"
  std::optional<std::string> write_standings;  // --write-standings: the directory (empty: flanbash.conf's)
  BoardOptions board;  // --add-board, --new-secret, --remove-board and theirs

  // Whether any setting of flan.cfg or of the file beside it is given.
  bool AnySetting() const;
};

// A bad command line: the message for the sysop.
struct UsageError {
  std::string message;
};

// Reads `args` (without the program name). Throws UsageError for an
// unknown option, a bad value or options that do not go together.
Options ParseOptions(const std::vector<std::string>& args);

// The text of --help.
std::string UsageText();

}  // namespace flan::tools
