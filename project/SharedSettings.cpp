/*
 * Checks new values for the settings a network shares, and stores such values in the project.
 * parseSharedSettings lays the assignments over factory values by applyRecord's rules, converts
 * the whole with writeSettings and returns only the parameters that were named. keepRadioValues
 * takes maps of the same shape, one per radio ID.
 */
#include "project/SharedSettings.h"

#include "platform/Clock.h"
#include "project/ProjectKeys.h"
#include "project/RadioRecord.h"
#include "project/RecordSettings.h"
#include "radio/BlockedFrequencies.h"
#include "radio/ParmNumbers.h"
#include "radio/RadioTypes.h"

namespace z70 {

std::vector<int32_t> sharedParms() {
  std::vector<int32_t> parms = {pnGroupID, pnSecurityID, pnRfBand, pnReTXBroadcasts, pnFlushTime};
  for (int32_t p = pnBlockedFirst; p <= pnBlockedLast; ++p) parms.push_back(p);
  return parms;
}

std::string sharedParmKey(int32_t parm) {
  if (isBlockedFrequencyParm(parm)) return "s" + std::to_string(parm);
  return std::string(projectRow(parm).projectKey);
}

TsharedValues parseSharedSettings(const std::vector<std::string>& assignments) {
  TsharedValues out;
  TrecordParse parsed = parseAssignments(assignments);
  if (!parsed.record) {
    out.problems.push_back(parsed.problem);
    return out;
  }
  std::map<int32_t, std::string> named;  // parameter -> record name given
  for (const auto& entry : parsed.record->entries()) {
    std::optional<int32_t> parm;
    for (int32_t p : sharedParms())
      if (TradioRecord::sameName(entry.name, sharedParmKey(p))) parm = p;
    if (!parm) {
      out.problems.push_back(entry.name +
                             " is not a setting the whole network shares (Group ID, Security "
                             "ID, RF Band, ReTX Broadcasts, Flush Time, s30 to s41)");
      return out;
    }
    named[*parm] = entry.name;
  }
  // The factory values only complete the record for the conversion; those not named never reach
  // the result.
  TradioRecord values = recordValues(factorySettings());
  // Stays as set here, because "Radio Type" is no shared setting and the loop above has refused
  // it.
  std::int32_t type = rtIoExpansion;
  out.problems = applyRecord(*parsed.record, values, type);
  if (!out.problems.empty()) return out;
  // writeSettings needs a clock, but the time it sets is not a named parameter and is dropped
  // below.
  const SystemClock clock;
  const TradioSettings settings = writeSettings(values, shownRadioType(type), clock);
  for (const auto& [parm, name] : named) out.values[parm] = settings.text(parm).value_or("");
  return out;
}

std::string keepRadioValues(Tproject& project,
                            const std::map<int32_t, std::map<int32_t, std::string>>& values) {
  for (const auto& [id, parms] : values) {
    // A radio the file does not hold yet (found by monitoring, never saved) is left to the user.
    if (!project.radio(id) || !project.radioSectionExists(id)) continue;
    // Starts from the radio's stored settings, so parameters not in parms keep their values.
    TradioSettings s = project.radioSettings(id);
    for (const auto& [parm, text] : parms) s.set(parm, text);
    // The first failure ends the loop; radios handled before it keep their new values.
    if (TprojectResult w = project.writeRadioSettings(id, s); !w) return w.message;
  }
  return {};
}

}  // namespace z70
