#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/ResponseEstimator.h"

namespace z70::test {
namespace {

// One step of a radio's history: an answer after ms, or (ms < 0) an unanswered attempt.
constexpr int32_t kMiss = -1;

struct Case {
  std::string name;
  std::vector<int32_t> history;
  int32_t baud;
  int32_t expectSrtt;
  int32_t expectRttvar;
  int32_t expectTimeout;
};

TresponseEstimator replay(const std::vector<int32_t>& history) {
  TresponseEstimator e;
  for (const int32_t ms : history) {
    if (ms == kMiss) {
      e.miss();
    } else {
      e.sample(ms);
    }
  }
  return e;
}

// At 9600 baud four characters of 11 bits take 5 ms (rounded up).
const std::vector<Case> kCases = {
    // No history: the fixed time-out.
    {"no history", {}, 9600, 0, 0, 2500},
    // First sample: SRTT = R, RTTVAR = R/2, time-out = R + 4 R/2.
    {"first sample", {400}, 9600, 400, 200, 1200},
    // Steady answers: the variation decays, the time-out closes in on SRTT + the granularity.
    {"steady samples", std::vector<int32_t>(40, 300), 9600, 300, 0, 400},
    // A spike moves SRTT by 1/8 of the step and RTTVAR by 1/4 of it: 300 + 2200/8 = 575,
    // RTTVAR 2200/4 = 550 (from 0 after the steady run).
    {"a spike after steady samples",
     [] {
       std::vector<int32_t> h(40, 300);
       h.push_back(2500);
       return h;
     }(),
     9600, 575, 550, 2500},
    // A run of misses doubles the time-out each time (400, 800, 1600) and stops at the ceiling.
    {"one miss", [] { auto h = std::vector<int32_t>(40, 300); h.push_back(kMiss); return h; }(),
     9600, 300, 0, 800},
    {"two misses",
     [] {
       auto h = std::vector<int32_t>(40, 300);
       h.insert(h.end(), {kMiss, kMiss});
       return h;
     }(),
     9600, 300, 0, 1600},
    {"a run of misses reaches the ceiling",
     [] {
       auto h = std::vector<int32_t>(40, 300);
       h.insert(h.end(), {kMiss, kMiss, kMiss, kMiss, kMiss});
       return h;
     }(),
     9600, 300, 0, 2500},
    // The next answer ends the back-off.
    {"an answer after misses",
     [] {
       auto h = std::vector<int32_t>(40, 300);
       h.insert(h.end(), {kMiss, kMiss, kMiss, 300});
       return h;
     }(),
     9600, 300, 0, 400},
    // Floor: a radio that answers in 0 ms still gets the granularity of 100 ms; the floor
    // of its fastest answer plus four characters lies under it.
    {"instant answers get the granularity", std::vector<int32_t>(40, 0), 9600, 0, 0, 100},
    // Floor: at 300 baud four characters take 147 ms, more than SRTT + granularity.
    {"floor of four characters at 300 baud", std::vector<int32_t>(40, 0), 300, 0, 0, 147},
    // Ceiling: a radio at the limit never gets more than the fixed time-out (RTTVAR is still
    // 1200 * (3/4)^9 = 90 from the first sample).
    {"ceiling", std::vector<int32_t>(10, 2400), 9600, 2400, 90, 2500},
};

class ResponseEstimatorTable : public ::testing::TestWithParam<Case> {};

TEST_P(ResponseEstimatorTable, LearnsTheTimeOutAsRfc6298) {
  const Case& c = GetParam();
  const TresponseEstimator e = replay(c.history);
  EXPECT_EQ(e.hasHistory(), !c.history.empty());
  EXPECT_EQ(e.srttMs(), c.expectSrtt);
  EXPECT_EQ(e.rttvarMs(), c.expectRttvar);
  EXPECT_EQ(e.timeoutMs(e.bounds(c.baud, 2500)), c.expectTimeout);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResponseEstimatorTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string n;
                           for (char ch : info.param.name) n += std::isalnum(ch) ? ch : '_';
                           return n;
                         });

TEST(ResponseEstimator, FloorIsTheFastestAnswerPlusFourCharacters) {
  TresponseEstimator e;
  for (int32_t ms : {90, 120, 250}) e.sample(ms);
  EXPECT_EQ(e.fastestMs(), 90);
  EXPECT_EQ(e.bounds(9600, 2500).floorMs, 95);
  EXPECT_EQ(e.bounds(1200, 2500).floorMs, 90 + 37);
  // The floor never passes the ceiling.
  EXPECT_EQ(e.bounds(300, 100).floorMs, 100);
}

TEST(ResponseEstimator, ASlowButSteadyRadioKeepsItsTimeOutAboveItsAnswers) {
  TresponseEstimator e;
  for (int i = 0; i < 30; ++i) e.sample(i % 2 ? 1800 : 1200);
  const int32_t t = e.timeoutMs(e.bounds(9600, 2500));
  EXPECT_GT(t, 1800);
  EXPECT_LE(t, 2500);
}

}  // namespace
}  // namespace z70::test
