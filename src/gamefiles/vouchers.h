// Who vouched for each name: "vouchers.txt" beside players.txt (which stays
// as it always was). A BBS vouches for the callers its drop files name, the
// door's own port for the names whose password it holds; later entrances
// add theirs. A name is its voucher's for good, across games: a caller
// vouched for by another never plays that player. The nodes' group reads
// and writes the file, under "vouchers.lck"; it holds no secret.
//
// Each row is the name (exactly, names.h), its voucher and, when a caller
// of another voucher was refused the name, that voucher: the clash that
// flaninst --show and --check name. A name with no row is judged as before
// the file: the port's where passwords.txt holds it, else the BBS's when
// the roster holds it, else nobody's yet.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gamefiles/lock_files.h"

namespace flan {

class Files;

inline constexpr char kVoucherFile[] = "vouchers.txt";

inline constexpr char kVouchedByBbs[] = "BBS";
inline constexpr char kVouchedByPort[] = "PORT";
// A board vouches as this followed by its tag ("BOARD CRUMB").
inline constexpr char kVouchedByBoard[] = "BOARD ";

struct VoucherRow {
  std::string PlayerName;
  std::string Voucher;  // kVouchedByBbs, kVouchedByPort, or a later entrance's
  std::string Refused;  // the voucher whose caller was refused the name; empty: none
};

// One row a line: quoted name, quoted voucher and, where there was a
// clash, the quoted voucher refused. Throws DoorError 62 at `step` for a
// row cut short.
std::vector<VoucherRow> ParseVouchers(std::string_view text, int step);
std::string FormatVouchers(const std::vector<VoucherRow>& rows);

// The file's rows; none when it is missing. Errors: steps 276 and 277.
std::vector<VoucherRow> ReadVouchers(Files& files);

// Who vouches for `name` now: its row's voucher, else as the header says
// for a name from before the file; empty when nobody does.
std::string VoucherOf(Files& files, std::string_view name);

// Every name the game holds: the vouched ones, the roster's and, where
// this user may read them, the passwords' names.
std::vector<std::string> HeldNames(Files& files);

// What a Vouch came to.
enum class Vouching {
  kVouched,    // the name is `voucher`'s (it was already, or is now)
  kAnother,    // another vouches for it
  kLookAlike,  // a new name that a held name looks like (only when refused)
};

// Under the lock: makes `name` `voucher`'s unless another vouches for it
// (as VoucherOf judges) or, with `refuse_look_alikes`, a held name of
// another spelling has its look-alike key. Writes only a new row. Errors:
// steps 276 to 280 (and the roster's 201, 202).
Vouching Vouch(Files& files, std::string_view name, std::string_view voucher, bool refuse_look_alikes);
// Under the lock: the name's row (written as VoucherOf judges it when it
// had none) notes that a caller `refused` vouched for was turned away.
void NoteClash(Files& files, std::string_view name, std::string_view refused);
// Under the lock: lists each of `names` that has no row as the port's.
void VouchPortNames(Files& files, const std::vector<std::string>& names);
// Under the lock: takes the name's row away. False when there was none.
bool RemoveVoucher(Files& files, std::string_view name);

}  // namespace flan
