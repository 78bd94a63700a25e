// The boards a game serves over rlogin, as root's flaninst keeps them
// (gamefiles/boards.h): --add-board, --set-board, --new-secret,
// --remove-board, and what --show says of them. A new secret is printed
// once, alone on its line, and only its hash is kept, in a file of the
// port's user alone.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/flaninst.h"
#include "tools/port_names.h"

namespace flan {
class Files;
class FileView;
}  // namespace flan

namespace flan::tools {

struct BoardOptions {
  enum class Verb { kNone, kAdd, kSet, kNewSecret, kRemove } verb = Verb::kNone;
  std::string tag;
  std::optional<std::string> name, from, minutes, calls;
  // What a board option was given wrongly, for flaninst's usage error.
  std::optional<std::string> problem;
};

// Takes args[i] (and its value, moving `i` on) when it is a board option;
// false when it is none. A value given wrongly is noted in `o.problem`.
bool TakeBoardOption(const std::vector<std::string>& args, size_t& i, BoardOptions& o);
// The problem of the board options as a whole; nullopt when they serve.
std::optional<std::string> BoardOptionsProblem(const BoardOptions& o);

// Runs the verb of `o`. Root only.
int RunBoardVerb(const BoardOptions& o, ToolStreams io, Files& files, FileView& view, const Confirmation& confirm);

// The lines --show adds: each board's tag, name, addresses, minutes, calls
// at once (and how many are on now) and last call. Empty when the game
// serves no board.
std::string BoardReport(Files& files);
// The board that vouched for the player `name`, as --show puts it beside
// the name: "[TAG] its name" (the tag alone for a board no longer
// served); empty for the BBS's and the port's names, or where the
// vouchers cannot be read (--show says so).
std::string BoardOfPlayer(Files& files, const std::string& name);

}  // namespace flan::tools
