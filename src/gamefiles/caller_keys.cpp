/*
 * Turns a public key into a fingerprint and keeps the rows that tie fingerprints to names. KeyTied
 * reads without the lock, while TieKey and ForgetKeys hold the passwords' lock from their read to
 * their write, so that two changes at once cannot lose a row. Both write the whole list back,
 * never a single row.
 */
#include "gamefiles/caller_keys.h"

#include <sodium.h>

#include <algorithm>
#include <optional>

#include "door/base/items.h"
#include "env/env.h"
#include "gamefiles/lock_files.h"
#include "gamefiles/names.h"
#include "gamefiles/steps.h"

namespace flan {

namespace {

// The rows of the file; `shared` tells that its group or others may read
// or write it.
std::vector<KeyRow> ReadKeys(Files& files, bool* shared = nullptr) {
  std::optional<PrivateFile> file = GuardFileErrors(kStepKeyRead, false, [&] { return files.ReadPrivate(kKeyFile); });
  // A missing file gives no rows and leaves `shared` as it was, so callers set it to false first.
  if (!file) return {};
  if (shared != nullptr) *shared = file->shared;
  return ParseKeys(file->bytes, kStepKeyParse);
}

void WriteKeys(Files& files, const std::vector<KeyRow>& rows) {
  std::string text;
  for (const KeyRow& row : rows) text += "\"" + row.PlayerName + "\",\"" + row.Fingerprint + "\"\r\n";
  GuardFileErrors(kStepKeyWrite, true, [&] {
    // Both callers hold the passwords' lock, so a temporary file found here is a dead write's
    // leftover.
    files.RemoveTemporaries(kKeyFile);
    files.ReplacePrivate(kKeyFile, text);
  });
}

// The first of the key's bytes is the length of its type's name, then the
// name itself, as in an authorized_keys line.
bool NamesType(const std::vector<unsigned char>& bytes, std::string_view type) {
  // Four length bytes and the name must be there before they are read below.
  if (bytes.size() < 4 + type.size()) return false;
  // The length has its high byte first: 0, 0, 0, 11 goes with "ssh-ed25519". Comparing it keeps
  // out a longer name that only begins with `type`.
  const size_t length = (size_t{bytes[0]} << 24) | (size_t{bytes[1]} << 16) | (size_t{bytes[2]} << 8) | bytes[3];
  return length == type.size() && std::equal(type.begin(), type.end(), bytes.begin() + 4);
}

}  // namespace

std::string KeyFingerprint(std::string_view key) {
  const size_t blank = key.find(' ');
  if (blank == std::string_view::npos || sodium_init() < 0) return {};
  const std::string_view type = key.substr(0, blank);
  const std::string_view text = key.substr(blank + 1);
  // Decoding never yields more bytes than there are characters, so this is room enough.
  std::vector<unsigned char> bytes(text.size());
  size_t size = 0;
  const char* end = nullptr;
  // Given `end`, the decoder stops at the first character that is not base64 and still succeeds;
  // the comparison below turns away a key with a comment after it.
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &size, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return {};
  // Left at the text's length, the spare zeros would be hashed too and change the fingerprint.
  bytes.resize(size);
  if (!NamesType(bytes, type)) return {};
  unsigned char hash[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(hash, bytes.data(), bytes.size());
  char encoded[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL_NO_PADDING)];
  sodium_bin2base64(encoded, sizeof encoded, hash, sizeof hash, sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
  return std::string("SHA256:") + encoded;
}

std::vector<KeyRow> ParseKeys(std::string_view text, int step) {
  std::vector<KeyRow> rows;
  ItemReader reader(text, step);
  while (!reader.AtEnd()) {
    KeyRow row;
    row.PlayerName = reader.ReadText();
    row.Fingerprint = reader.ReadText();
    rows.push_back(std::move(row));
  }
  return rows;
}

bool KeyTied(Files& files, std::string_view name, std::string_view fingerprint) {
  if (fingerprint.empty()) return false;
  // A tie lets a caller in without the password: one that a member of the
  // group may have written proves nothing (the next tie writes the file
  // private again).
  bool shared = false;
  const std::vector<KeyRow> rows = ReadKeys(files, &shared);
  if (shared) return false;
  for (const KeyRow& row : rows)
    if (SameName(row.PlayerName, name) && row.Fingerprint == fingerprint) return true;
  return false;
}

void TieKey(Files& files, std::string_view name, std::string_view fingerprint) {
  auto lock = TakeLock(files, kLockOfPasswords);
  bool shared = false;
  std::vector<KeyRow> rows = ReadKeys(files, &shared);
  const bool there = std::any_of(rows.begin(), rows.end(), [&](const KeyRow& r) {
    return SameName(r.PlayerName, name) && r.Fingerprint == fingerprint;
  });
  if (there && !shared) return;
  if (!there) rows.push_back({std::string(name), std::string(fingerprint)});
  WriteKeys(files, rows);
}

int ForgetKeys(Files& files, std::string_view name) {
  auto lock = TakeLock(files, kLockOfPasswords);
  std::vector<KeyRow> rows = ReadKeys(files);
  const auto gone = std::remove_if(rows.begin(), rows.end(), [&](const KeyRow& r) { return SameName(r.PlayerName, name); });
  // Counted before the erase, which makes `gone` invalid; with none found the file is left
  // untouched.
  const int count = static_cast<int>(rows.end() - gone);
  if (count == 0) return 0;
  rows.erase(gone, rows.end());
  WriteKeys(files, rows);
  return count;
}

}  // namespace flan
