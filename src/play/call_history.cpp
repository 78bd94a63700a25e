/*
 * Caps what one call adds to each player's history file, counting bytes per slot.
 */
#include "play/call_history.h"

#include "gamefiles/history.h"

namespace flan {

bool AppendForCall(Game& game, int slot, const std::vector<std::string>& lines) {
  const std::string bytes = EntryBytes(lines);
  // A slot's first use starts at 0; only a successful append raises the count.
  size_t& written = game.call.HistoryBytesWritten[slot];
  if (written + bytes.size() > kCallHistoryBound) return false;
  if (!AppendEntryIfStillThere(game.door.files(), game.roster.IdentityAtLoad, slot, lines)) return false;
  written += bytes.size();
  return true;
}

}  // namespace flan
