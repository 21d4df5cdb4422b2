/*
 * Parses field texts strictly: spaces at the ends are dropped, and a text with anything left
 * unparsed gives nothing instead of a partial number.
 */
#include "radio/FieldNumber.h"

#include <charconv>
#include <cmath>

namespace z70 {

namespace {
// Strips only the space character, so a tab or CR at an end stays and makes both parsers refuse
// the text.
std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}
}  // namespace

std::optional<int32_t> fieldInteger(const std::string& text) {
  std::string t = trimmed(text);
  // from_chars accepts a leading minus but no plus.
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  if (t.empty() || t == "-") return std::nullopt;
  int32_t v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

std::optional<std::string> timesTenText(const std::string& text) {
  const std::string t = trimmed(text);
  // Digits with at most one point, and at least one digit.
  bool point = false;
  bool digit = false;
  for (char ch : t) {
    if (ch == '.' && !point) {
      point = true;
    } else if (ch >= '0' && ch <= '9') {
      digit = true;
    } else {
      return std::nullopt;
    }
  }
  // Refuses an empty text and a lone point.
  if (!digit) return std::nullopt;
  // from_chars, unlike strtod, ignores the locale's decimal separator. Rounding after the
  // multiplication keeps 902.7 (9026.999...) at 9027.
  double d = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  const double v = d * 10.0;
  // The bound lies below 2^63, so llround cannot overflow.
  if (!(v < 9.0e18)) return std::nullopt;
  // 915.75 becomes 9157.5, and the half rounds away from zero to 9158.
  return std::to_string(std::llround(v));
}

}  // namespace z70
