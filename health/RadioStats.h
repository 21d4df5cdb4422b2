#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace z70 {

// What the monitoring run knows of one radio's polls: how often it answered, how fast, its
// last readings. Plain value; the network health keeps one per radio.
struct TradioStats {
  int64_t attempted = 0;
  int64_t answered = 0;
  // Response time of the last answered poll, its mean and maximum over the run; -1 before the
  // first answer.
  int32_t lastResponseMs = -1;
  int32_t maxResponseMs = -1;
  int64_t sumResponseMs = 0;
  std::optional<std::chrono::system_clock::time_point> lastAnswer;
  // Polls unanswered since the last answer.
  int32_t missedInRow = 0;
  // The reply time-out the link learned for the radio at its last poll; -1 while none.
  int32_t learnedTimeoutMs = -1;
  // The last readings the radio gave; none when it never gave one (a master's RSSI is none,
  // see isNoRssiReading).
  std::optional<int32_t> rssiDbm;
  std::optional<double> volts;
  std::optional<double> celsius;

  // Answered of attempted, 0-100; 0 before the first poll.
  double successPercent() const;
  // Mean response time of the answered polls; -1 before the first answer.
  int32_t meanResponseMs() const;
};

}  // namespace z70
