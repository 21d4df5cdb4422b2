#pragma once

#include <cstdint>
#include <string_view>

namespace z70 {

// A reply is numeric when it is non-empty and made of the digits 0-9 only.
bool isNumericReply(std::string_view reply);

// The decimal value of a numeric reply; 0 for every other text ("-151", "MSTR", "YES", "")
// and for digits beyond the 32-bit signed range.
int32_t replyNumericValue(std::string_view reply);

}  // namespace z70
