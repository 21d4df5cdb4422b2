/*
 * Converts readings between decimal text and scaled integers without floating point, so values are
 * not bent by binary fractions. parseFixed reads text into units; voltsText and celsiusText choose
 * how many decimals to show and fixedText builds the text.
 */
#include "health/ReadingText.h"

#include <cstdlib>

namespace z70::readingtext {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The sign and the whole part of a fixed-point value, then its decimals as digits.
std::string fixedText(int64_t value, int decimals, int shown) {
  const bool negative = value < 0;
  // Negating as unsigned is defined even for the lowest int64_t, where a signed negation would
  // overflow.
  const uint64_t magnitude =
      negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  uint64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  std::string fraction = std::to_string(magnitude % scale);
  // Restores leading zeros: 1205 with two decimals leaves "5", which becomes "05" for "12.05".
  fraction.insert(0, static_cast<size_t>(decimals) - fraction.size(), '0');
  // This cuts and does not round; the callers drop a digit only when it is zero.
  fraction.resize(static_cast<size_t>(shown));
  std::string text = (negative ? "-" : "") + std::to_string(magnitude / scale);
  if (shown > 0) text += "." + fraction;
  return text;
}

}  // namespace

std::optional<int64_t> parseFixed(std::string_view text, int decimals) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  constexpr int64_t kLimit = 1'000'000'000'000;  // far beyond any reading, far within int64
  int64_t value = 0;
  int digits = 0;
  int fractionDigits = 0;
  bool point = false;
  bool roundUp = false;
  for (char c : text) {
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (!isDigit(c)) return std::nullopt;
    ++digits;
    if (point && fractionDigits >= decimals) {
      // The first digit past the kept decimals rounds; the rest cannot change that.
      if (fractionDigits++ == decimals) roundUp = c >= '5';
      continue;
    }
    value = value * 10 + (c - '0');
    // Checking after each digit stops a long text before the multiplication can overflow.
    if (value > kLimit) return std::nullopt;
    if (point) ++fractionDigits;
  }
  if (digits == 0) return std::nullopt;
  // Fills up missing decimals: "13.6" with two decimals is 136 so far and becomes 1360.
  for (; fractionDigits < decimals; ++fractionDigits) value *= 10;
  if (roundUp) ++value;
  if (value > kLimit) return std::nullopt;
  // The sign comes last, so rounding goes away from zero: "-2.5" with no decimals gives -3.
  return negative ? -value : value;
}

std::string voltsText(int64_t centiVolts) {
  return fixedText(centiVolts, 2, std::llabs(centiVolts) % 10 != 0 ? 2 : 1);
}

std::string celsiusText(int64_t deciCelsius) {
  return fixedText(deciCelsius, 1, std::llabs(deciCelsius) % 10 != 0 ? 1 : 0);
}

}  // namespace z70::readingtext
