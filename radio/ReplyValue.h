#pragma once

#include <cstdint>
#include <string_view>

namespace z70 {

// A reply is numeric when it is non-empty and made of the digits 0-9 only.
bool isNumericReply(std::string_view reply);

// The decimal value of a numeric reply; 0 for every other text ("-151", "MSTR", "YES", "")
// and for digits beyond the 32-bit signed range.
int32_t replyNumericValue(std::string_view reply);

// The RSSI reply of a radio that hears no master (a master itself): no reading at all, not a
// signal of -151 dBm.
inline constexpr int32_t kNoRssiReading = -151;
// True when an RSSI reply (blanks around allowed) is that value.
bool isNoRssiReading(std::string_view reply);

}  // namespace z70
