/*
 * Changes and reports the names that belong to the port. The two commands follow one path: check
 * for root, collect the names held, settle on exactly one, ask, and only then change the files; a
 * DoorError on the way ends them with kNotDone. PortReport and CheckPortFiles only read, and
 * handle failures at each file, so that most of what can still be told is told. Voucher rows are
 * what both reports use to find the port's players and the clashes.
 */
#include "tools/port_names.h"

#include <algorithm>
#include <ostream>

#include "door/base/door_error.h"
#include "door/base/error_texts.h"
#include "env/env.h"
#include "env/file_view.h"
#include "gamefiles/names.h"
#include "gamefiles/caller_keys.h"
#include "gamefiles/passwords.h"
#include "gamefiles/vouchers.h"

namespace flan::tools {

namespace {

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// Called before any of the port's files is read, so an ordinary user gets the command to run as
// root instead of a bare permission failure.
bool AsRoot(const char* verb, const std::string& name, ToolStreams io, FileView& view) {
  if (view.UserId() == 0) return true;
  io.err << "flaninst: " << verb << " changes the port's password hashes (" << kPasswordFile
         << "), which only the port's user may read: run it as root (sudo /usr/games/flaninst " << verb << " "
         << Quoted(name) << "). Nothing was changed.\n";
  return false;
}

// The one name of `held` that `name` means, or nullopt after saying why
// there is none.
std::optional<std::string> OneNameMeant(const std::vector<std::string>& held, const std::string& name, ToolStreams io) {
  // Several matches are listed and refused rather than resolved by a guess, because the callers go
  // on to take away a password or a name. Both refusals return nullopt, which the callers turn
  // into kNotDone.
  const std::vector<std::string> meant = HeldNamesMeant(held, name);
  if (meant.size() == 1) return meant[0];
  if (meant.empty()) {
    io.out << "No name of the port is " << Quoted(name) << " or looks like it (flaninst --show lists them); nothing was changed.\n";
  } else {
    io.out << Quoted(name) << " looks like " << meant.size() << " names of the port:";
    for (const std::string& m : meant) io.out << " " << Quoted(m);
    io.out << ". Give one of them exactly; nothing was changed.\n";
  }
  return std::nullopt;
}

std::vector<std::string> PortVouched(const std::vector<VoucherRow>& rows) {
  std::vector<std::string> names;
  for (const VoucherRow& row : rows)
    if (row.Voucher == kVouchedByPort) names.push_back(row.PlayerName);
  return names;
}

int FileFailure(ToolStreams io, const DoorError& e) {
  io.err << "flaninst: the port's files cannot be read or written (" << FailureWords(e) << "); nothing was changed.\n";
  return kNotDone;
}

}  // namespace

int ForgetPortPassword(const std::string& name, ToolStreams io, Files& files, FileView& view, const Confirmation& confirm) try {
  if (!AsRoot("--forget-password", name, io, view)) return kNotDone;
  // Only names in the password file are candidates here; a name that has just a voucher is
  // reported as not found.
  const std::optional<std::string> held = OneNameMeant(PasswordNames(files), name, io);
  if (!held) return kNotDone;
  // An empty hash counts as no password. A name keeps its place after its password is forgotten,
  // so a second run for the same name stops here without asking.
  const std::optional<std::string> hash = FindPassword(files, *held);
  if (!hash || hash->empty()) {
    io.out << Quoted(*held) << " has no password of the port to forget: its next call on the port chooses one.\n";
    return kNotDone;
  }
  if (!confirm("Forget the password of " + Quoted(*held) + "?")) {
    io.out << "Nothing was changed.\n";
    return kNotDone;
  }
  // RemovePassword and not DropPasswordRow, as RemovePortName uses: the name stays the port's and
  // waits for a new password. Its keys go as well, and their number shapes the message: 1 gives
  // "and its key", 3 gives "and its 3 keys".
  RemovePassword(files, *held);
  const int keys = ForgetKeys(files, *held);
  io.out << "Forgot the password of " << Quoted(*held);
  if (keys > 0) io.out << " and its " << (keys == 1 ? "key" : std::to_string(keys) + " keys");
  io.out << ": the next call of that name on the port chooses one.\n";
  return kDone;
} catch (const DoorError& e) {
  return FileFailure(io, e);
}

int RemovePortName(const std::string& name, ToolStreams io, Files& files, FileView& view, const Confirmation& confirm) try {
  if (!AsRoot("--remove-port-name", name, io, view)) return kNotDone;
  // Candidates come from the vouchers and from the password file, so a name recorded in only one
  // of them can still be given up.
  std::vector<std::string> held = PortVouched(ReadVouchers(files));
  for (std::string& n : PasswordNames(files)) held.push_back(std::move(n));
  const std::optional<std::string> one = OneNameMeant(held, name, io);
  if (!one) return kNotDone;
  if (!confirm("Take " + Quoted(*one) + " from the port (its password goes), for a caller of the board to have?")) {
    io.out << "Nothing was changed.\n";
    return kNotDone;
  }
  // The voucher goes last. If an earlier step throws, a name the port vouched for is still found
  // through its voucher when the command is run again.
  DropPasswordRow(files, *one);
  ForgetKeys(files, *one);
  RemoveVoucher(files, *one);
  io.out << Quoted(*one) << " is no longer the port's: the board's caller of that name plays it"
         << " (a player on the roster keeps the row; flaninst --remove-player frees it).\n";
  return kDone;
} catch (const DoorError& e) {
  return FileFailure(io, e);
}

std::string PortReport(Files& files) {
  std::string out;
  std::vector<VoucherRow> rows;
  // Without the vouchers neither the players nor the clashes can be told, so this failure ends the
  // report with its one line.
  try {
    rows = ReadVouchers(files);
  } catch (const DoorError& e) {
    return std::string(kVoucherFile) + " cannot be read: " + FailureWords(e) + ".\n";
  }
  const std::vector<std::string> port = PortVouched(rows);
  if (!port.empty()) {
    out += "Players of the port (a name and a password):";
    for (const std::string& n : port) out += " " + Quoted(n);
    out += ".\n";
  }
  // A row with Refused filled in records a clash: Voucher holds the name, Refused was turned away.
  // The BBS and the port are given their words; any other value is printed as stored.
  for (const VoucherRow& row : rows)
    if (!row.Refused.empty())
      out += "Clash: a caller of the " + std::string(row.Refused == kVouchedByBbs ? "BBS" : row.Refused) + " as " +
             Quoted(row.PlayerName) + " was sent back: the name is the " +
             (row.Voucher == kVouchedByPort ? std::string("port") : row.Voucher) +
             "'s (as root, flaninst --remove-port-name gives a port's name up).\n";
  // Names from before the keys that look alike: one of them may pass for
  // the other on the board.
  std::vector<std::string> held;
  // A failure leaves `held` empty, which drops the look-alike lines and lets the rest of the
  // report go on.
  try {
    held = HeldNames(files);
  } catch (const DoorError&) {
  }
  for (const std::vector<std::string>& alike : LookAlikeGroups(held)) {
    out += "Look alike:";
    for (const std::string& a : alike) out += " " + Quoted(a);
    out += " (only the exact name is its player).\n";
  }
  // Called for its exception alone; the names are discarded. Being denied is the normal case for a
  // user other than the port's and is worded so, while other failures are reported as such.
  try {
    PasswordNames(files);
  } catch (const DoorError& e) {
    if (e.number == kPermissionDenied)
      out += std::string(kPasswordFile) + " (the port's password hashes) is the port's user's alone: this user cannot"
             " read it, and needs not (the port's names are in " + kVoucherFile + ").\n";
    else
      out += std::string(kPasswordFile) + " cannot be read: " + FailureWords(e) + ".\n";
  }
  return out;
}

std::vector<PortFinding> CheckPortFiles(Files& files, FileView& view) {
  std::vector<PortFinding> found;
  using Kind = PortFinding::Kind;
  std::vector<VoucherRow> vouchers;
  // If reading fails, `vouchers` stays empty and the checks below go on with no rows. A voucher
  // file that does not exist gets no kOk line.
  try {
    vouchers = ReadVouchers(files);
    if (view.Look(kVoucherFile).kind != FileKind::kMissing)
      found.push_back({Kind::kOk, kVoucherFile, std::to_string(vouchers.size()) + " names with who vouched for them", ""});
  } catch (const DoorError& e) {
    found.push_back({Kind::kFix, kVoucherFile, "calls end with " + FailureWords(e),
                     "restore it from a backup; a row cut short is the door's fault to report"});
  }
  for (const char* secret : {kPasswordFile, kFailureFile, kKeyFile}) {
    const FileFacts facts = view.Look(secret);
    if (facts.kind == FileKind::kMissing) continue;
    // Comes before the look at the mode: being unable to read the file is expected for other
    // users, so it is a note and not something to mend.
    if (!view.MayUse(secret, false)) {
      found.push_back({Kind::kNote, secret,
                       "this user cannot read it: it is the port's user's alone, as it should be (check it as root)", ""});
      continue;
    }
    // The octal mask 077 keeps the bits of group and others: 0600 leaves 0 and passes, 0640 leaves
    // 040 and is reported.
    if ((facts.mode & 077) == 0) {
      found.push_back({Kind::kOk, secret, "readable by its owner alone", ""});
      continue;
    }
    // The door believes no key of a shared ssh_keys.txt: until it is
    // private, its callers give their passwords.
    const bool keys = std::string(secret) == kKeyFile;
    std::string mend = keys ? "the port's next tie of a key makes it its user's alone (0600)"
                            : "the port's next login makes it its user's alone (0600)";
    // Withholds the chmod advice when a name in the password file has no voucher row under
    // SameName. It stays true for the other two files, and also when the names cannot be read.
    bool listed = true;
    if (std::string(secret) == kPasswordFile) {
      try {
        for (const std::string& n : PasswordNames(files))
          listed = listed && std::any_of(vouchers.begin(), vouchers.end(),
                                         [&](const VoucherRow& r) { return SameName(r.PlayerName, n); });
      } catch (const DoorError&) {
      }
    }
    if (listed) mend += "; or now, as root: chmod 600 " + std::string(secret);
    found.push_back({Kind::kFix, secret,
                     keys ? "its group or others may read or write it: no key in it lets a caller in until it is private"
                          : "its group or others may read it: a member of the group can copy what it holds",
                     mend});
  }
  // Clashes come last, as notes: the files are in order, and whether to give a name up is the
  // sysop's choice.
  for (const VoucherRow& row : vouchers)
    if (!row.Refused.empty())
      found.push_back({Kind::kNote, kVoucherFile,
                       "a caller of the " + row.Refused + " as " + Quoted(row.PlayerName) + " was sent back: the name is the " +
                           row.Voucher + "'s (as root, flaninst --remove-port-name gives a port's name up)",
                       ""});
  return found;
}

}  // namespace flan::tools
