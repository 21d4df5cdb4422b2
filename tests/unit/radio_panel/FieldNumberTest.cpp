/*
 * Table tests for two helpers that turn the text of a radio panel field into a number or into ten
 * times its value. Each row pairs an input with the wanted result, where std::nullopt marks a text
 * that must be refused as a whole.
 */
#include <gtest/gtest.h>

#include "radio/FieldNumber.h"

namespace z70 {
namespace {

TEST(FieldInteger, ReadsWholeNumbersOnly) {
  // Blanks around the number and a leading sign are accepted, but 12a is refused rather than read
  // as 12. The last rows straddle the int32_t limit: 2147483647 is read, one more gives nullopt
  // instead of wrapping.
  const std::pair<std::string, std::optional<int32_t>> cases[] = {{"0", 0},
                                                                  {"000", 0},
                                                                  {"63", 63},
                                                                  {" 42 ", 42},
                                                                  {"+7", 7},
                                                                  {"-3", -3},
                                                                  {"", std::nullopt},
                                                                  {"x", std::nullopt},
                                                                  {"1.5", std::nullopt},
                                                                  {"12a", std::nullopt},
                                                                  {"-", std::nullopt},
                                                                  {"2147483647", 2147483647},
                                                                  {"2147483648", std::nullopt},
                                                                  {"99999999999", std::nullopt}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(fieldInteger(text), expected) << text;
}

TEST(TimesTenText, ScalesAndRounds) {
  // The result is text without a point: 12.25 times ten is 122.5, which rounds up to 123. Digits
  // may be missing on one side of the point, not on both.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"902.7", "9027"},   {"927.7", "9277"},    {"1200", "12000"},       {"0", "0"},
      {"915.", "9150"},    {".5", "5"},          {"12.25", "123"},        {"", std::nullopt},
      {".", std::nullopt}, {"9a", std::nullopt}, {"1.2.3", std::nullopt}, {"-5", std::nullopt}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(timesTenText(text), expected) << text;
}

}  // namespace
}  // namespace z70
