#pragma once

#include <string>

#include "health/PollHistory.h"
#include "health/RadioStats.h"

namespace z70 {

// A radio's state after a poll as the MQTT message carries it, one JSON object:
// {"name", "answered", "rssi_dbm", "volts", "celsius", "response_ms", "ok_percent", "time"}.
// The readings are the poll's own (null when it brought none); "ok_percent" is the share of the
// run's polls the radio answered; "time" is when the poll started, ISO 8601 UTC.
std::string radioStateJson(const ThistorySample& poll, const std::string& name,
                           const TradioStats& stats);

}  // namespace z70
