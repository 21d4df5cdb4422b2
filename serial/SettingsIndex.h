#pragma once

#include <array>
#include <cstdint>

#include "platform/BaudRates.h"

namespace z70 {

// The search index of auto-configure: the low seven bits name one combination of serial
// settings. Bits 0-2 the baud position in the search order, bits 3-4 the parity item (0 none,
// 1 even, 2 odd), bit 5 seven data bits, bit 6 two stop bits. The settings store keeps the
// last index applied as "autoConfig".
//
// Header only; pure values, any thread.
namespace settingsindex {

// Baud position -> the baud list position (the list runs 300 ... 38400). The search starts at
// the common rates and goes down from 4800.
inline constexpr std::array<int, 8> kBaudListPosition = {5, 6, 7, 4, 3, 2, 1, 0};

inline constexpr int kSevenDataBits = 0x20;
inline constexpr int kTwoStopBits = 0x40;
inline constexpr int kDefaults = 0;  // 9600 baud, no parity, 8 data bits, 1 stop bit

inline constexpr int baudListPosition(int index) {
  return kBaudListPosition[static_cast<std::size_t>(index & 7)];
}
inline constexpr int32_t baudRate(int index) {
  return baudRates[static_cast<std::size_t>(baudListPosition(index))];
}
inline constexpr int parityItem(int index) {
  return (index >> 3) & 3;
}
inline constexpr int dataBits(int index) {
  return (index & kSevenDataBits) ? 7 : 8;
}
inline constexpr int stopBits(int index) {
  return (index & kTwoStopBits) ? 2 : 1;
}

// The index of a combination; a rate outside the search order takes baud position 0.
inline constexpr int make(int32_t rate, int parity, int dataBitCount, int stopBitCount) {
  int position = 0;
  for (int p = 0; p < 8; ++p)
    if (baudRate(p) == rate) position = p;
  return position | ((parity & 3) << 3) | (dataBitCount == 7 ? kSevenDataBits : 0) |
         (stopBitCount == 2 ? kTwoStopBits : 0);
}

// The combination the search tries after this one: the eight rates with no parity, then even,
// then odd, first with 8 then with 7 data bits, always 1 stop bit (0-23, 32-55). The index
// after 55 is 64, which has two stop bits and ends the search.
inline constexpr int next(int index) {
  int n = index + 1;
  if ((n & 7) == 0 && parityItem(n) == 3) n = (n & ~0x18) + kSevenDataBits;
  return n;
}
inline constexpr bool pastTheLast(int index) {
  return (index & kTwoStopBits) != 0;
}

}  // namespace settingsindex
}  // namespace z70
