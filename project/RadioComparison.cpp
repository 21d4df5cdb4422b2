/*
 * Builds a table that sets several radios' settings side by side. compareSettings walks the list
 * from comparedParms, takes a caption and one text per radio for each parameter, and marks the row
 * when the texts are not alike. The shown texts are compared, not the held values, so two values
 * that read the same count as equal.
 */
#include "project/RadioComparison.h"

#include "project/RadioValues.h"
#include "radio/BlockedFrequencies.h"
#include "radio/ParmNumbers.h"
#include "radio/ParmTable.h"

namespace z70 {

bool valuesDiffer(const std::vector<std::string>& values) {
  // An empty list never enters the loop, so front() is not called on it.
  for (const std::string& v : values)
    if (v != values.front()) return true;
  return false;
}

const std::vector<std::int32_t>& comparedParms() {
  // Filled on the first call and kept, so the returned reference stays valid.
  static const std::vector<std::int32_t> parms = [] {
    std::vector<std::int32_t> out;
    // The Radio ID names the radio (each column's heading says it) and always differs.
    for (const TparmRow& row : parmRows())
      if (row.parmNo != pnRadioID) out.push_back(row.parmNo);
    for (std::int32_t p = pnBlockedFirst; p <= pnBlockedLast; ++p) out.push_back(p);
    return out;
  }();
  return parms;
}

std::string parmCaption(std::int32_t parmNo) {
  if (isBlockedFrequencyParm(parmNo)) return blockedFrequencyName(parmNo - pnBlockedFirst);
  const TparmRow* row = rowOfParm(parmNo);
  return row ? std::string(row->label) : "Parameter " + std::to_string(parmNo);
}

std::string shownValue(std::int32_t parmNo, const TradioSettings& settings) {
  if (isBlockedFrequencyParm(parmNo)) return blockedKeyText(settings.text(parmNo).value_or(""));
  const TparmRow* row = rowOfParm(parmNo);
  return row ? keyText(*row, settings) : settings.text(parmNo).value_or("");
}

std::vector<TcomparedRow> compareSettings(const std::vector<TradioSettings>& radios) {
  std::vector<TcomparedRow> rows;
  for (std::int32_t parmNo : comparedParms()) {
    TcomparedRow row{parmNo, parmCaption(parmNo), {}, false};
    for (const TradioSettings& s : radios) row.values.push_back(shownValue(parmNo, s));
    // With no radios or just one, no row is marked.
    row.differs = !row.values.empty() && valuesDiffer(row.values);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace z70
