/*
 * Keeps the record of who vouches for each player name and decides whether a given voucher may use
 * a name. Plain look-ups read without the lock; each change takes it, reads the rows again, edits
 * them in memory and replaces the whole file. A name without a row is judged from the passwords
 * and then the roster, and Vouch and NoteClash turn that judgement into a row when they write.
 * Names are matched with SameName throughout.
 */
#include "gamefiles/vouchers.h"

#include <algorithm>

#include "door/base/items.h"
#include "gamefiles/names.h"
#include "gamefiles/passwords.h"
#include "gamefiles/roster.h"
#include "gamefiles/steps.h"

namespace flan {

std::vector<VoucherRow> ParseVouchers(std::string_view text, int step) {
  std::vector<VoucherRow> rows;
  for (const std::string& line : SplitLines(text)) {
    ItemReader reader(line, step);
    if (reader.AtEnd()) continue;
    VoucherRow row;
    row.PlayerName = reader.ReadText();
    row.Voucher = reader.ReadText();
    // The third item is optional: a row of two items is complete and leaves Refused empty, which
    // is how FormatVouchers writes a name without a clash.
    if (!reader.AtEnd()) row.Refused = reader.ReadText();
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string FormatVouchers(const std::vector<VoucherRow>& rows) {
  std::string text;
  for (const VoucherRow& row : rows) {
    text += "\"" + row.PlayerName + "\",\"" + row.Voucher + "\"";
    if (!row.Refused.empty()) text += ",\"" + row.Refused + "\"";
    text += "\r\n";
  }
  return text;
}

std::vector<VoucherRow> ReadVouchers(Files& files) {
  std::optional<std::string> text = GuardFileErrors(kStepVoucherRead, false, [&] { return files.Read(kVoucherFile); });
  if (!text) return {};
  return ParseVouchers(*text, kStepVoucherParse);
}

namespace {

// The pointer leads into `rows`, so a push_back may leave it dangling; look the row up again after
// adding one.
VoucherRow* RowOf(std::vector<VoucherRow>& rows, std::string_view name) {
  for (VoucherRow& row : rows)
    if (SameName(row.PlayerName, name)) return &row;
  return nullptr;
}

// The names passwords.txt holds, where this user may read them: a node's
// user may not once the port has made the file its own, and by then every
// one of them has its row here.
std::vector<std::string> ReadablePasswordNames(Files& files) {
  std::optional<std::string> text;
  try {
    text = files.Read(kPasswordFile);
  } catch (const FileError&) {
    // Being unable to read the file counts as finding no names. Only the read is covered: the
    // parse below stands outside the try, so its failures are not swallowed here.
    return {};
  }
  if (!text) return {};
  std::vector<std::string> names;
  for (const PasswordRow& row : ParsePasswords(*text, kStepPasswordParse)) names.push_back(row.PlayerName);
  return names;
}

std::vector<std::string> RosterNames(Files& files) {
  std::vector<std::string> names;
  if (std::optional<RosterRows> rows = ReadRosterRows(files))
    for (int slot = 1; slot <= kRosterSlots; ++slot)
      if (!(*rows)[slot].PlayerName.empty()) names.push_back((*rows)[slot].PlayerName);
  return names;
}

bool Holds(const std::vector<std::string>& names, std::string_view name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameName(n, name); });
}

// A name with no row, judged as before the file.
std::string VoucherFromBefore(Files& files, std::string_view name) {
  // The order matters: a name found in both the passwords and the roster is the port's, not the
  // BBS's.
  if (Holds(ReadablePasswordNames(files), name)) return kVouchedByPort;
  if (Holds(RosterNames(files), name)) return kVouchedByBbs;
  return {};
}

std::string VoucherIn(Files& files, std::vector<VoucherRow>& rows, std::string_view name) {
  // A row settles the matter by itself; passwords and roster are consulted only when there is
  // none.
  if (const VoucherRow* row = RowOf(rows, name)) return row->Voucher;
  return VoucherFromBefore(files, name);
}

std::unique_ptr<FileLock> LockVouchers(Files& files) {
  return TakeLock(files, kVoucherLockFile, kStepVoucherLock, kStepVoucherLockWait);
}

// Call with the voucher lock held and with rows read under it, since the whole file is replaced
// and a row added by another line in between would be lost.
void WriteVouchers(Files& files, const std::vector<VoucherRow>& rows) {
  GuardFileErrors(kStepVoucherWrite, true, [&] {
    files.RemoveTemporaries(kVoucherFile);
    files.Replace(kVoucherFile, FormatVouchers(rows));
  });
}

}  // namespace

std::string VoucherOf(Files& files, std::string_view name) {
  std::vector<VoucherRow> rows = ReadVouchers(files);
  return VoucherIn(files, rows, name);
}

// The three sources are simply joined, so a name can appear more than once.
std::vector<std::string> HeldNames(Files& files) {
  std::vector<std::string> names;
  for (const VoucherRow& row : ReadVouchers(files)) names.push_back(row.PlayerName);
  for (std::string& n : RosterNames(files)) names.push_back(std::move(n));
  for (std::string& n : ReadablePasswordNames(files)) names.push_back(std::move(n));
  return names;
}

Vouching Vouch(Files& files, std::string_view name, std::string_view voucher, bool refuse_look_alikes) {
  // A name vouched for already, as at nearly every call: no lock, no write.
  {
    std::vector<VoucherRow> rows = ReadVouchers(files);
    // Only a row that is found decides here. A missing one proves nothing yet, as another line may
    // add it before the lock is taken.
    if (const VoucherRow* row = RowOf(rows, name)) return row->Voucher == voucher ? Vouching::kVouched : Vouching::kAnother;
  }
  auto lock = LockVouchers(files);
  // Read afresh under the lock, so that a row written since the first look is respected.
  std::vector<VoucherRow> rows = ReadVouchers(files);
  const std::string now = VoucherIn(files, rows, name);
  // A roster name with no row and no password is judged "BBS": a call with "PORT" ends here with
  // nothing written, while one with "BBS" goes on and gets its row.
  if (!now.empty() && now != voucher) return Vouching::kAnother;
  if (now.empty() && refuse_look_alikes) {
    // Only the exact name is its player; another spelling of a held name
    // would pass for that player on the board.
    if (!HeldNamesMeant(HeldNames(files), name).empty()) return Vouching::kLookAlike;
  }
  // The row can exist by now if another line added it with the same voucher; then there is nothing
  // to write.
  if (RowOf(rows, name) == nullptr) {
    rows.push_back({std::string(name), std::string(voucher), {}});
    WriteVouchers(files, rows);
  }
  return Vouching::kVouched;
}

void NoteClash(Files& files, std::string_view name, std::string_view refused) {
  auto lock = LockVouchers(files);
  std::vector<VoucherRow> rows = ReadVouchers(files);
  VoucherRow* row = RowOf(rows, name);
  if (row == nullptr) {
    rows.push_back({std::string(name), VoucherFromBefore(files, name), {}});
    // Taken after the push_back, which may have moved the rows.
    row = &rows.back();
  }
  // A repeat of the refusal already noted costs no write. For a name nobody vouches for, the row
  // added above is dropped with the local rows, so no row without a voucher reaches the file this
  // way.
  if (row->Refused == refused || row->Voucher.empty()) return;
  // Only the latest clash is kept; a different voucher refused earlier is overwritten.
  row->Refused = refused;
  WriteVouchers(files, rows);
}

void VouchPortNames(Files& files, const std::vector<std::string>& names) {
  auto lock = LockVouchers(files);
  std::vector<VoucherRow> rows = ReadVouchers(files);
  bool added = false;
  for (const std::string& name : names) {
    // An existing row stays whoever its voucher is. Rows added in this loop are searched too, so a
    // name listed twice gets one row.
    if (RowOf(rows, name) != nullptr) continue;
    rows.push_back({name, kVouchedByPort, {}});
    added = true;
  }
  if (added) WriteVouchers(files, rows);
}

bool RemoveVoucher(Files& files, std::string_view name) {
  auto lock = LockVouchers(files);
  std::vector<VoucherRow> rows = ReadVouchers(files);
  // Takes out every row that matches, not just the first. The name may still be vouched for
  // afterwards, as VoucherOf then falls back to the passwords and the roster.
  const auto gone = std::remove_if(rows.begin(), rows.end(), [&](const VoucherRow& r) { return SameName(r.PlayerName, name); });
  if (gone == rows.end()) return false;
  rows.erase(gone, rows.end());
  WriteVouchers(files, rows);
  return true;
}

}  // namespace flan
