#pragma once

#include <cstdint>
#include <string>

#include "platform/Dialogs.h"
#include "radio/RadioSettings.h"

namespace z70 {

// Folds the values a get hands to its host (TmainWindowLink::setFormValue) into one radio's
// TradioSettings, by the rules the parameter panel shows them with: replies no entry stands
// for, a roaming radio's master ID, the flush time in whole seconds, blocked frequencies in
// 100 kHz units, the radio type from the identification. Starts from the factory values
// (cli/RecordSettings); a reply that cannot be shown is said through dialogs, as the program
// says it. UI thread only.
class TsettingsFold {
 public:
  explicit TsettingsFold(Dialogs& dialogs);

  // Back to the factory values, no type identified.
  void reset();
  // parmNo: translated register number (-1: identification, value the radio type); value:
  // the reply's decimal value; text: the reply line.
  void fold(std::int32_t parmNo, std::int32_t value, const std::string& text);

  const TradioSettings& settings() const { return settings_; }
  // The type the radio identified itself as; -1 before.
  std::int32_t identifiedType() const { return identified_; }

 private:
  void radioIDValue(const std::string& text);
  void rowValue(std::int32_t parmNo, std::int32_t value, const std::string& text);

  Dialogs& dialogs_;
  TradioSettings settings_;
  std::int32_t identified_ = -1;
  // The type of the last identification; the radio ID reply that follows shows it.
  std::int32_t detectedType_ = 0;
};

}  // namespace z70
