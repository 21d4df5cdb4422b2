#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "radio/ParmTable.h"

namespace z70 {

// The project file's names and texts that the parameter table does not carry: the sections,
// the "Program" keys, a radio's name and its I/O expansion keys. The panel parameters' keys,
// texts and defaults are the table's (radio/ParmTable.h). Constant data; any thread.

inline constexpr std::string_view kProgramSection = "Program";
inline constexpr std::string_view kProjectSection = "Project";
inline constexpr std::string_view kProductKey = "Product";
inline constexpr std::string_view kVersionKey = "Version";
inline constexpr std::string_view kNoProductName = "No product name";

inline constexpr std::string_view kRadioNameKey = "Radio Name";
inline constexpr std::string_view kNoRadioName = "...";  // a radio that has no name yet

// The I/O expansion keys, in the order they are read and written.
inline constexpr std::string_view kEmulationModeKey = "Emulation Mode";
inline constexpr std::string_view kMainSerialPortKey = "Main Serial Port";
inline constexpr std::string_view kSleepModeKey = "Sleep Mode";
inline constexpr std::string_view kPlcAddressKey = "PLC Address";
inline constexpr std::string_view kStartTimeKey = "Start Time";
inline constexpr std::string_view kRadioOnTimeKey = "Radio ON Time";
inline constexpr std::string_view kRadioOffTimeKey = "Radio OFF Time";

// "Emulation Mode" for positions 0 to 3; the last also stands for any other text read.
inline constexpr std::array<std::string_view, 4> kEmulationTexts = {
    "No Emulation (Radio Only)", "Point to Point I/O", "Modicon PLC", "Allen Bradley PLC"};
// "Sleep Mode" for positions 0 to 2; the last also stands for any other text read.
inline constexpr std::array<std::string_view, 3> kSleepTexts = {"Off", "Wakeup on PLC poll",
                                                                "Programmable"};
inline constexpr std::string_view kMainSerialPortDefault = "RS232";
inline constexpr std::string_view kPlcAddressDefault = "0";
inline constexpr std::string_view kStartTimeDefault = "06:00";
inline constexpr std::string_view kRadioOnTimeDefault = "10";
inline constexpr std::string_view kRadioOffTimeDefault = "100";

inline constexpr std::int32_t kRadioSlots = 255;  // radio IDs 0 to 254

// "Radio" followed by the ID in decimal.
std::string radioSection(std::int32_t radioID);

// The name a radio gets when it first reports its ID: "Radio " and the ID in three digits.
std::string defaultRadioName(std::int32_t radioID);

// The row of a parameter that carries a project key; the table must hold it.
const TparmRow& projectRow(std::int32_t parmNo);

// A value read from the file checked as a typed one is checked before it could be sent: a
// number row's text must be a whole number in the row's range. The reason when it is not
// ("Retries: 300 is not in 0 to 255"); nothing when it passes or the row has no range.
std::optional<std::string> rangeProblem(const TparmRow& row, const std::string& text);

// The key text a radio's reply stands for: the text of the position the panel shows for that
// reply (an unknown reply: the text that reads back as the row's other position). Number and
// list rows keep the reply's text.
std::string replyProjectText(const TparmRow& row, std::int32_t value, const std::string& text);

}  // namespace z70
