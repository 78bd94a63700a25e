/*
 * Keeps the boards that may call in, the proof each one gives, and the aliases of their callers. A
 * board's row lists addresses and networks, which are brought to one 16-byte form so that a
 * caller's address can be compared bit by bit. Secrets are stored only as hashes, and an offered
 * secret is hashed the same way before the comparison. Each change to a stored file reads all its
 * rows, rebuilds the text and replaces the file whole.
 */
#include "gamefiles/boards.h"

#include <arpa/inet.h>
#include <sodium.h>

#include <array>
#include <cstring>

#include "codecs/rlogin.h"
#include "door/base/items.h"
#include "env/env.h"
#include "gamefiles/lock_files.h"
#include "gamefiles/names.h"
#include "gamefiles/steps.h"

namespace flan {

namespace {

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : ",") + part;
  return out;
}

// Undoes Joined. "a,b" gives "a" from 0, then "b" from 2, and ends with start at 4, past the size
// of 3. Empty text gives no parts, not one empty part; a comma at the end does add an empty part,
// which NetworkOf refuses.
std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size() && !text.empty()) {
    const size_t comma = std::min(text.find(',', start), text.size());
    parts.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return parts;
}

// An address as 16 bytes (IPv4 as IPv6's mapped form), so that one
// comparison serves both kinds; nullopt for no address. `v4`: it was
// written as an IPv4 address, whose network counts 32 bits.
std::optional<std::array<unsigned char, 16>> AddressBytes(const std::string& text, bool& v4) {
  std::array<unsigned char, 16> bytes{};
  in_addr a4{};
  if (inet_pton(AF_INET, text.c_str(), &a4) == 1) {
    bytes[10] = bytes[11] = 0xff;
    std::memcpy(&bytes[12], &a4, 4);
    v4 = true;
    return bytes;
  }
  if (inet_pton(AF_INET6, text.c_str(), bytes.data()) == 1) {
    v4 = false;
    return bytes;
  }
  return std::nullopt;
}

// `bits` counts from the front of the 16 bytes. NetworkOf keeps it between 0 and 128, so InNetwork
// never indexes past byte 15.
struct Network {
  std::array<unsigned char, 16> bytes;
  int bits;  // of the 128
};

std::optional<Network> NetworkOf(std::string_view text) {
  const size_t slash = text.find('/');
  bool v4 = false;
  const auto bytes = AddressBytes(std::string(text.substr(0, slash)), v4);
  if (!bytes) return std::nullopt;
  const int most = v4 ? 32 : 128;
  // Without a slash the whole address counts, so the entry names a single address.
  int bits = most;
  if (slash != std::string_view::npos) {
    const std::string_view digits = text.substr(slash + 1);
    // At most three digits keeps the sum below 1000, so it cannot overflow before the check
    // against `most`.
    if (digits.empty() || digits.size() > 3) return std::nullopt;
    bits = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      bits = bits * 10 + (c - '0');
    }
    if (bits > most) return std::nullopt;
  }
  return Network{*bytes, bits + (128 - most)};
}

bool InNetwork(const std::array<unsigned char, 16>& address, const Network& net) {
  for (int bit = 0; bit < net.bits; ++bit) {
    const int mask = 0x80 >> (bit % 8);
    if ((address[bit / 8] & mask) != (net.bytes[bit / 8] & mask)) return false;
  }
  return true;
}

struct SecretRow {
  std::string Tag;
  std::string Hash;  // hex of crypto_generichash's 32 bytes
};

// The hash takes no key and no salt, so the same secret always gives the same 64 hex digits;
// BoardSecretMatches depends on that. The buffer has one byte more for the closing NUL.
std::string SecretHash(std::string_view secret) {
  unsigned char hash[crypto_generichash_BYTES];
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), nullptr,
                     0);
  char hex[crypto_generichash_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
  return hex;
}

std::vector<SecretRow> ReadSecrets(Files& files) {
  std::optional<PrivateFile> file =
      GuardFileErrors(kStepBoardSecretRead, false, [&] { return files.ReadPrivate(kBoardSecretFile); });
  std::vector<SecretRow> rows;
  if (!file) return rows;
  ItemReader reader(file->bytes, kStepBoardSecretParse);
  while (!reader.AtEnd()) {
    SecretRow row;
    row.Tag = reader.ReadText();
    row.Hash = reader.ReadText();
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

// Reads the fields in the order FormatBoards writes them; change both together. Calls is brought
// into 1 to 999 here (0 becomes 20, 1500 becomes 999), so that a board's places stay within its
// own range in the lock file.
std::vector<Board> ParseBoards(std::string_view text, int step) {
  std::vector<Board> boards;
  ItemReader reader(text, step);
  while (!reader.AtEnd()) {
    Board board;
    board.Tag = reader.ReadText();
    board.Name = reader.ReadText();
    board.From = SplitCommas(reader.ReadText());
    board.Minutes = static_cast<int>(reader.ReadWhole());
    board.Calls = static_cast<int>(reader.ReadWhole());
    if (board.Calls <= 0) board.Calls = kBoardCalls;
    if (board.Calls > kMostBoardCalls) board.Calls = kMostBoardCalls;
    boards.push_back(std::move(board));
  }
  return boards;
}

std::string FormatBoards(const std::vector<Board>& boards) {
  std::string text;
  for (const Board& b : boards)
    text += "\"" + b.Tag + "\",\"" + b.Name + "\",\"" + Joined(b.From) + "\"," + std::to_string(b.Minutes) + "," +
            std::to_string(b.Calls) + "\r\n";
  return text;
}

std::vector<Board> ReadBoards(Files& files) {
  std::optional<std::string> text = GuardFileErrors(kStepBoardRead, false, [&] { return files.Read(kBoardFile); });
  if (!text) return {};
  return ParseBoards(*text, kStepBoardParse);
}

void WriteBoards(Files& files, const std::vector<Board>& boards) {
  // Root's list of who may call in, which the calls only read: no member
  // of the nodes' group may change it (a board's addresses, its limits).
  GuardFileErrors(kStepBoardWrite, true, [&] { files.ReplaceSettings(kBoardFile, FormatBoards(boards)); });
}

// Only the given tag is put in capitals; a row's tag is compared as stored, so a row written in
// small letters is not found. The first match wins.
std::optional<Board> FindBoard(Files& files, std::string_view tag) {
  const std::string capitals = BoardTagCapitals(tag);
  for (Board& board : ReadBoards(files))
    if (board.Tag == capitals) return std::move(board);
  return std::nullopt;
}

// Uses the same parser as AddressIsAmong, so an entry accepted here is one that can match later.
bool IsBoardAddress(std::string_view text) { return NetworkOf(text).has_value(); }

// `address` must be a plain address: one with a slash fails to parse and gives false. An entry
// that does not parse is passed over, and an empty list matches nobody.
bool AddressIsAmong(std::string_view address, const std::vector<std::string>& from) {
  bool v4 = false;
  const auto bytes = AddressBytes(std::string(address), v4);
  if (!bytes) return false;
  for (const std::string& entry : from)
    if (std::optional<Network> net = NetworkOf(entry); net && InNetwork(*bytes, *net)) return true;
  return false;
}

std::string NewBoardSecret() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // A negative result alone is failure; sodium_init gives 1 when the library was set up before.
  if (sodium_init() < 0) Fail(kCannotContinue, kStepBoardSecretWrite);
  std::string secret;
  // The size less one leaves out the closing NUL, so the index runs from 0 to 61, each equally
  // likely.
  for (size_t i = 0; i < kBoardSecretLength; ++i) secret += kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
  return secret;
}

// The board's old row is dropped and the new one goes last, so a tag keeps one row. An empty
// secret adds none, which takes the board's secret away. The secret itself is never written, so it
// cannot be read back from the file.
void StoreBoardSecret(Files& files, std::string_view tag, std::string_view secret) {
  const std::string capitals = BoardTagCapitals(tag);
  std::vector<SecretRow> rows;
  for (SecretRow& row : ReadSecrets(files))
    if (row.Tag != capitals) rows.push_back(std::move(row));
  if (!secret.empty()) rows.push_back({capitals, SecretHash(secret)});
  std::string text;
  for (const SecretRow& row : rows) text += "\"" + row.Tag + "\",\"" + row.Hash + "\"\r\n";
  GuardFileErrors(kStepBoardSecretWrite, true, [&] {
    files.RemoveTemporaries(kBoardSecretFile);
    files.ReplacePrivate(kBoardSecretFile, text);
  });
}

bool BoardSecretMatches(Files& files, std::string_view tag, std::string_view secret) {
  const std::string capitals = BoardTagCapitals(tag);
  const std::string offered = SecretHash(secret);
  for (const SecretRow& row : ReadSecrets(files)) {
    // The lengths must agree first, because sodium_memcmp reads offered.size() bytes from both
    // sides.
    if (row.Tag != capitals || row.Hash.size() != offered.size()) continue;
    // The time sodium_memcmp takes does not tell how many leading digits agreed, as an ordinary
    // comparison might.
    return sodium_memcmp(row.Hash.data(), offered.data(), offered.size()) == 0;
  }
  return false;
}

namespace {

// The brackets keep tag and name apart: "A" with "BC" gives "[A]BC", "AB" with "C" gives "[AB]C".
std::string AliasKey(std::string_view tag, std::string_view name) {
  return "[" + BoardTagCapitals(tag) + "]" + std::string(name);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ReadBoardAliases(Files& files) {
  std::optional<std::string> text =
      GuardFileErrors(kStepVoucherRead, false, [&] { return files.Read(kBoardAliasFile); });
  std::vector<std::pair<std::string, std::string>> rows;
  if (!text) return rows;
  ItemReader reader(*text, kStepVoucherParse);
  while (!reader.AtEnd()) {
    // Taken before the call below, since the order in which two arguments are evaluated is not
    // fixed and key and alias could change places.
    std::string key = reader.ReadText();
    rows.emplace_back(std::move(key), reader.ReadText());
  }
  return rows;
}

std::optional<std::string> BoardAlias(Files& files, std::string_view tag, std::string_view name) {
  const std::string key = AliasKey(tag, name);
  for (auto& [from, alias] : ReadBoardAliases(files))
    if (SameName(from, key)) return alias;
  return std::nullopt;
}

void KeepBoardAlias(Files& files, std::string_view tag, std::string_view name, std::string_view alias) {
  // Covers the read as well as the replacement, so that a second process under this lock cannot
  // write back rows read before this change.
  const std::unique_ptr<FileLock> lock = TakeLock(files, kLockOfVouchers);
  const std::string key = AliasKey(tag, name);
  std::string text;
  for (const auto& [from, kept] : ReadBoardAliases(files))
    if (!SameName(from, key)) text += "\"" + from + "\",\"" + kept + "\"\r\n";
  text += "\"" + key + "\",\"" + std::string(alias) + "\"\r\n";
  GuardFileErrors(kStepVoucherWrite, true, [&] {
    files.RemoveTemporaries(kBoardAliasFile);
    files.Replace(kBoardAliasFile, text);
  });
}

}  // namespace flan
