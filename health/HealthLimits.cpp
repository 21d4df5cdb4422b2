/*
 * Holds the table of health limits and judges a radio's statistics against them. The table drives
 * the rest: loading and saving walk it by index, limitValue and withLimit map an index to a struct
 * member, and each row's decimals set the scale of the stored integer. Loaded values pass through
 * withLimit, so they get the same clamping and rounding as a value set by hand. healthProblems
 * uses only the limits and statistics it is given, not the table or the store.
 */
#include "health/HealthLimits.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "health/ReadingText.h"
#include "platform/SettingsStore.h"

namespace z70 {

namespace {

// These values are indexes into healthLimitFields(), so their order must match the rows there;
// both switches below depend on it.
enum : size_t { kWeakRssi, kLowVoltage, kHighTemperature, kMissedPolls };

// A limit is kept in the store as an integer in units of its last decimal (volts in tenths).
double storeScale(const ThealthLimitField& field) {
  // One decimal gives 10, so 11.0 V is stored as 110; no decimals gives 1.
  return std::pow(10.0, field.decimals);
}

int64_t storedOf(const ThealthLimitField& field, double value) {
  return std::llround(value * storeScale(field));
}

}  // namespace

const std::vector<ThealthLimitField>& healthLimitFields() {
  static const std::vector<ThealthLimitField> fields = {
      {"Weak RSSI at or below", "dBm", "WeakRssi", -150, -30, 0},
      {"Low supply voltage below", "V", "LowVoltage", 5.0, 30.0, 1},
      {"High temperature above", "°C", "HighTemperature", 0, 100, 0},
      {"Missed polls in a row", "polls", "MissedPolls", 1, 1000, 0},
  };
  return fields;
}

double limitValue(const ThealthLimits& limits, size_t field) {
  switch (field) {
    case kWeakRssi:
      return limits.weakRssiDbm;
    case kLowVoltage:
      return limits.lowVolts;
    case kHighTemperature:
      return limits.highCelsius;
    case kMissedPolls:
      return limits.missedInRow;
  }
  throw std::out_of_range("no health limit field " + std::to_string(field));
}

ThealthLimits withLimit(ThealthLimits limits, size_t field, double value) {
  const ThealthLimitField& f = healthLimitFields().at(field);
  // NaN would pass through the clamp and has no meaningful integer rounding, so the limits come
  // back unchanged.
  if (std::isnan(value)) return limits;
  // Kept within the field's range and to its decimals, so that what is set is what is saved
  // and loaded back.
  const double scale = storeScale(f);
  // With one decimal, 11.26 becomes 112.6, rounds to 113 and is kept as 11.3; 40 is first clamped
  // to 30.
  const double v = std::llround(std::clamp(value, f.min, f.max) * scale) / scale;
  switch (field) {
    case kWeakRssi:
      limits.weakRssiDbm = static_cast<int32_t>(v);
      break;
    case kLowVoltage:
      limits.lowVolts = v;
      break;
    case kHighTemperature:
      limits.highCelsius = static_cast<int32_t>(v);
      break;
    case kMissedPolls:
      limits.missedInRow = static_cast<int32_t>(v);
      break;
  }
  return limits;
}

ThealthLimits loadHealthLimits(const SettingsKey& key) {
  ThealthLimits limits;
  const std::vector<ThealthLimitField>& fields = healthLimitFields();
  for (size_t i = 0; i < fields.size(); ++i) {
    const ThealthLimitField& f = fields[i];
    const std::optional<int32_t> stored = key.readInteger(f.settingsName);
    // The range is compared in stored units: low voltage accepts 50 to 300, so a stored 49 is
    // skipped and the default of 11.0 stays.
    if (!stored || *stored < storedOf(f, f.min) || *stored > storedOf(f, f.max)) continue;
    limits = withLimit(limits, i, *stored / storeScale(f));
  }
  return limits;
}

bool saveHealthLimits(SettingsKey& key, const ThealthLimits& limits) {
  bool ok = true;
  const std::vector<ThealthLimitField>& fields = healthLimitFields();
  for (size_t i = 0; i < fields.size(); ++i) {
    const int64_t stored = storedOf(fields[i], limitValue(limits, i));
    // The write stands before "&& ok" so that one failed write does not keep the remaining limits
    // from being tried.
    ok = key.writeInteger(fields[i].settingsName, static_cast<int32_t>(stored)) && ok;
  }
  return ok;
}

std::vector<std::string> healthProblems(const TradioStats& stats, const ThealthLimits& limits) {
  using readingtext::celsiusText;
  using readingtext::voltsText;
  std::vector<std::string> problems;
  // A reading the radio has never delivered is empty and raises no problem.
  if (stats.rssiDbm && *stats.rssiDbm <= limits.weakRssiDbm)
    problems.push_back("Weak signal: RSSI " + std::to_string(*stats.rssiDbm) + " dBm, limit " +
                       std::to_string(limits.weakRssiDbm) + " dBm.");
  // Judged in the readings' own units (centivolts, tenths of a degree), so 11.0 is not below
  // 11.0 by a rounding error.
  if (stats.volts) {
    const int64_t centiVolts = std::llround(*stats.volts * 100);
    const int64_t limit = std::llround(limits.lowVolts * 100);
    // With a limit of 11.0, a reading of 10.99 V compares as 1099 below 1100 and is reported.
    if (centiVolts < limit)
      problems.push_back("Low supply voltage: " + voltsText(centiVolts) + " V, limit " +
                         voltsText(limit) + " V.");
  }
  if (stats.celsius) {
    const int64_t deciCelsius = std::llround(*stats.celsius * 10);
    const int64_t limit = int64_t{limits.highCelsius} * 10;
    // With a limit of 60, 60.1 °C gives 601 against 600 and is reported, while 60.0 is not.
    if (deciCelsius > limit)
      problems.push_back("High temperature: " + celsiusText(deciCelsius) + " °C, limit " +
                         celsiusText(limit) + " °C.");
  }
  // The second test keeps a radio that has missed nothing from being reported when the limit is
  // zero or less.
  if (stats.missedInRow >= limits.missedInRow && stats.missedInRow > 0)
    problems.push_back("No answer to " + std::to_string(stats.missedInRow) +
                       (stats.missedInRow == 1 ? " poll" : " polls") + " in a row, limit " +
                       std::to_string(limits.missedInRow) + ".");
  return problems;
}

}  // namespace z70
