/*
 * Builds the JSON text published for one radio, combining the poll's own readings with the run's
 * success rate.
 */
#include "publish/RadioState.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "health/HistoryCsv.h"

namespace z70 {

std::string radioStateJson(const ThistorySample& poll, const std::string& name,
                           const TradioStats& stats) {
  // The ordered variant keeps the keys in the order they are added.
  nlohmann::ordered_json j;
  j["name"] = name;
  j["answered"] = poll.answered;
  // A missing reading becomes null, so the key is present in each message.
  const auto put = [&j](const char* key, auto value) {
    if (value)
      j[key] = *value;
    else
      j[key] = nullptr;
  };
  put("rssi_dbm", poll.rssi());
  put("volts", poll.volts());
  put("celsius", poll.celsius());
  if (poll.answered)
    j["response_ms"] = poll.responseMs;
  else
    j["response_ms"] = nullptr;
  // Rounds to one decimal: 66.67 becomes 66.7.
  j["ok_percent"] = std::round(stats.successPercent() * 10.0) / 10.0;
  j["time"] = historycsv::isoTime(poll.timeMs);
  // A name that is no valid UTF-8 must not cost the whole state.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace z70
