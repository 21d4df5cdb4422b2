#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace z70 {

// A field's text as a whole number: blanks around it allowed, an optional sign, decimal
// digits, within the 32-bit signed range. Anything else is no number.
std::optional<int32_t> fieldInteger(const std::string& text);

// A field's text (a decimal number with "." as the point, like "902.7") times 10, rounded to a
// whole number and written without decimals: "902.7" gives "9027", "1200" gives "12000".
// No number gives nothing.
std::optional<std::string> timesTenText(const std::string& text);

}  // namespace z70
