#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "project/RadioRecord.h"
#include "platform/Clock.h"
#include "radio/RadioSettings.h"

namespace z70 {

// Moves a radio's settings between a TradioSettings (what the link reads and writes and the
// project keeps) and the command line's records. The names and texts are the project file's:
// each parameter's project key and key texts (project/RadioValues), the blocked frequencies'
// keys "s30" to "s41" in MHz, the I/O expansion keys and "Radio Type" with the model names.
//
// A radio's values while a command works on them are a record of every parameter's text
// (without "Radio Type"): a value given stays as it was given ("915" stays "915") until it is
// written. Plain functions; any thread.

inline constexpr std::string_view kRadioTypeName = "Radio Type";

// The values a radio starts from before a get: the untitled project's group values, the
// factory values of a type 1 radio, the I/O expansion factory values, no blocked frequency.
TradioSettings factorySettings();

// Every parameter's text for the settings, in record order, without "Radio Type".
TradioRecord recordValues(const TradioSettings& settings);

// The record printed for a radio of this type: "Radio Type" first (for a radio type), then
// the values; the I/O expansion keys only for type 0.
TradioRecord printedRecord(const TradioRecord& values, std::int32_t radioType);

// Puts a record's values over values, the radio type first, then in record order. Returns one
// reason per value refused: a name that is no parameter, a text no entry stands for, a number
// outside its range; a refused value leaves values as they were. radioType: in, the type the
// values are for; out, the type the record names, if it names one.
std::vector<std::string> applyRecord(const TradioRecord& record, TradioRecord& values,
                                     std::int32_t& radioType);

// The settings values stand for, as a project keeps them.
TradioSettings settingsOf(const TradioRecord& values, std::int32_t radioType);

// What a write of values sends: shownType is the type position the write is for (type 2 shows
// as type 1); the radio's clock is set from clock.
TradioSettings writeSettings(const TradioRecord& values, std::int32_t shownType,
                             const Clock& clock);

// Why the settings may not be written (each value a radio must not get, a missing radio type,
// an I/O expansion selector without a position); empty when they may.
std::vector<std::string> writeProblems(const TradioSettings& settings);

// The position the radio type takes among the two types a write knows: type 2 shows as type 1.
std::int32_t shownRadioType(std::int32_t radioType);

// Every name a record may hold, in record order.
std::vector<std::string> recordNames();

}  // namespace z70
