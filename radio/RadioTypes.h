#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace z70 {

// Stored as a 32-bit signed integer wherever a type is kept (radio entries, poll arrays, the
// type of the running transfer), so the enumeration converts freely to int32_t.
enum TradioType : int32_t {
  rtIoExpansion = 0,  // I/O expansion, PLC emulation and sleep timers
  rtV2 = 1,           // second-generation firmware
  rtV1 = 2,           // first-generation firmware, own register map, cannot be monitored
};

inline constexpr int32_t radioTypeCount = 3;

// -1 ("not identified yet") and anything beyond rtV1 are not radio types.
constexpr bool isRadioType(int32_t type) {
  return type >= 0 && type < radioTypeCount;
}

// The model names of the three types, indexed by TradioType.
inline constexpr std::array<std::string_view, radioTypeCount> radioTypeCaptions = {
    "QVE Z70", "QV(D) Z70 V2", "QV(D) Z70 V1"};

}  // namespace z70
