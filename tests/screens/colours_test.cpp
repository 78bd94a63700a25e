// SelectColourPair's silence when the caller takes no colour.
#include <gtest/gtest.h>

#include "door/session/door.h"
#include "gamefiles/colour_scheme.h"
#include "screens/colours.h"
#include "support/fake_env.h"

namespace flan::testing {
namespace {

TEST(SelectColourPair, SendsThePairsCodeOnlyWithColourOn) {
  FakeEnv env;
  env.disk().Put("KOLOR.TXT", "0,0, 14,1, 0,0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 0 1 2");
  Door door(env);
  CallColours call;
  call.Colours = LoadColourScheme(env.disk());
  call.UseColour = false;
  SelectColourPair(door, call, 2);
  EXPECT_EQ(env.keyboard().output, "");
  call.UseColour = true;
  // Pair 2 is the file's third and fourth numbers, 14 and 1: bright yellow, sent as 1;33, on blue,
  // sent as 44.
  SelectColourPair(door, call, 2);
  EXPECT_EQ(Readable(env.keyboard().output), Readable("\x1b[1;33;44m"));
  // The file's 24 numbers make twelve pairs, so there is no pair 13, and the output must stay as
  // the selection before left it.
  SelectColourPair(door, call, 13);
  EXPECT_EQ(Readable(env.keyboard().output), Readable("\x1b[1;33;44m"));
}

}  // namespace
}  // namespace flan::testing
