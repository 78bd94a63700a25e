// What a terminal sends the door, as the door reads it: keys, and the
// reports a terminal gives when asked (where its cursor stands). The key
// decoder turns the bytes of the sysop's keyboard and of the caller's line
// into these; the door queues the keys and hands them to the game; tests
// script them. One key type for all of them.
#pragma once

#include <cstdint>
#include <variant>

namespace flan {

// The keys that have no character, named by the PC's scan code for them.
enum class KeyName : uint8_t {
  kNone = 0,  // a key with a character
  kF1 = 59, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10,
  kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80, kPageDown = 81,
  kInsert = 82, kDelete = 83,
  kF11 = 133, kF12 = 134,
  // A character the terminal typed that code page 437 has no byte for
  // (the euro sign): no character the door can keep, yet typed.
  kNoCp437 = 254,
  // Alt held with another key: no character of its own (the key pressed
  // with it is kept, so that the two can be told apart).
  kAlt = 255,
};

// One key: a character (a byte of code page 437), or a named key.
class Key {
 public:
  // The key of a character.
  constexpr Key(char character) : character_(character) {}  // NOLINT: a typed character is a key
  constexpr explicit Key(KeyName name) : name_(name) {}
  // Alt and the key of `character`.
  static constexpr Key Alt(char character) {
    Key key(KeyName::kAlt);
    key.character_ = character;
    return key;
  }

  constexpr bool HasCharacter() const { return name_ == KeyName::kNone; }
  // The character, or byte 0 for a named key.
  constexpr char Character() const { return HasCharacter() ? character_ : '\0'; }
  constexpr unsigned char Byte() const { return static_cast<unsigned char>(Character()); }
  constexpr KeyName Name() const { return name_; }
  // The key pressed with Alt, for an Alt key.
  constexpr char WithAlt() const { return name_ == KeyName::kAlt ? character_ : '\0'; }

  constexpr bool operator==(const Key&) const = default;

 private:
  KeyName name_ = KeyName::kNone;
  char character_ = 0;
};

// The sysop's key that sends the caller back to the BBS.
inline constexpr Key kF10{KeyName::kF10};

// A terminal's answer to the question where its cursor stands
// (ESC "[" row ";" column "R"); rows and columns count from 1.
struct CursorReport {
  int row = 0;
  int column = 0;
  constexpr bool operator==(const CursorReport&) const = default;
};

// What one run of a terminal's bytes means.
using TerminalEvent = std::variant<Key, CursorReport>;

}  // namespace flan
