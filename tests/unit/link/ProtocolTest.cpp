/*
 * Checks the timing and reply rules of the radio protocol: time-outs worked out from a baud rate,
 * their conversion to poll counts, and the recognition of the lines that end a reply. The
 * functions are called directly with tables of values, so no port or radio is needed.
 */
#include <gtest/gtest.h>

#include "link/Protocol.h"

namespace z70 {
namespace {

struct TimeoutRow {
  int baud;
  int atiMs, atiPolls, ats3Ms, ats3Polls;
};

// The poll count is the time-out divided by 100 and rounded up: 602 gives 7 and 595 gives 6.
const TimeoutRow kTimeouts[] = {
    {300, 3446, 35, 1393, 14}, {600, 1998, 20, 971, 10}, {1200, 1274, 13, 760, 8},
    {2400, 912, 10, 655, 7},   {4800, 731, 8, 602, 7},   {9600, 640, 7, 576, 6},
    {19200, 595, 6, 563, 6},   {38400, 572, 6, 556, 6},
};

TEST(CalcTimeout, GivesTheLogOnTimeOutsAndPollsForEveryBaudRate) {
  for (const auto& r : kTimeouts) {
    SCOPED_TRACE(r.baud);
    EXPECT_EQ(calcTimeout(kAtiChars, r.baud), r.atiMs);
    EXPECT_EQ(calcTimeout(kAts3Chars, r.baud), r.ats3Ms);
    EXPECT_EQ(pollCount(calcTimeout(kAtiChars, r.baud)), r.atiPolls);
    EXPECT_EQ(pollCount(calcTimeout(kAts3Chars, r.baud)), r.ats3Polls);
  }
}

TEST(CalcTimeout, FixedTimeOutGivesTwentySixPolls) {
  EXPECT_EQ(pollCount(kFixedTimeout), 26);
}

// Zero must not reach a division, and 99 shows that small rates above zero are caught too.
TEST(CalcTimeout, ABaudRateTooSmallToTimeGivesTheFixedTimeOut) {
  EXPECT_EQ(calcTimeout(kAtiChars, 0), kFixedTimeout);
  EXPECT_EQ(calcTimeout(kAtiChars, 99), kFixedTimeout);
}

struct AckCase {
  std::vector<std::string> lines;
  int mask;
  bool acknowledged;
};

// Lines that are no terminator, such as "42", do not change the outcome, and a mask of 0 accepts
// nothing.
TEST(CheckAck, AcceptsTheTerminatorsTheMaskNames) {
  const AckCase cases[] = {
      {{"OK"}, kAckOk, true},
      {{"ERROR"}, kAckOk, false},
      {{"OK"}, kAckOkOrError, true},
      {{"ERROR"}, kAckOkOrError, true},
      {{"42", "OK"}, kAckOk, true},
      {{"42", "ERROR"}, kAckOk, false},
      {{"42", "ERROR"}, kAckOkOrError, true},
      {{"42", "17"}, kAckOkOrError, false},
      {{""}, kAckOk, false},
      // "OK" resets the code to 1, so an "ERROR" line before it no longer counts.
      {{"ERROR", "OK"}, 2, false},
      {{"OK", "ERROR"}, 2, true},
      {{"OK"}, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.lines) + " mask " + std::to_string(c.mask));
    EXPECT_EQ(checkAck(c.lines, c.mask), c.acknowledged);
  }
}

// The search is case-sensitive and finds the word inside longer text.
TEST(ContainsTerminator, FindsOkOrErrorAnywhere) {
  EXPECT_TRUE(containsTerminator("OK"));
  EXPECT_TRUE(containsTerminator("xxOKyy"));
  EXPECT_TRUE(containsTerminator("ERROR 4"));
  EXPECT_FALSE(containsTerminator("ok"));
  EXPECT_FALSE(containsTerminator("MSTR"));
  EXPECT_FALSE(containsTerminator(""));
}

}  // namespace
}  // namespace z70
