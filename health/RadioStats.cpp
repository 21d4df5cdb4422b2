/*
 * Computes a radio's success rate and mean response time from its running totals, with fixed
 * results where the divisor would be zero.
 */
#include "health/RadioStats.h"

#include <cmath>

namespace z70 {

double TradioStats::successPercent() const {
  if (attempted <= 0) return 0.0;
  return 100.0 * static_cast<double>(answered) / static_cast<double>(attempted);
}

int32_t TradioStats::meanResponseMs() const {
  if (answered <= 0) return -1;
  return static_cast<int32_t>(
      std::llround(static_cast<double>(sumResponseMs) / static_cast<double>(answered)));
}

}  // namespace z70
