// When two names are one player, and when they only look alike.
#include <gtest/gtest.h>

#include "gamefiles/names.h"

namespace flan::testing {
namespace {

TEST(Names, LookAlikesShareAKeyAndOnlyTheExactNameIsThePlayer) {
  struct {
    const char* name;
    const char* key;
  } cases[] = {
      {"Alice Smith", "alice smith"},
      {"  Alice   Smith ", "alice smith"},
      {"ALICE SMITH", "alice smith"},
      {"Al\x8C" "ce Sm\x8Dth", "alice smith"},       // î, ì
      {"\x80\x82\x84\x8F\x93\x9A\xA4", "ceaaoun"},  // Ç é ä Å ô Ü ñ
      {"\x91sop \xE1", "aesop ss"},                  // æ, ß
      {"\xE4\xE5", "\xE5\xE5"},                      // Σ σ
      {"3rd O'Brien-Jones", "3rd o'brien-jones"},
      {"\xB0\xDB", "\xB0\xDB"},                       // not letters
  };
  for (const auto& c : cases) EXPECT_EQ(LookAlikeKey(c.name), c.key) << c.name;
  EXPECT_EQ(TidyName("  Ann   Able  "), "Ann Able");
  EXPECT_EQ(TidyName("   "), "");
  EXPECT_TRUE(SameName("Ann Able", "Ann Able"));
  EXPECT_FALSE(SameName("Ann Able", "Ann Able "));
  EXPECT_FALSE(SameName("Ann Able", "ann able"));

  const std::vector<std::string> held = {"Ann Able", "ANN ABLE", "Bob Baker", ""};
  EXPECT_EQ(HeldNamesMeant(held, "ANN ABLE"), std::vector<std::string>{"ANN ABLE"});
  EXPECT_EQ(HeldNamesMeant(held, "ann  able"), (std::vector<std::string>{"Ann Able", "ANN ABLE"}));
  EXPECT_EQ(HeldNamesMeant(held, "B\x94" "b Baker"), std::vector<std::string>{"Bob Baker"});  // ö
  EXPECT_EQ(HeldNamesMeant(held, "bob baker"), std::vector<std::string>{"Bob Baker"});
  EXPECT_TRUE(HeldNamesMeant(held, "Cora Crumb").empty());
}

}  // namespace
}  // namespace flan::testing
