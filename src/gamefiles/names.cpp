/*
 * Compares names at two strengths: by exact bytes, and by a key that forgives blanks, case and
 * accents. A name is tidied first, then folded byte by byte through a table built at compile time.
 * Both searches of the held names compare these keys and list an exact duplicate once.
 */
#include "gamefiles/names.h"

#include <array>

namespace flan {

namespace {

// The plain lower-case form of each code page 437 letter from byte 128 on
// ("" where the byte is no letter, or is one without a plain form).
constexpr std::array<const char*, 128> kPlainLetters = [] {
  std::array<const char*, 128> t{};
  // LookAlikeKey reads the first character of each entry, so none may stay null.
  for (const char*& s : t) s = "";
  const char* from_128[] = {"c", "u", "e", "a", "a", "a", "a", "c", "e", "e", "e", "i", "i", "i", "a", "a",
                            "e", "ae", "ae", "o", "o", "o", "u", "u", "y", "o", "u", "", "", "", "", "f",
                            "a", "i", "o", "u", "n", "n"};
  for (size_t i = 0; i < sizeof from_128 / sizeof from_128[0]; ++i) t[i] = from_128[i];
  t[225 - 128] = "ss";  // the sharp s
  // Byte 229, the small letter, has no entry and stays itself, so both sigmas give one key.
  t[228 - 128] = "\xE5";  // capital sigma, as its small letter
  return t;
}();

// Adds `name` to `names` unless it holds the same name already.
void AddOnce(std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names)
    if (SameName(n, name)) return;
  names.push_back(name);
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) { return a == b; }

std::string TidyName(std::string_view name) {
  std::string out;
  bool blank = false;
  for (char c : name) {
    if (c == ' ') {
      // A blank is only noted here and written before the next other character, so leading and
      // trailing ones vanish.
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

std::string LookAlikeKey(std::string_view name) {
  std::string key;
  for (char c : TidyName(name)) {
    // Where char is signed, a byte from 128 on would be negative and miss the table.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 'A' && byte <= 'Z') {
      key += static_cast<char>(byte + 32);
    } else if (byte >= 128 && *kPlainLetters[byte - 128] != '\0') {
      key += kPlainLetters[byte - 128];
    } else {
      key += c;
    }
  }
  return key;
}

std::vector<std::string> HeldNamesMeant(const std::vector<std::string>& held, std::string_view name) {
  // An exact match stands alone, even when other held names share its key.
  for (const std::string& h : held)
    if (SameName(h, name)) return {h};
  const std::string key = LookAlikeKey(name);
  std::vector<std::string> alike;
  // Without the empty test, a name of blanks alone, whose key is empty, would mean an empty held
  // name.
  for (const std::string& h : held)
    if (!h.empty() && LookAlikeKey(h) == key) AddOnce(alike, h);
  return alike;
}

std::vector<std::vector<std::string>> LookAlikeGroups(const std::vector<std::string>& held) {
  std::vector<std::string> keys;
  std::vector<std::vector<std::string>> groups;
  for (const std::string& h : held) {
    const std::string key = LookAlikeKey(h);
    size_t at = 0;
    while (at < keys.size() && keys[at] != key) ++at;
    // keys[i] is the key of groups[i], so both grow together.
    if (at == keys.size()) {
      keys.push_back(key);
      groups.emplace_back();
    }
    AddOnce(groups[at], h);
  }
  std::vector<std::vector<std::string>> alike;
  for (std::vector<std::string>& g : groups)
    if (g.size() >= 2) alike.push_back(std::move(g));
  return alike;
}

}  // namespace flan
