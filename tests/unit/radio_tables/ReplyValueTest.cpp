/*
 * Checks which replies count as numbers, what value they get, and which single RSSI reply means
 * that there is no reading.
 */
#include <gtest/gtest.h>

#include "radio/ReplyValue.h"

namespace z70 {
namespace {

TEST(ReplyValue, OnlyAllDigitRepliesHaveAValue) {
  struct Case {
    const char* reply;
    bool numeric;
    int32_t value;
  };
  // A value of 0 is ambiguous: "0", "MSTR" and "2147483648" all give it. isNumericReply separates
  // the text from the digits, but it is also true for digits that do not fit.
  const Case cases[] = {
      {"12000", true, 12000},
      {"9027", true, 9027},
      {"0", true, 0},
      {"007", true, 7},
      {"-151", false, 0},
      {"MSTR", false, 0},
      {"YES", false, 0},
      {"", false, 0},
      {" 12", false, 0},
      {"12 ", false, 0},
      {"1.5", false, 0},
      {"+5", false, 0},
      {"2147483647", true, 2147483647},
      {"2147483648", true, 0},  // beyond 32 bits: no value rather than a wrapped one
      {"99999999999999999999", true, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isNumericReply(c.reply), c.numeric) << '"' << c.reply << '"';
    EXPECT_EQ(replyNumericValue(c.reply), c.value) << '"' << c.reply << '"';
  }
}

TEST(ReplyValue, OnlyTheRssiOfARadioThatHearsNoMasterIsNoReading) {
  struct Case {
    const char* reply;
    bool none;
  };
  // Blanks and a carriage return around the text are ignored, but the rest must match in full, so
  // "-1510" and "-151.5" do not count although they begin alike.
  const Case cases[] = {
      {"-151", true},   {" -151\r", true}, {"-150", false}, {"-152", false}, {"151", false},
      {"-1510", false}, {"-151.5", false}, {"", false},     {"-", false},    {"N/A", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isNoRssiReading(c.reply), c.none) << '"' << c.reply << '"';
}

}  // namespace
}  // namespace z70
