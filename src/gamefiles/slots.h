// The roster's twenty slots. A slot number is a player's identity
// everywhere (the roster's row, the history file, a trap's target, the
// numbers of players.id), and its letter shows and chooses the slot on every
// screen and in flaninst.
#pragma once

namespace flan {

inline constexpr int kRosterSlots = 20;

// Whether `slot` names a slot: 1 to 20.
constexpr bool IsRosterSlot(int slot) { return slot >= 1 && slot <= kRosterSlots; }

// The letter that shows and chooses slot 1..20 everywhere: "A" to "T".
constexpr char SlotLetter(int slot) { return static_cast<char>('A' + slot - 1); }

// The slot a letter chooses, in either case ("c" and "C" are 3); 0 for any
// other byte.
constexpr int SlotOfLetter(char letter) {
  const int slot = (letter >= 'a' && letter <= 'z' ? letter - 'a' : letter - 'A') + 1;
  return IsRosterSlot(slot) ? slot : 0;
}

}  // namespace flan
