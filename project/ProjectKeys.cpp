/*
 * Builds the section names and default radio names of a project file, and checks or converts
 * parameter texts by the table row that describes them.
 */
#include "project/ProjectKeys.h"

#include <cstdlib>

#include "radio/FieldNumber.h"

namespace z70 {

std::string radioSection(std::int32_t radioID) {
  return "Radio" + std::to_string(radioID);
}

std::string defaultRadioName(std::int32_t radioID) {
  std::string digits = std::to_string(radioID);
  // Pads to three digits: 7 becomes "007", while 254 stays as it is.
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return "Radio " + digits;
}

const TparmRow& projectRow(std::int32_t parmNo) {
  const TparmRow* row = rowOfParm(parmNo);
  if (!row || !row->hasProjectKey()) std::abort();  // a wrong constant in this program
  return *row;
}

std::optional<std::string> rangeProblem(const TparmRow& row, const std::string& text) {
  // Only number rows have a range to check; other kinds pass with any text.
  if (row.kind != TparmKind::Number) return std::nullopt;
  const auto n = fieldInteger(text);
  if (n && *n >= row.min && *n <= row.max) return std::nullopt;
  return std::string(row.label) + ": \"" + text + "\" is not a number from " +
         std::to_string(row.min) + " to " + std::to_string(row.max);
}

std::string replyProjectText(const TparmRow& row, std::int32_t value, const std::string& text) {
  if (row.kind != TparmKind::Selector) return text;
  std::int32_t pos = replyPosition(row, value, text);
  // A position outside the row's entries falls back to projectOtherPosition, and an empty text
  // found there gives projectOther instead.
  if (pos < 0 || pos >= row.entryCount()) pos = row.projectOtherPosition;
  const std::string_view t = row.projectTexts[static_cast<size_t>(pos)];
  return std::string(t.empty() ? row.projectOther : t);
}

}  // namespace z70
