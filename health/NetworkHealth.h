#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "health/HealthLimits.h"
#include "health/PollHistory.h"
#include "health/RadioStats.h"
#include "link/PollRecord.h"

namespace z70 {

// The answered/polled count of one poll cycle (every radio of the poll list once).
struct TcycleCount {
  int32_t answered = 0;
  int32_t polled = 0;
};

// The health of a monitored network: per-radio statistics, the history of every poll and the
// limits they are judged by. Fed one poll record at a time; toolkit-free, so the command line
// companion keeps it the same way. Not thread-safe; the UI thread owns it.
class TnetworkHealth {
 public:
  explicit TnetworkHealth(size_t historyCapacity = TpollHistory::kDefaultCapacity);

  // A run starts: statistics, history and cycle counts start empty.
  void startRun();
  // A poll ended; returns the radio's statistics after it. The history keeps radio IDs 0 to
  // 255: a poll for another ID counts in the statistics only.
  const TradioStats& record(const TpollRecord& poll);
  // Null for a radio not polled in this run.
  const TradioStats* stats(int32_t radioId) const;
  const std::map<int32_t, TradioStats>& allStats() const { return stats_; }
  const TpollHistory& history() const { return history_; }
  // The radio got another ID during the run: its statistics and history follow it.
  void renumber(int32_t from, int32_t to);
  // The radio left the project: its statistics go (its polls stay in the history).
  void forget(int32_t radioId);

  // A cycle ends when a radio comes round a second time. The last complete cycle; before the
  // first has ended, the one running.
  TcycleCount lastCycle() const;
  bool cycleCompleted() const { return cyclesCompleted_ > 0; }
  // "43 of 45 radios answered in the last cycle" (before the first cycle has ended: "... so
  // far in the first cycle"); empty before the first poll.
  std::string cycleSummary() const;

  void setLimits(const ThealthLimits& limits) { limits_ = limits; }
  const ThealthLimits& limits() const { return limits_; }
  // Why the radio is past a limit; empty when it is within all (or was not polled).
  std::vector<std::string> problems(int32_t radioId) const;

 private:
  TpollHistory history_;
  std::map<int32_t, TradioStats> stats_;
  ThealthLimits limits_;
  std::set<int32_t> inCycle_;
  TcycleCount current_;
  TcycleCount last_;
  int64_t cyclesCompleted_ = 0;
};

}  // namespace z70
