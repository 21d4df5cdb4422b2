#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace z70::panelText {

// The parameter panel's messages and captions, as the user reads them.
inline constexpr std::string_view tooLow = "is too low. Range is ";
inline constexpr std::string_view tooHigh = "is too high. Range is ";
inline constexpr std::string_view needsValue = " needs a value.";
inline constexpr std::string_view saveRadio = "Save Radio";
inline constexpr std::string_view newRadio = "New &Radio";
inline constexpr std::string_view setRadioNow =
    "Either set the radio with this new ID, or DO NOT change Radio ID. Set radio now?";
inline constexpr std::string_view noRadio = "No Radio";
inline constexpr std::string_view writeError = "ERROR";

// The labels of the range checks and the empty-field messages are those of ParmTable; the
// radio name has no register and no row there.
inline constexpr std::string_view radioName = "Radio Name";

// Set Radio while the panel holds factory or start-up values nobody read or typed.
inline constexpr std::string_view writeUnreadValues =
    "The panel holds values that were not read from the radio. Write them to the radio anyway?";

// Set Radio of a project radio while the panel holds edits not saved to the project. Yes saves
// them and writes them; No writes what the project holds; Cancel writes nothing.
inline constexpr std::string_view unsavedEditsQuestion =
    "The panel holds changes that are not saved to the project. Save them and write them to the "
    "radio?";
struct TunsavedValue {
  std::string label;
  std::string panel;   // what Yes writes
  std::string stored;  // what No writes
};
inline std::string unsavedEdits(const std::vector<TunsavedValue>& values) {
  std::string text(unsavedEditsQuestion);
  if (values.empty()) {
    text += "\n\nThe values written to the radio are the same either way.";
  } else {
    text += "\n";
    for (const TunsavedValue& v : values)
      text += "\n" + v.label + ": " + v.panel + " on the panel, " + v.stored + " in the project";
  }
  return text +
         "\n\nYes: save and write the panel's values. No: write the values stored in the "
         "project. Cancel: write nothing.";
}

// A field text that is not a whole number (a radio's text, or the key filter bypassed).
inline std::string notANumber(const std::string& text) {
  return "'" + text + "' is not a valid integer value.";
}

// A radio ID reply that cannot be a radio's ID: it is kept out of the Radio ID field, which is
// left empty so that Set Radio asks for an ID instead of writing a stale one.
inline std::string badRadioIDReply(const std::string& text, int32_t min, int32_t max) {
  return "The radio reports Radio ID \"" + text + "\", which is not in the range " +
         std::to_string(min) + "-" + std::to_string(max) + ". Enter a Radio ID before Set Radio.";
}

// A flush time reply in tenths of a second that is not whole seconds: the field holds whole
// seconds only, so it is left empty rather than rounded (Set Radio then asks for a value).
inline std::string flushTimeNotWholeSeconds(const std::string& text) {
  return "The radio reports Flush Time \"" + text +
         "\" tenths of a second, which is not a whole number of seconds. Enter a Flush Time "
         "before Set Radio.";
}

// Set Radio of a project radio whose stored values a typed value would not pass.
inline std::string storedValuesRefused(int32_t radioID, const std::vector<std::string>& reasons) {
  std::string text =
      "The project holds values for radio " + std::to_string(radioID) + " that cannot be sent:";
  for (const std::string& r : reasons) text += "\n" + r;
  return text + "\nCorrect them and save the radio before Set Radio.";
}

inline std::string blockedValuesRefused(const std::vector<std::string>& reasons) {
  std::string text = "Set Radio sends nothing: blocked frequencies that no radio can take:";
  for (const std::string& r : reasons) text += "\n" + r;
  return text + "\nCorrect them in Blocked MHz before Set Radio.";
}

}  // namespace z70::panelText
