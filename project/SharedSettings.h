#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "project/Project.h"

namespace z70 {

// The settings every radio of a network must share, which a network change sets, and the check
// of their new values by the record rules (each parameter's range and key texts). Used by
// z70cli network-change and the program's "Change Network Settings...". Plain functions; any
// thread.

// Group ID, Security ID, RF band, ReTX broadcasts, flush time, the blocked frequencies.
std::vector<int32_t> sharedParms();

// The record name of a shared parameter: the project key, "s30" to "s41" for the blocked
// frequencies.
std::string sharedParmKey(int32_t parm);

// The new values, or why not (one line per refused value; empty when they pass).
struct TsharedValues {
  std::map<int32_t, std::string> values;  // parameter number -> the text a write sends
  std::vector<std::string> problems;
};

// "Group ID=13" ... checked: every name must be a shared setting, every value must pass the
// record's rules.
TsharedValues parseSharedSettings(const std::vector<std::string>& assignments);

// Writes into the project the values the radios now run with (per radio ID, parameter -> text),
// each radio in one write; radios the project file does not hold are left out. Empty, else why
// not.
std::string keepRadioValues(Tproject& project,
                            const std::map<int32_t, std::map<int32_t, std::string>>& values);

}  // namespace z70
