#pragma once

// Waiting in tests for something another thread or process makes happen: a test looks at the
// thing it expects until it holds or a generous deadline passes, never for a number of
// attempts (on a loaded machine a number of attempts takes no time and gives up early).
// Any thread; the condition is read on the calling thread.

#include <chrono>
#include <thread>

namespace z70::test {

// Long enough that only a real failure reaches it, even under sanitizers on a busy machine.
inline constexpr std::chrono::seconds kGenerousWait{30};

// True once `holds()` is true; false if it is still false at the deadline.
template <typename Condition>
bool waitUntil(Condition&& holds, std::chrono::milliseconds limit = kGenerousWait) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!holds()) {
    if (std::chrono::steady_clock::now() >= deadline) return holds();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace z70::test
