// The one entry every fuzz target defines. Under FLAN_FUZZ libFuzzer calls
// it; otherwise seed_driver.cpp runs each file of a seed corpus through it,
// so the corpus is an ordinary test. A target returns normally for any
// input, failures of the file's form included (DoorError); a broken
// promise of the code traps.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Stops the run at a broken promise, the same under libFuzzer and the driver.
#define FLAN_FUZZ_CHECK(condition) \
  do {                             \
    if (!(condition)) __builtin_trap(); \
  } while (0)
