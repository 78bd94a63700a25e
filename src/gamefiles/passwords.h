// The port's passwords "passwords.txt": one row for each player who chose a
// password on the door's own telnet port, the name as the roster holds it
// and a salted Argon2id hash of the password (libsodium's
// crypto_pwhash_str form, which carries its salt and costs). No password is
// ever kept in the clear. A row whose hash is empty is a port player's
// whose password the sysop had forgotten: the name's next call chooses a
// new one. Rows change under "passwords.lck", and the file is replaced
// whole, readable by its owner and group alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace flan {

class Files;

inline constexpr char kPasswordFile[] = "passwords.txt";
// Never renamed or removed: held by every writer for its re-read and write.
inline constexpr char kPasswordLockFile[] = "passwords.lck";

struct PasswordRow {
  std::string PlayerName;
  std::string Hash;  // "$argon2id$v=19$m=...,t=...,p=...$salt$hash"; empty: forgotten
};

// Parses the file: each row a quoted name and a quoted hash in the item
// form, CR LF ended. Throws DoorError 62 at `step` when a row is cut short.
std::vector<PasswordRow> ParsePasswords(std::string_view text, int step);
// The file form of `rows`, beside the parser.
std::string FormatPasswords(const std::vector<PasswordRow>& rows);

// The hash stored for `name` (compared exactly, as the roster compares
// names): empty when its password was forgotten, nullopt when the name has
// no row. Reads without the lock: the file is only ever
// replaced whole. Errors go to the error trap with steps 270 and 271.
std::optional<std::string> FindPassword(Files& files, std::string_view name);

// Stores `hash` for `name` under the lock, unless a row of `name` holds a
// hash by now (another line's caller chose that name a moment ago): false
// then, and nothing is written. A forgotten row gets the hash. Errors: steps 272 to 274.
bool AddPassword(Files& files, std::string_view name, std::string_view hash);

// Forgets the password of `name` under the lock: its row keeps the name
// with an empty hash, so that the name's next call on the port chooses a
// new password (a name on the roster with no row is a BBS caller's and
// cannot be had). False when there was no password to forget. Errors:
// steps 272 to 274.
bool RemovePassword(Files& files, std::string_view name);

// A salted Argon2id hash of `password` at libsodium's interactive costs
// (64 MiB, two passes). Out of memory is DoorError 7 at step 275.
std::string HashPassword(std::string_view password);
// Whether `password` is the one `hash` was made from. A hash that is
// damaged matches nothing.
bool PasswordMatches(std::string_view hash, std::string_view password);

}  // namespace flan
