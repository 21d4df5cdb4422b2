#pragma once

#include <optional>
#include <string_view>

#include "radio/RadioTypes.h"

namespace z70 {

// Tells the radio type from the first line of an "ATI" reply. The tokens are tried in the
// order "QVE" (rtIoExpansion), "V2." (rtV2), "1." (rtV1); the first one the line contains
// decides. First-generation radios cannot be monitored, so "1." is refused while monitoring.
// No type is returned when the line names none that may be used.
std::optional<TradioType> identifyRadioType(std::string_view identLine, bool monitoring);

}  // namespace z70
