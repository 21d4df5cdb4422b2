/*
 * Checks the bounded poll history that all radios share, and the unit conversion of a single
 * sample. Most tests fill a history with made-up samples whose times encode the order of
 * appending, then compare the times that come back. Two numberings run through them: an index
 * counts from the oldest poll still held, while a position counts appends and keeps rising after
 * polls are dropped or cleared. A reader passes the position returned by one samplesSince call
 * into the next to get just what is new.
 */
#include <gtest/gtest.h>

#include "health/PollHistory.h"
#include "unit/health/Polls.h"

namespace z70 {
namespace {

using test::sample;

std::vector<int64_t> timesOf(const std::vector<ThistorySample>& samples) {
  std::vector<int64_t> times;
  for (const ThistorySample& s : samples) times.push_back(s.timeMs);
  return times;
}

// Walks at() from index 0, the oldest held poll, so it checks the index mapping across the wrap
// independently of samplesOf.
std::vector<int64_t> heldTimes(const TpollHistory& history) {
  std::vector<int64_t> times;
  for (size_t i = 0; i < history.size(); ++i) times.push_back(history.at(i).timeMs);
  return times;
}

// Radios 1 and 2 in turn, one poll a second: the poll at second t is radio 1 + t % 2.
TpollHistory alternating(size_t capacity, int polls) {
  TpollHistory history(capacity);
  for (int t = 0; t < polls; ++t) history.append(sample(1 + t % 2, t * 1000));
  return history;
}

TEST(TpollHistory, KeepsEveryPollOldestFirstUntilFull) {
  const TpollHistory history = alternating(5, 4);
  EXPECT_EQ(history.size(), 4u);
  EXPECT_EQ(history.appendedCount(), 4u);
  EXPECT_EQ(heldTimes(history), (std::vector<int64_t>{0, 1000, 2000, 3000}));
  EXPECT_EQ(timesOf(history.samplesOf(1)), (std::vector<int64_t>{0, 2000}));
  EXPECT_EQ(timesOf(history.samplesOf(2)), (std::vector<int64_t>{1000, 3000}));
  EXPECT_TRUE(history.samplesOf(3).empty());
}

TEST(TpollHistory, WhenFullTheOldestPollOfTheNetworkGoes) {
  // Twelve polls into five places drop seconds 0 to 6. The places are not divided per radio: radio
  // 2 keeps three polls and radio 1 two.
  const TpollHistory history = alternating(5, 12);
  EXPECT_EQ(history.size(), 5u);
  EXPECT_EQ(history.capacity(), 5u);
  EXPECT_EQ(history.appendedCount(), 12u);
  EXPECT_EQ(heldTimes(history), (std::vector<int64_t>{7000, 8000, 9000, 10000, 11000}));
  EXPECT_EQ(timesOf(history.samplesOf(1)), (std::vector<int64_t>{8000, 10000}));
  EXPECT_EQ(timesOf(history.samplesOf(2)), (std::vector<int64_t>{7000, 9000, 11000}));
}

TEST(TpollHistory, SamplesSinceTakesOnlyNewPollsStillHeld) {
  // Positions 0..11 were appended; a capacity of 5 holds positions 7..11 (times 7000..11000).
  const TpollHistory history = alternating(5, 12);
  // The since position is inclusive: 11 still returns the poll at position 11, while 12 returns
  // nothing.
  const struct {
    uint64_t since;
    int radio;
    std::vector<int64_t> times;
  } cases[] = {
      {0, 2, {7000, 9000, 11000}},  // since before the ring's oldest: what is still held
      {8, 2, {9000, 11000}},        // across the ring's wrap point
      {9, 1, {10000}},
      {11, 2, {11000}},
      {12, 1, {}},  // nothing new
      {40, 1, {}},  // a position from the future adds nothing
  };
  for (const auto& c : cases) {
    std::vector<ThistorySample> out = {sample(9, -1)};  // appended to, never cleared
    // The result is the append count, not the since passed in, so even a reader at 40 is brought
    // back to 12.
    EXPECT_EQ(history.samplesSince(c.radio, c.since, out), 12u);
    std::vector<int64_t> expected = {-1};
    expected.insert(expected.end(), c.times.begin(), c.times.end());
    EXPECT_EQ(timesOf(out), expected) << "since " << c.since << " radio " << c.radio;
  }
}

TEST(TpollHistory, ALivePlotFollowingThePositionSeesEveryPollOnce) {
  TpollHistory history(4);
  std::vector<ThistorySample> plotted;
  uint64_t position = 0;
  for (int t = 0; t < 30; ++t) {
    history.append(sample(1 + t % 3, t));
    // Reading after every second append leaves at most two unread polls, within the capacity of 4.
    // A reader more than four appends behind would lose some.
    if (t % 2 == 1) position = history.samplesSince(1, position, plotted);
  }
  EXPECT_EQ(timesOf(plotted), (std::vector<int64_t>{0, 3, 6, 9, 12, 15, 18, 21, 24, 27}));
}

TEST(TpollHistory, RenumberMovesTheRadiosHeldPolls) {
  TpollHistory history = alternating(5, 12);
  history.renumber(2, 7);
  EXPECT_TRUE(history.samplesOf(2).empty());
  EXPECT_EQ(timesOf(history.samplesOf(7)), (std::vector<int64_t>{7000, 9000, 11000}));
  EXPECT_EQ(timesOf(history.samplesOf(1)), (std::vector<int64_t>{8000, 10000}));
  history.renumber(7, 300);  // no such radio ID: nothing moves
  // 300 does not fit the 8-bit ID that sample() casts to; cut down to 44, it would have moved
  // these three polls.
  EXPECT_EQ(history.samplesOf(7).size(), 3u);
}

TEST(TpollHistory, ClearEmptiesButThePositionGoesOn) {
  TpollHistory history = alternating(5, 7);
  history.clear();
  EXPECT_EQ(history.size(), 0u);
  EXPECT_EQ(history.appendedCount(), 7u);
  history.append(sample(1, 50000));
  std::vector<ThistorySample> out;
  // The seven cleared polls took positions 0 to 6, so the new one is at 7 and a reader waiting
  // there misses nothing.
  EXPECT_EQ(history.samplesSince(1, 7, out), 8u);
  EXPECT_EQ(timesOf(out), (std::vector<int64_t>{50000}));
}

TEST(TpollHistory, StorageGrowsWithThePollsUpToTheCapacity) {
  TpollHistory history(100000);
  const size_t empty = history.memoryBytes();
  for (int i = 0; i < 10; ++i) history.append(sample(1, i));
  const size_t few = history.memoryBytes();
  EXPECT_GT(few, empty);
  // Ten polls must take less than a tenth of the full storage, so the capacity is not reserved up
  // front.
  EXPECT_LT(few, 100000 * sizeof(ThistorySample) / 10);
  for (int i = 0; i < 250000; ++i) history.append(sample(1, i));
  // An exact match: growth has to stop at the capacity, with no spare room left by doubling.
  EXPECT_EQ(history.memoryBytes(), sizeof(TpollHistory) + 100000 * sizeof(ThistorySample));
  EXPECT_EQ(history.size(), 100000u);
  // The last 100000 appends all come from the second loop, i = 150000 to 249999.
  EXPECT_EQ(history.at(0).timeMs, 150000);
  EXPECT_EQ(history.at(99999).timeMs, 249999);
}

TEST(TpollHistory, NoCapacityKeepsNothingButCounts) {
  TpollHistory history(0);
  history.append(sample(1, 1));
  EXPECT_EQ(history.size(), 0u);
  EXPECT_EQ(history.appendedCount(), 1u);
  EXPECT_TRUE(history.samplesOf(1).empty());
}

TEST(ThistorySample, ReadingsInTheirUnitsAndNoneWhenAbsent) {
  ThistorySample s;
  s.timeMs = 1500;
  s.rssiDbm = -87;
  // Stored as whole hundredths of a volt and tenths of a degree: 1365 reads as 13.65 and -45 as
  // -4.5.
  s.centiVolts = 1365;
  s.deciCelsius = -45;
  EXPECT_EQ(s.rssi(), -87);
  EXPECT_DOUBLE_EQ(s.volts().value(), 13.65);
  EXPECT_DOUBLE_EQ(s.celsius().value(), -4.5);
  EXPECT_EQ(s.time(), std::chrono::system_clock::time_point(std::chrono::milliseconds(1500)));
  const ThistorySample none;
  EXPECT_FALSE(none.rssi());
  EXPECT_FALSE(none.volts());
  EXPECT_FALSE(none.celsius());
}

}  // namespace
}  // namespace z70
