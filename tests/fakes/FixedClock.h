#pragma once

#include <chrono>

#include "platform/Clock.h"

namespace z70::test {

// A clock that stands still at t (2024-03-05 12:34:56 UTC unless a test sets it) and never
// sleeps.
class FixedClock : public Clock {
 public:
  std::chrono::system_clock::time_point t{std::chrono::seconds(1709642096)};
  std::chrono::system_clock::time_point now() const override { return t; }
  std::chrono::steady_clock::time_point steadyNow() const override { return {}; }
  void sleepFor(std::chrono::milliseconds) const override {}
};

}  // namespace z70::test
