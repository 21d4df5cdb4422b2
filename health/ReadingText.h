#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace z70 {

// The texts of a radio's readings, both ways, in fixed point so that a value read as "13.6"
// is exactly 1360 centivolts and prints back as "13.6". Plain functions.
namespace readingtext {

// A decimal text ("27", "-3", "13.65", blanks around allowed) in units of 10^-decimals,
// rounded half away from zero past those decimals; none when it is not a number or beyond
// +-10^12.
std::optional<int64_t> parseFixed(std::string_view text, int decimals);
// 1360 -> "13.6", 1225 -> "12.25", 1200 -> "12.0": one decimal unless the hundredths count.
std::string voltsText(int64_t centiVolts);
// 270 -> "27", 275 -> "27.5": whole degrees unless the tenths count.
std::string celsiusText(int64_t deciCelsius);

}  // namespace readingtext
}  // namespace z70
