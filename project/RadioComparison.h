#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "radio/RadioSettings.h"

namespace z70 {

// Radios' settings side by side, as the command line's diff and the program's Compare Radios
// show them: one row per parameter, one value per radio in the project file's key texts
// (selector texts, the flush time in seconds, blocked frequencies in MHz), the rows whose values
// are not all alike marked. Plain functions and values; any thread.

struct TcomparedRow {
  std::int32_t parmNo = -1;
  std::string caption;              // the parameter table's label ("Blocked frequency 1 (s30)")
  std::vector<std::string> values;  // one per radio, in the order given
  bool differs = false;
  bool operator==(const TcomparedRow&) const = default;
};

// A parameter's values across radios differ when any is not the first's.
bool valuesDiffer(const std::vector<std::string>& values);

// The parameters a comparison shows, in the panel's order: the parameter table's rows but the
// Radio ID, then the twelve blocked frequencies.
const std::vector<std::int32_t>& comparedParms();
// The caption of one of them.
std::string parmCaption(std::int32_t parmNo);
// The value of one of them as the project file writes it.
std::string shownValue(std::int32_t parmNo, const TradioSettings& settings);

// Every compared parameter's row for the radios, in the order given.
std::vector<TcomparedRow> compareSettings(const std::vector<TradioSettings>& radios);

}  // namespace z70
