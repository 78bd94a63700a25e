#include "gamefiles/passwords.h"

#include <sodium.h>

#include <algorithm>
#include <cmath>

#include "door/base/items.h"
#include "env/env.h"
#include "gamefiles/names.h"
#include "gamefiles/steps.h"
#include "gamefiles/vouchers.h"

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

struct FailureRow {
  std::string PlayerName;
  WrongPasswords run;
};

std::optional<PrivateFile> ReadSecretFile(Files& files, const char* path, int step) {
  return GuardFileErrors(step, false, [&] { return files.ReadPrivate(path); });
}

std::vector<PasswordRow> ReadPasswords(Files& files) {
  std::optional<PrivateFile> file = ReadSecretFile(files, kPasswordFile, kStepPasswordRead);
  if (!file) return {};
  return ParsePasswords(file->bytes, kStepPasswordParse);
}

std::vector<FailureRow> ReadFailures(Files& files) {
  std::optional<PrivateFile> file = ReadSecretFile(files, kFailureFile, kStepFailureRead);
  std::vector<FailureRow> rows;
  if (!file) return rows;
  ItemReader reader(file->bytes, kStepFailureParse);
  while (!reader.AtEnd()) {
    FailureRow row;
    row.PlayerName = reader.ReadText();
    row.run.count = reader.ReadWhole();
    row.run.last = reader.ReadWhole();
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<std::string> NamesOf(const std::vector<PasswordRow>& rows) {
  std::vector<std::string> names;
  for (const PasswordRow& row : rows) names.push_back(row.PlayerName);
  return names;
}

// Under the lock: the file replaced whole, a killed writer's half-written
// one removed first. Its names are listed as the port's before, so that no
// reader that cannot read the hashes takes one for a BBS caller's.
void WritePasswords(Files& files, const std::vector<PasswordRow>& rows) {
  VouchPortNames(files, NamesOf(rows));
  GuardFileErrors(kStepPasswordWrite, true, [&] {
    files.RemoveTemporaries(kPasswordFile);
    files.ReplacePrivate(kPasswordFile, FormatPasswords(rows));
  });
}

void WriteFailures(Files& files, const std::vector<FailureRow>& rows) {
  std::string text;
  for (const FailureRow& row : rows)
    text += "\"" + row.PlayerName + "\"," + WholeNumberText(row.run.count) + "," + WholeNumberText(row.run.last) + "\r\n";
  GuardFileErrors(kStepFailureWrite, true, [&] {
    files.RemoveTemporaries(kFailureFile);
    files.ReplacePrivate(kFailureFile, text);
  });
}

template <typename Row>
Row* RowOf(std::vector<Row>& rows, std::string_view name) {
  for (Row& row : rows)
    if (SameName(row.PlayerName, name)) return &row;
  return nullptr;
}

std::unique_ptr<FileLock> LockPasswords(Files& files) {
  return TakeLock(files, kPasswordLockFile, kStepPasswordLock, kStepPasswordLockWait);
}

// Drops the failure row of `name`; writes only when there was one.
void DropFailures(Files& files, std::string_view name) {
  std::vector<FailureRow> rows = ReadFailures(files);
  const auto gone = std::remove_if(rows.begin(), rows.end(), [&](const FailureRow& r) { return SameName(r.PlayerName, name); });
  if (gone == rows.end()) return;
  rows.erase(gone, rows.end());
  WriteFailures(files, rows);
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

std::vector<std::string> PasswordNames(Files& files) { return NamesOf(ReadPasswords(files)); }

Choice AddPassword(Files& files, std::string_view name, std::string_view hash) {
  auto lock = LockPasswords(files);
  std::vector<PasswordRow> rows = ReadPasswords(files);
  PasswordRow* row = RowOf(rows, name);
  if (row != nullptr && !row->Hash.empty()) return Choice::kTaken;
  switch (Vouch(files, name, kVouchedByPort, true)) {
    case Vouching::kVouched:
      break;
    case Vouching::kAnother:
      return Choice::kTaken;
    case Vouching::kLookAlike:
      return Choice::kLookAlike;
  }
  if (row != nullptr)
    row->Hash = hash;
  else
    rows.push_back({std::string(name), std::string(hash)});
  WritePasswords(files, rows);
  return Choice::kStored;
}

bool RemovePassword(Files& files, std::string_view name) {
  auto lock = LockPasswords(files);
  std::vector<PasswordRow> rows = ReadPasswords(files);
  PasswordRow* row = RowOf(rows, name);
  if (row == nullptr || row->Hash.empty()) return false;
  // The name stays the port's (in vouchers.txt too), so that its next call
  // on the port chooses a password rather than taking the name for a BBS
  // caller's.
  row->Hash.clear();
  WritePasswords(files, rows);
  DropFailures(files, name);
  return true;
}

bool DropPasswordRow(Files& files, std::string_view name) {
  auto lock = LockPasswords(files);
  std::vector<PasswordRow> rows = ReadPasswords(files);
  const auto gone = std::remove_if(rows.begin(), rows.end(), [&](const PasswordRow& r) { return SameName(r.PlayerName, name); });
  const bool had = gone != rows.end();
  if (had) {
    rows.erase(gone, rows.end());
    GuardFileErrors(kStepPasswordWrite, true, [&] {
      files.RemoveTemporaries(kPasswordFile);
      files.ReplacePrivate(kPasswordFile, FormatPasswords(rows));
    });
  }
  DropFailures(files, name);
  return had;
}

void KeepPasswordsPrivate(Files& files) {
  std::optional<PrivateFile> file = ReadSecretFile(files, kPasswordFile, kStepPasswordRead);
  if (!file || !file->shared) return;
  auto lock = LockPasswords(files);
  file = ReadSecretFile(files, kPasswordFile, kStepPasswordRead);
  if (!file || !file->shared) return;
  WritePasswords(files, ParsePasswords(file->bytes, kStepPasswordParse));
}

WrongPasswords WrongPasswordsOf(Files& files, std::string_view name, double now) {
  std::vector<FailureRow> rows = ReadFailures(files);
  const FailureRow* row = RowOf(rows, name);
  if (row == nullptr || now - row->run.last > kFailureMemory) return {};
  return row->run;
}

double WaitBeforeTry(const WrongPasswords& run, double now) {
  if (run.count < kFreeTries) return 0;
  const double wait = std::min(std::pow(2.0, run.count - kFreeTries), kLongestTryWait);
  // A clock set back makes the last one look later than now: the wait
  // still ends within its own length.
  return std::clamp(run.last + wait - now, 0.0, wait);
}

WrongPasswords NoteWrongPassword(Files& files, std::string_view name, double now) {
  auto lock = LockPasswords(files);
  std::vector<FailureRow> rows = ReadFailures(files);
  FailureRow* row = RowOf(rows, name);
  if (row == nullptr) {
    rows.push_back({std::string(name), {}});
    row = &rows.back();
  }
  if (now - row->run.last > kFailureMemory) row->run.count = 0;
  row->run.count = std::min(row->run.count + 1, kLargestWholeNumber);
  row->run.last = now;
  const WrongPasswords run = row->run;
  WriteFailures(files, rows);
  return run;
}

bool TakeTurn(Files& files, std::string_view name, double now) {
  if (WrongPasswordsOf(files, name, now).count < kFreeTries) return true;
  auto lock = LockPasswords(files);
  std::vector<FailureRow> rows = ReadFailures(files);
  FailureRow* row = RowOf(rows, name);
  if (row == nullptr || now - row->run.last > kFailureMemory) return true;
  if (WaitBeforeTry(row->run, now) > 0) return false;
  row->run.last = now;
  WriteFailures(files, rows);
  return true;
}

void ForgetWrongPasswords(Files& files, std::string_view name) {
  std::vector<FailureRow> rows = ReadFailures(files);
  if (RowOf(rows, name) == nullptr) return;
  auto lock = LockPasswords(files);
  DropFailures(files, name);
}

double WallSeconds(const LocalTime& t) {
  // Days from the civil date (a proleptic Gregorian count), so that the
  // seconds grow across midnight and month ends.
  const int y = t.month <= 2 ? t.year - 1 : t.year;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int mp = (t.month + 9) % 12;
  const int doy = (153 * mp + 2) / 5 + t.day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const double days = era * 146097.0 + doe - 719468.0;
  return days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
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

void WipeSecret(std::string& secret) {
  // The whole buffer, beyond the size: characters erased while typing stay
  // there too.
  secret.resize(secret.capacity());
  sodium_memzero(secret.data(), secret.size());
  secret.clear();
}

}  // namespace flan
