// The port's passwords "passwords.txt": one row for each player who chose a
// password on the door's own telnet port, the name as the roster holds it
// and a salted Argon2id hash of the password (libsodium's
// crypto_pwhash_str form, which carries its salt and costs). No password is
// ever kept in the clear. A row whose hash is empty is a port player's
// whose password the sysop had forgotten: the name's next call chooses a
// new one.
//
// The file is the port's user's alone (0600): the nodes' group never reads
// a hash, and a file another user put in its place is not believed
// (Files::ReadPrivate). Which names are the port's, what every node must
// know, is in vouchers.txt (vouchers.h); each write of the hashes first
// lists the names there, so that a file an older door left readable by the
// group (0660) can become private without a name changing hands. Beside
// the hashes, "logins.txt" (as private) counts each name's wrong passwords,
// so that a guesser who hangs up and calls again, from any line, waits
// longer at every try. Both change under "passwords.lck", replaced whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace flan {

class Files;

inline constexpr char kPasswordFile[] = "passwords.txt";
inline constexpr char kFailureFile[] = "logins.txt";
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

// The hash stored for `name` (SameName, names.h): empty when its password
// was forgotten, nullopt when the name has no row. Reads without the lock:
// the file is only ever replaced whole. Errors go to the error trap with
// steps 270 and 271 (70 for a file of another user).
std::optional<std::string> FindPassword(Files& files, std::string_view name);
// The names that have a row, for flaninst (steps 270, 271).
std::vector<std::string> PasswordNames(Files& files);

// What a choice of a password for a new name came to.
enum class Choice {
  kStored,     // the name is the port's now, with this hash
  kTaken,      // another line's caller chose it a moment ago, or a BBS vouched for it
  kLookAlike,  // a held name looks like it (names.h) since the caller's look
};

// Stores `hash` for `name` under the lock, once vouchers.txt holds the name
// as the port's (vouchers.h), unless a row of `name` holds a hash by now or
// another vouched for the name: nothing is written then. A forgotten row
// gets the hash. Errors: steps 272 to 274, 276 to 280.
Choice AddPassword(Files& files, std::string_view name, std::string_view hash);

// Forgets the password of `name` under the lock: its row keeps the name
// with an empty hash, and vouchers.txt keeps the name the port's, so that
// the name's next call on the port chooses a new password. Its count of
// wrong passwords goes too. False when there was no password to forget.
// Errors: steps 272 to 274, 281 to 283.
bool RemovePassword(Files& files, std::string_view name);
// Takes the name's row away altogether (the hash and the count), so that
// the name is no longer the port's once its voucher goes too. False when
// there was none.
bool DropPasswordRow(Files& files, std::string_view name);

// A passwords.txt that its group or others may read (as an older door left
// it) is written again private, under the lock, its names first listed as
// the port's. Only the file's owner can; for anyone else it stays as it is.
void KeepPasswordsPrivate(Files& files);

// Wrong passwords of a name. A run of wrong passwords, each within
// kFailureMemory of the one before, counts on from any line; the first
// kFreeTries of a run cost no wait, each later try waits twice as long as
// the one before, from one second up to kLongestTryWait, counted from the
// last wrong password. A right password ends the run.
inline constexpr int kFreeTries = 3;
inline constexpr double kFailureMemory = 3600;
inline constexpr double kLongestTryWait = 300;

struct WrongPasswords {
  double count = 0;  // in the run, 0: none
  double last = 0;   // the last one's moment, in seconds (WallSeconds)
};
// The run of `name` as it stands at `now` (an hour without a wrong
// password forgets it). Errors: steps 281 and 282.
WrongPasswords WrongPasswordsOf(Files& files, std::string_view name, double now);
// Seconds to wait at `now` before the next try's prompt.
double WaitBeforeTry(const WrongPasswords& run, double now);
// One more wrong password of `name` at `now`, under the lock: the run as it
// is now. Errors: steps 272 to 274, 281 to 283.
WrongPasswords NoteWrongPassword(Files& files, std::string_view name, double now);
// A try of `name` at `now` whose wait is over takes its turn, under the
// lock: once a run is past its free tries the turn counts as its last
// moment, so that callers waiting on several lines at once get their
// prompts one wait apart, not all together. False when another line's
// caller took the turn meanwhile (the wait is on again). Errors: steps 272
// to 274, 281 to 283.
bool TakeTurn(Files& files, std::string_view name, double now);
// A right password of `name`: its run ends (written only when there was one).
void ForgetWrongPasswords(Files& files, std::string_view name);
// The moment of a local time as seconds, for the counts of wrong passwords:
// a count of days and seconds that grows with the time of day.
struct LocalTime;
double WallSeconds(const LocalTime& t);

// A salted Argon2id hash of `password` at libsodium's interactive costs
// (64 MiB, two passes). Out of memory is DoorError 7 at step 275.
std::string HashPassword(std::string_view password);
// Whether `password` is the one `hash` was made from. A hash that is
// damaged matches nothing.
bool PasswordMatches(std::string_view hash, std::string_view password);
// Overwrites what `secret` holds, all of its buffer, with zeros (in a way
// the compiler keeps), then empties it: for each buffer that held a typed
// password, once it is checked or hashed.
void WipeSecret(std::string& secret);

}  // namespace flan
