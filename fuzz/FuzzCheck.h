#pragma once

// What a fuzz target asserts. A broken property aborts at once with its description, so
// libFuzzer keeps the input as a crash and the replay test fails; NDEBUG builds check too.

#include <cstdio>
#include <cstdlib>

namespace z70::fuzz {

inline void require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "fuzz property broken: %s\n", property);
  std::abort();
}

}  // namespace z70::fuzz
