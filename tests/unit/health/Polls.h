#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "health/PollHistory.h"
#include "link/PollRecord.h"
#include "radio/ParmNumbers.h"

namespace z70::test {

// 2026-12-15 14:00:00 UTC, the time the polls of a test start from.
inline constexpr int64_t kRunStartMs = 1797343200000;

// A poll of radioId at kRunStartMs + atMs; the readings are the radio's reply texts, empty when
// the poll brought none.
inline TpollRecord poll(int32_t radioId, bool answered, int64_t atMs = 0, int32_t responseMs = 300,
                        const std::string& rssi = "", const std::string& volts = "",
                        const std::string& celsius = "") {
  TpollRecord r;
  r.radioId = radioId;
  r.answered = answered;
  r.problem = answered ? "" : "No answer";
  r.time = std::chrono::system_clock::time_point(std::chrono::milliseconds(kRunStartMs + atMs));
  r.responseMs = answered ? responseMs : -1;
  r.values.push_back({pnRadioID, std::to_string(radioId)});
  if (!rssi.empty()) r.values.push_back({pnRssi, rssi});
  if (!volts.empty()) r.values.push_back({pnSupplyVoltage, volts});
  if (!celsius.empty()) r.values.push_back({pnTemperature, celsius});
  return r;
}

// A history sample as the ring keeps it.
inline ThistorySample sample(int radioId, int64_t timeMs, bool answered = true) {
  ThistorySample s;
  s.radioId = static_cast<uint8_t>(radioId);
  s.timeMs = timeMs;
  s.answered = answered;
  s.responseMs = answered ? 250 : -1;
  return s;
}

}  // namespace z70::test
