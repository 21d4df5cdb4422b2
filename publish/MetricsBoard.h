#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "health/RadioStats.h"

namespace z70 {

// What the metrics show of one radio: its project name, its statistics and whether its last
// poll was answered.
struct TmetricsRadio {
  std::string name;  // UTF-8
  TradioStats stats;
  bool up = false;
};

// The values a scrape renders, copied out of the board at once.
struct TmetricsSnapshot {
  std::string project;  // the project file's name without its extension
  std::string version;  // the program's release
  std::map<int32_t, TmetricsRadio> radios;
  std::optional<double> cycleSeconds;  // the last complete poll cycle
};

// The metrics in the Prometheus text format (version 0.0.4), one family per reading, each with
// its HELP and TYPE: per radio (labels radio_id, name, project) up, RSSI, supply, temperature,
// last response time and the poll counters; per run the cycle duration and the build. A reading
// the radio never gave has no sample.
std::string metricsText(const TmetricsSnapshot& snapshot);

// The content type of metricsText.
inline constexpr const char* kMetricsContentType = "text/plain; version=0.0.4; charset=utf-8";

// The latest values for the metrics server: the monitoring (UI thread) updates one radio per
// poll, a scrape (a server thread) renders them. Thread-safe; both sides hold the lock only
// for a copy.
class TmetricsBoard {
 public:
  TmetricsBoard(std::string project, std::string version);

  void setName(int32_t radioId, const std::string& name);
  void polled(int32_t radioId, const TradioStats& stats, bool answered);
  void cycleEnded(double seconds);
  TmetricsSnapshot snapshot() const;
  // The text of a scrape.
  std::string render() const { return metricsText(snapshot()); }

 private:
  mutable std::mutex mutex_;
  TmetricsSnapshot values_;
};

}  // namespace z70
