#include "gamefiles/passwords.h"

#include <sodium.h>

#include "door/base/items.h"
#include "gamefiles/steps.h"

namespace flan {

std::vector<PasswordRow> ParsePasswords(std::string_view text, int step) {
  std::vector<PasswordRow> rows;
  ItemReader reader(text, step);
  while (!reader.AtEnd()) {
    PasswordRow row;
    row.PlayerName = reader.ReadText();
    row.Hash = reader.ReadText();
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string FormatPasswords(const std::vector<PasswordRow>& rows) {
  // Neither a name the door stores nor a hash holds a double quote or a
  // line end, so each row reads back as it was written.
  std::string text;
  for (const PasswordRow& row : rows) text += "\"" + row.PlayerName + "\",\"" + row.Hash + "\"\r\n";
  return text;
}

namespace {

std::vector<PasswordRow> ReadPasswords(Files& files) {
  std::optional<std::string> text =
      GuardFileErrors(kStepPasswordRead, false, [&] { return files.Read(kPasswordFile); });
  if (!text) return {};
  return ParsePasswords(*text, kStepPasswordParse);
}

// Under the lock: the file replaced whole, a killed writer's half-written
// one removed first.
void WritePasswords(Files& files, const std::vector<PasswordRow>& rows) {
  GuardFileErrors(kStepPasswordWrite, true, [&] {
    files.RemoveTemporaries(kPasswordFile);
    files.ReplaceGroupOnly(kPasswordFile, FormatPasswords(rows));
  });
}

PasswordRow* RowOf(std::vector<PasswordRow>& rows, std::string_view name) {
  for (PasswordRow& row : rows)
    if (row.PlayerName == name) return &row;
  return nullptr;
}

void InitialiseSodium() {
  // Picks the fastest code for this processor and readies the random
  // source of the salts; safe to call again.
  if (sodium_init() < 0) Fail(kCannotContinue, kStepPasswordHash);
}

}  // namespace

std::optional<std::string> FindPassword(Files& files, std::string_view name) {
  std::vector<PasswordRow> rows = ReadPasswords(files);
  if (const PasswordRow* row = RowOf(rows, name)) return row->Hash;
  return std::nullopt;
}

bool AddPassword(Files& files, std::string_view name, std::string_view hash) {
  auto lock = TakeLock(files, kPasswordLockFile, kStepPasswordLock, kStepPasswordLockWait);
  std::vector<PasswordRow> rows = ReadPasswords(files);
  PasswordRow* row = RowOf(rows, name);
  if (row != nullptr && !row->Hash.empty()) return false;
  if (row != nullptr)
    row->Hash = hash;
  else
    rows.push_back({std::string(name), std::string(hash)});
  WritePasswords(files, rows);
  return true;
}

bool RemovePassword(Files& files, std::string_view name) {
  auto lock = TakeLock(files, kPasswordLockFile, kStepPasswordLock, kStepPasswordLockWait);
  std::vector<PasswordRow> rows = ReadPasswords(files);
  PasswordRow* row = RowOf(rows, name);
  if (row == nullptr || row->Hash.empty()) return false;
  // The name stays, so that its next call on the port chooses a password
  // rather than taking the name for a BBS caller's.
  row->Hash.clear();
  WritePasswords(files, rows);
  return true;
}

std::string HashPassword(std::string_view password) {
  InitialiseSodium();
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    Fail(kOutOfMemory, kStepPasswordHash);
  return hash;
}

bool PasswordMatches(std::string_view hash, std::string_view password) {
  InitialiseSodium();
  // The check wants the hash as a C string of at most its own length.
  if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
  const std::string terminated(hash);
  return crypto_pwhash_str_verify(terminated.c_str(), password.data(), password.size()) == 0;
}

}  // namespace flan
