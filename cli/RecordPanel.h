#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliPanel.h"
#include "cli/RadioRecord.h"

namespace z70 {

// Moves a radio's parameters between the headless panel and a record. The names and texts are
// the project file's: each panel parameter's project key and key texts (radio/ParmTable), the
// blocked frequencies' keys "s30" to "s41" in MHz, the I/O expansion keys (project/
// ProjectKeys) and "Radio Type" with the model names. UI thread only.

inline constexpr std::string_view kRadioTypeName = "Radio Type";

// The record of what the panel holds for a radio of this type (I/O expansion keys only for
// type 0).
TradioRecord recordFromPanel(TcliPanel& panel, std::int32_t radioType);

// Puts the record's values into the panel as a user would enter them (change handlers run),
// the radio type first, then in panel order. Returns one reason per value refused: a name
// that is no parameter, a text no entry stands for, a number outside its range; a refused
// value leaves its control as it was. radioType: in, the type the values are for; out, the
// type the record names, if it names one.
std::vector<std::string> applyRecord(const TradioRecord& record, TcliPanel& panel,
                                     std::int32_t& radioType);

// Every name a record may hold, in record order.
std::vector<std::string> recordNames();

}  // namespace z70
