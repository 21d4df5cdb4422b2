/*
 * Picks a radio type by case-sensitive substring search in the line.
 */
#include "radio/RadioIdentification.h"

namespace z70 {

std::optional<TradioType> identifyRadioType(std::string_view identLine, bool monitoring) {
  if (identLine.find("QVE") != std::string_view::npos) return rtIoExpansion;
  if (identLine.find("V2.") != std::string_view::npos) return rtV2;
  // "V2.1.0" also contains "1.", so this test must follow the "V2." one.
  if (identLine.find("1.") != std::string_view::npos && !monitoring) return rtV1;
  return std::nullopt;
}

}  // namespace z70
