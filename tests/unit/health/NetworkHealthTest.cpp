/*
 * Checks how the poll records given to TnetworkHealth build up statistics per radio, a log of
 * polls, a count of answers per polling cycle and problem texts. The tests make records with
 * poll(), pass them to record() in time order and read the results back through stats(),
 * history(), cycleSummary() and problems(). Statistics and history are separate stores: forget()
 * drops the first and keeps the second, renumber() moves both to the new ID, and startRun() clears
 * both, and the cycle, but leaves the limits.
 */
#include <gtest/gtest.h>

#include "health/NetworkHealth.h"
#include "unit/health/Polls.h"

namespace z70 {
namespace {

using test::kRunStartMs;
using test::poll;

// Takes the same offset from the run's start that poll() gets as its third argument, so an
// expected time can be written with the number used for the poll.
std::chrono::system_clock::time_point at(int64_t ms) {
  return std::chrono::system_clock::time_point(std::chrono::milliseconds(kRunStartMs + ms));
}

TEST(TnetworkHealth, CountsAnswersAndResponseTimesPerRadio) {
  TnetworkHealth health;
  health.record(poll(5, true, 0, 300, "-80", "13.6", "27"));
  health.record(poll(5, false, 1000));
  health.record(poll(5, true, 2000, 500));
  const TradioStats& s = health.record(poll(5, false, 3000));

  EXPECT_EQ(s.attempted, 4);
  // The two misses count as attempts but add nothing to the response figures: 300 + 500 = 800 ms,
  // divided by the 2 answers and not the 4 attempts, gives the mean of 400.
  EXPECT_EQ(s.answered, 2);
  EXPECT_DOUBLE_EQ(s.successPercent(), 50.0);
  EXPECT_EQ(s.lastResponseMs, 500);
  EXPECT_EQ(s.maxResponseMs, 500);
  EXPECT_EQ(s.sumResponseMs, 800);
  EXPECT_EQ(s.meanResponseMs(), 400);
  EXPECT_EQ(s.lastAnswer, at(2000));
  EXPECT_EQ(s.missedInRow, 1);
  // Compares addresses: record() returns a reference to the stored entry itself, the one stats()
  // points to. A radio that was never polled has no entry, so its pointer is null.
  EXPECT_EQ(health.stats(5), &s);
  EXPECT_EQ(health.stats(6), nullptr);
}

TEST(TnetworkHealth, KeepsTheLearnedTimeOutOfTheLastPoll) {
  TnetworkHealth health;
  TpollRecord first = poll(5, true, 0);
  EXPECT_EQ(health.record(first).learnedTimeoutMs, -1);  // nothing learned yet
  TpollRecord answered = poll(5, true, 1000);
  answered.timeoutMs = 420;
  EXPECT_EQ(health.record(answered).learnedTimeoutMs, 420);
  TpollRecord missed = poll(5, false, 2000);
  missed.timeoutMs = 840;  // backed off after the miss
  // A miss updates the learned timeout as well, although it leaves the response times alone.
  EXPECT_EQ(health.record(missed).learnedTimeoutMs, 840);
}

TEST(TnetworkHealth, AnAnswerEndsTheMissedRun) {
  TnetworkHealth health;
  for (int i = 0; i < 3; ++i) health.record(poll(5, false, i * 1000));
  EXPECT_EQ(health.stats(5)->missedInRow, 3);
  EXPECT_EQ(health.stats(5)->answered, 0);
  // With no answer there is nothing to divide by, so the mean and the last response are -1, which
  // cannot be mistaken for a real time of 0 ms.
  EXPECT_EQ(health.stats(5)->meanResponseMs(), -1);
  EXPECT_EQ(health.stats(5)->lastResponseMs, -1);
  EXPECT_FALSE(health.stats(5)->lastAnswer);
  health.record(poll(5, true, 3000, 250));
  EXPECT_EQ(health.stats(5)->missedInRow, 0);
  health.record(poll(5, false, 4000));
  EXPECT_EQ(health.stats(5)->missedInRow, 1);
}

TEST(TnetworkHealth, KeepsTheLastReadingEachPollBrought) {
  TnetworkHealth health;
  health.record(poll(5, true, 0, 300, "-80", "13.6", "27.5"));
  // No voltage this time, and a master's "-151": the earlier readings stand.
  health.record(poll(5, true, 1000, 300, "-151", "", "31"));
  // An unanswered poll's readings count for nothing.
  health.record(poll(5, false, 2000, -1, "-120", "9.0", "90"));
  // Each reading is kept on its own: -80 and 13.6 still come from the first poll, while 31 comes
  // from the second, whose other two readings were unusable.
  const TradioStats& s = *health.stats(5);
  EXPECT_EQ(s.rssiDbm, -80);
  EXPECT_DOUBLE_EQ(s.volts.value(), 13.6);
  EXPECT_DOUBLE_EQ(s.celsius.value(), 31.0);

  TnetworkHealth master;
  master.record(poll(0, true, 0, 300, "-151", "12.0", "20"));
  // With no earlier reading to fall back on, "-151" leaves the RSSI empty instead of being stored
  // as a value.
  EXPECT_FALSE(master.stats(0)->rssiDbm);
}

TEST(TnetworkHealth, EveryPollGoesIntoTheHistory) {
  TnetworkHealth health(100);
  health.record(poll(5, true, 0, 300, "-80", "13.6", "27"));
  health.record(poll(6, false, 1000));
  health.record(poll(5, true, 2000, 310, "-82"));
  ASSERT_EQ(health.history().size(), 3u);
  const std::vector<ThistorySample> five = health.history().samplesOf(5);
  ASSERT_EQ(five.size(), 2u);
  EXPECT_EQ(five[0].timeMs, kRunStartMs);
  EXPECT_EQ(five[0].responseMs, 300);
  EXPECT_EQ(five[0].rssiDbm, -80);
  // The history holds scaled whole numbers: 13.6 V becomes 1360 hundredths and 27 degrees becomes
  // 270 tenths. A reading the poll did not bring is kNone, not the previous value as in the
  // statistics.
  EXPECT_EQ(five[0].centiVolts, 1360);
  EXPECT_EQ(five[0].deciCelsius, 270);
  EXPECT_EQ(five[1].rssiDbm, -82);
  EXPECT_EQ(five[1].centiVolts, ThistorySample::kNone);
  // The unanswered poll is logged too; at() throws if the sample is absent, so the test fails
  // cleanly instead of reading past the end.
  EXPECT_FALSE(health.history().samplesOf(6).at(0).answered);
}

TEST(TnetworkHealth, CycleEndsWhenARadioComesRoundAgain) {
  TnetworkHealth health;
  // The steps run in order on one object, each row giving the summary after its poll. The fourth
  // row polls radio 1 again, which closes the cycle 1, 2, 3 with two answers; that result then
  // stands until the next cycle closes. The second return of radio 1 closes 1, 2, 7, 3, where only
  // 7 missed: 3 of 4. Its own miss there opens the next cycle, which the last row closes as 0 of
  // 1.
  const struct {
    int radio;
    bool answered;
    std::string summary;
  } steps[] = {
      {1, true, "1 of 1 radio answered so far in the first cycle"},
      {2, false, "1 of 2 radios answered so far in the first cycle"},
      {3, true, "2 of 3 radios answered so far in the first cycle"},
      {1, true, "2 of 3 radios answered in the last cycle"},
      {2, true, "2 of 3 radios answered in the last cycle"},
      // A radio added to the project during the run is polled mid-cycle and counts in it.
      {7, false, "2 of 3 radios answered in the last cycle"},
      {3, true, "2 of 3 radios answered in the last cycle"},
      {1, false, "3 of 4 radios answered in the last cycle"},
      // Radios 2, 7 and 3 left the project: the cycle is radio 1 alone.
      {1, false, "0 of 1 radio answered in the last cycle"},
  };
  EXPECT_EQ(health.cycleSummary(), "");
  EXPECT_FALSE(health.cycleCompleted());
  int step = 0;
  for (const auto& s : steps) {
    health.record(poll(s.radio, s.answered, step * 1000));
    EXPECT_EQ(health.cycleSummary(), s.summary) << "step " << step;
    ++step;
  }
  EXPECT_TRUE(health.cycleCompleted());
  EXPECT_EQ(health.lastCycle().answered, 0);
  EXPECT_EQ(health.lastCycle().polled, 1);
}

TEST(TnetworkHealth, StartRunForgetsEverythingButTheLimits) {
  TnetworkHealth health;
  ThealthLimits limits;
  limits.missedInRow = 7;
  health.setLimits(limits);
  health.record(poll(1, true));
  // Polling radio 1 twice completes a cycle, so startRun() has a finished cycle to clear as well
  // as a current one.
  health.record(poll(1, true, 1000));
  health.startRun();
  EXPECT_EQ(health.stats(1), nullptr);
  EXPECT_EQ(health.history().size(), 0u);
  EXPECT_EQ(health.cycleSummary(), "");
  EXPECT_FALSE(health.cycleCompleted());
  EXPECT_EQ(health.limits().missedInRow, 7);
}

TEST(TnetworkHealth, RenumberedRadioKeepsItsStatsAndHistory) {
  TnetworkHealth health;
  health.record(poll(1, true, 0));
  health.record(poll(5, true, 1000, 300, "-70"));
  // The second poll of 5 closes the cycle of 1 and 5 and opens a new one, which 8 then joins. Both
  // polls in the new cycle are misses, hence the 0 of 2 expected further down.
  health.record(poll(5, false, 61000));
  health.record(poll(8, false, 62000));
  health.renumber(5, 9);
  EXPECT_EQ(health.stats(5), nullptr);
  ASSERT_NE(health.stats(9), nullptr);
  EXPECT_EQ(health.stats(9)->attempted, 2);
  EXPECT_EQ(health.stats(9)->missedInRow, 1);
  EXPECT_EQ(health.stats(9)->rssiDbm, -70);
  EXPECT_TRUE(health.history().samplesOf(5).empty());
  EXPECT_EQ(health.history().samplesOf(9).size(), 2u);
  // It had its poll in this cycle (as 5, with 8): polled as 9 it starts the next one.
  health.record(poll(9, true, 63000));
  EXPECT_EQ(health.cycleSummary(), "0 of 2 radios answered in the last cycle");
  EXPECT_EQ(health.stats(9)->attempted, 3);
}

TEST(TnetworkHealth, RenumberOntoAPolledIdReplacesItsStats) {
  TnetworkHealth health;
  health.record(poll(3, false, 0));
  health.record(poll(5, true, 1000, 300, "-70"));
  health.renumber(5, 3);
  EXPECT_EQ(health.stats(5), nullptr);
  // The entry moved from 5 overwrites the one under 3 and is not added to it: one attempt, not
  // two, and the miss recorded for 3 is gone.
  EXPECT_EQ(health.stats(3)->attempted, 1);
  EXPECT_EQ(health.stats(3)->answered, 1);
  EXPECT_EQ(health.stats(3)->missedInRow, 0);
  EXPECT_EQ(health.allStats().size(), 1u);
  // The history is a log of polls by ID: the polls of both are now under 3.
  EXPECT_EQ(health.history().samplesOf(3).size(), 2u);
}

TEST(TnetworkHealth, ForgottenRadioLosesItsStatsNotItsPolls) {
  TnetworkHealth health;
  for (int i = 0; i < 4; ++i) health.record(poll(4, false, i * 1000));
  // Four misses in a row are enough for a problem under the default limits, so the empty result
  // after forget() shows that the problems went with the statistics.
  EXPECT_FALSE(health.problems(4).empty());
  health.forget(4);
  EXPECT_EQ(health.stats(4), nullptr);
  EXPECT_TRUE(health.problems(4).empty());
  EXPECT_EQ(health.history().samplesOf(4).size(), 4u);
}

TEST(TnetworkHealth, ProblemsAreJudgedByTheLimitsSet) {
  TnetworkHealth health;
  health.record(poll(2, true, 0, 300, "-90", "12.0", "40"));
  EXPECT_TRUE(health.problems(2).empty());
  ThealthLimits strict;
  strict.weakRssiDbm = -90;
  // No poll follows the change: problems() judges the stored readings by the limits in force when
  // it is called. The limit itself counts as weak, since -90 against a limit of -90 is reported.
  health.setLimits(strict);
  EXPECT_EQ(health.problems(2),
            (std::vector<std::string>{"Weak signal: RSSI -90 dBm, limit -90 dBm."}));
  EXPECT_TRUE(health.problems(3).empty());
}

}  // namespace
}  // namespace z70
