#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "health/RadioStats.h"

namespace z70 {

class SettingsKey;

// The limits past which a radio's row is coloured and explained while monitoring.
struct ThealthLimits {
  int32_t weakRssiDbm = -95;  // a reading at or below is weak
  double lowVolts = 11.0;     // below is low
  int32_t highCelsius = 60;   // above is hot
  int32_t missedInRow = 3;    // this many unanswered polls in a row
  bool operator==(const ThealthLimits&) const = default;
};

// One limit as a settings dialog shows it and the settings store keeps it: caption, unit,
// range and the store's key. Volts are kept in tenths.
struct ThealthLimitField {
  const char* caption;
  const char* unit;
  const char* settingsName;
  double min;
  double max;
  int decimals;
};

// The four limits in the order weak RSSI, low voltage, high temperature, missed polls.
const std::vector<ThealthLimitField>& healthLimitFields();
// A limit's value by its place in healthLimitFields(), and the limits with one changed.
double limitValue(const ThealthLimits& limits, size_t field);
ThealthLimits withLimit(ThealthLimits limits, size_t field, double value);

// The limits kept under key; a missing or out-of-range value is its default.
ThealthLimits loadHealthLimits(const SettingsKey& key);
bool saveHealthLimits(SettingsKey& key, const ThealthLimits& limits);

// Why a radio is past a limit, one sentence per limit, in the order of healthLimitFields();
// empty when it is within all of them.
std::vector<std::string> healthProblems(const TradioStats& stats, const ThealthLimits& limits);

}  // namespace z70
