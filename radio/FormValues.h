#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Clock.h"
#include "radio/ParmEditor.h"
#include "radio/RadioSettings.h"
#include "radio/RadioTypes.h"

namespace z70 {

// The conversions between register values and the parameter panel. setFormValue takes every
// value a read task obtains; getFormValue gives the text of every value a write task sends.
// Both run on the user-interface thread while the monitor thread waits. The facts of each
// parameter come from ParmTable; the rules here are those of rows with a rule of their own.
class TformValues {
 public:
  TformValues(TparmEditor& editor, const Clock& clock);

  // parmNo: translated register number (-1: identification, value the TradioType); value:
  // the reply's decimal value (0 unless it is all digits); text: the reply line.
  void setFormValue(int32_t parmNo, int32_t value, const std::string& text);
  // The text to write to register parmNo of radio radioID; isV1 for a type 2 transfer.
  std::string getFormValue(int32_t radioID, int32_t parmNo, bool isV1);
  // What a write of radio radioID sends, taken once when the write starts: for a project radio
  // the values its file holds (loaded into the panel first), otherwise the panel's. A radio ID
  // below 0 gives an empty value.
  TradioSettings settingsToWrite(int32_t radioID);
  // The values the panel shows now, as a write would send them, without loading any radio
  // from the project (what the panel's unsaved edits would write).
  TradioSettings panelSettings() const;

  // The TradioType of the last identification; the following radio ID value consumes it.
  int32_t detectedType = rtIoExpansion;

 private:
  void radioIDValue(const std::string& text);
  void panelValue(int32_t parmNo, int32_t value, const std::string& text, bool show);
  void flushTimeValue(const std::string& text);
  std::optional<std::string> fieldText(int32_t parmNo, bool isV1) const;

  TparmEditor& editor_;
  TradioParms& parms_;
  TparmPanel& c_;
  const Clock& clock_;
};

}  // namespace z70
