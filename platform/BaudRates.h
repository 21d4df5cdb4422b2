#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace z70 {

// The serial baud rates the radios and the COM port window offer, in list order.
inline constexpr std::array<int32_t, 8> baudRates = {300,  600,  1200,  2400,
                                                     4800, 9600, 19200, 38400};

inline constexpr bool isKnownBaudRate(int32_t rate) {
  for (int32_t r : baudRates)
    if (r == rate) return true;
  return false;
}

// The baud list entries as both windows show them: right-aligned, two blanks standing for each
// digit a rate has fewer than five ("    300", "  9600", "19200").
inline std::vector<std::string> baudRateItems() {
  std::vector<std::string> items;
  for (int32_t rate : baudRates) {
    const std::string digits = std::to_string(rate);
    items.push_back(std::string(2 * (5 - digits.size()), ' ') + digits);
  }
  return items;
}

}  // namespace z70
