// The keys that stand for a port player's password, "ssh_keys.txt": a
// caller of the game's sshd who came by a key and gave the name's password
// may tie that key to the name, and a later call by the same key is then
// not asked the password. One row for each key tied, the name as the
// roster holds it and the key's SHA-256 fingerprint as ssh-keygen -l
// prints it ("SHA256:" and 43 characters of base64), so that a sysop can
// tell a caller's key by it. A name may have several keys.
//
// The file is kept as passwords.txt is (passwords.h): the port's user's
// alone (0600), a file of another not believed, replaced whole under
// passwords.lck. Forgetting a name's password forgets its keys too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace flan {

class Files;

inline constexpr char kKeyFile[] = "ssh_keys.txt";

struct KeyRow {
  std::string PlayerName;
  std::string Fingerprint;
};

// The fingerprint of a public key given as "TYPE BASE64" (as sshd tells
// it): "SHA256:" and the unpadded base64 of the SHA-256 of the key's bytes.
// Empty when the base64 is damaged or holds no key of that type.
std::string KeyFingerprint(std::string_view key);

// Parses the file: each row a quoted name and a quoted fingerprint, CR LF
// ended. Throws DoorError 62 at `step` when a row is cut short.
std::vector<KeyRow> ParseKeys(std::string_view text, int step);

// Whether `fingerprint` is tied to `name` (SameName); never while the file
// is one its group or others may read or write. Errors: steps 296
// and 297 (70 for a file of another user).
bool KeyTied(Files& files, std::string_view name, std::string_view fingerprint);
// Ties `fingerprint` to `name` under the lock; a tie already there is not
// written twice, and a file its group or others may use is written private. Errors: steps 272 to 274, 296 to 298.
void TieKey(Files& files, std::string_view name, std::string_view fingerprint);
// Forgets every key of `name` under the lock: how many there were.
// Errors: steps 272 to 274, 296 to 298.
int ForgetKeys(Files& files, std::string_view name);

}  // namespace flan
