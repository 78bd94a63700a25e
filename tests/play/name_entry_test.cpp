// Name entry's capitalisation of what the caller typed.
#include <gtest/gtest.h>

#include "play/name_entry.h"

namespace flan::testing {
namespace {

TEST(Capitalise, FirstLetterUpAndTheRestDown) {
  struct {
    std::string typed, name;
  } cases[] = {
      {"jOHN", "John"}, {"sMITH", "Smith"}, {"o'brien", "O'brien"}, {"mary-ann", "Mary-ann"},
      {"3rd", "3rd"},   {"", ""},           {" ann", " ann"},         {"\x84rik", "\x84rik"},
  };
  for (const auto& c : cases) EXPECT_EQ(Capitalise(c.typed), c.name) << c.typed;
}

}  // namespace
}  // namespace flan::testing
