/*
 * Keeps running statistics for each radio, a history of polls and a count per poll cycle, all fed
 * by record(). Each record is turned into one sample, whose parsed readings update the statistics
 * and which then goes into the history. Cycles are not announced from outside: a radio ID seen
 * twice marks the boundary. The limits are only applied when problems() is asked.
 */
#include "health/NetworkHealth.h"

#include <algorithm>

#include "health/HistoryCsv.h"

namespace z70 {

namespace {

// The history keeps a radio ID in a byte; radio IDs are 0 to 254.
bool historyHolds(int32_t radioId) {
  return radioId >= 0 && radioId <= 255;
}

}  // namespace

TnetworkHealth::TnetworkHealth(size_t historyCapacity) : history_(historyCapacity) {}

// The limits are kept; they are settings rather than results of a run.
void TnetworkHealth::startRun() {
  history_.clear();
  stats_.clear();
  inCycle_.clear();
  current_ = {};
  last_ = {};
  cyclesCompleted_ = 0;
}

const TradioStats& TnetworkHealth::record(const TpollRecord& poll) {
  const ThistorySample sample = sampleOf(poll);
  // The first poll of an ID creates its entry. The returned reference stays valid while other
  // radios are added, until the entry is erased or the run restarts.
  TradioStats& s = stats_[poll.radioId];
  ++s.attempted;
  s.learnedTimeoutMs = poll.timeoutMs;
  if (poll.answered) {
    const int32_t ms = std::max(poll.responseMs, 0);
    ++s.answered;
    s.lastResponseMs = ms;
    s.sumResponseMs += ms;
    s.maxResponseMs = std::max(s.maxResponseMs, ms);
    s.lastAnswer = poll.time;
    s.missedInRow = 0;
    // An answer without a reading leaves the last known value in place.
    if (const auto rssi = sample.rssi()) s.rssiDbm = rssi;
    if (const auto volts = sample.volts()) s.volts = volts;
    if (const auto celsius = sample.celsius()) s.celsius = celsius;
  } else {
    ++s.missedInRow;
  }
  if (historyHolds(poll.radioId)) history_.append(sample);

  // Polls of 1, 2, 3, 1 close a cycle with 3 polled at the second 1, which then counts as the
  // first poll of the next cycle.
  if (inCycle_.count(poll.radioId)) {
    last_ = current_;
    current_ = {};
    inCycle_.clear();
    ++cyclesCompleted_;
  }
  inCycle_.insert(poll.radioId);
  ++current_.polled;
  if (poll.answered) ++current_.answered;
  return s;
}

const TradioStats* TnetworkHealth::stats(int32_t radioId) const {
  const auto it = stats_.find(radioId);
  return it == stats_.end() ? nullptr : &it->second;
}

void TnetworkHealth::renumber(int32_t from, int32_t to) {
  if (from == to) return;
  if (const auto it = stats_.find(from); it != stats_.end()) {
    // Statistics already held under the new ID are replaced, not merged.
    stats_[to] = it->second;
    stats_.erase(from);
  }
  history_.renumber(from, to);
  // The radio has had its poll in this cycle under its old ID; under the new one it must not
  // end the cycle early.
  if (inCycle_.erase(from)) inCycle_.insert(to);
}

void TnetworkHealth::forget(int32_t radioId) {
  stats_.erase(radioId);
}

TcycleCount TnetworkHealth::lastCycle() const {
  return cyclesCompleted_ > 0 ? last_ : current_;
}

std::string TnetworkHealth::cycleSummary() const {
  const TcycleCount c = lastCycle();
  if (c.polled == 0) return {};
  return std::to_string(c.answered) + " of " + std::to_string(c.polled) +
         (c.polled == 1 ? " radio" : " radios") + " answered " +
         (cyclesCompleted_ > 0 ? "in the last cycle" : "so far in the first cycle");
}

std::vector<std::string> TnetworkHealth::problems(int32_t radioId) const {
  const TradioStats* s = stats(radioId);
  if (!s) return {};
  return healthProblems(*s, limits_);
}

}  // namespace z70
