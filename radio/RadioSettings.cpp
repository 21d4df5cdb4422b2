/*
 * Keeps one radio's parameter texts in a map, judges them and turns them into what a write sends.
 * The problem check compares the held texts with the parameter table, while the write text is
 * fetched one parameter at a time. The two are independent: fetching a text checks no range, so a
 * caller that wants bad values held back must ask for the problems first.
 */
#include "radio/RadioSettings.h"

#include <algorithm>

#include "radio/FieldNumber.h"
#include "radio/PanelTexts.h"
#include "radio/ParmNumbers.h"
#include "radio/ParmTable.h"

namespace z70 {

namespace {

std::vector<int32_t> allParmNumbers() {
  std::vector<int32_t> out;
  for (const TparmRow& row : parmRows()) out.push_back(row.parmNo);
  for (int32_t n = pnBlockedFirst; n <= pnBlockedLast; ++n) out.push_back(n);
  for (int32_t n :
       {pnAttachedMaster, pnV1Register4, pnEmulationMode, pnPlcAddress, pnMainSerialPort,
        pnSleepMode, pnCurrentTime, pnStartTime, pnOnTimer, pnOffTimer})
    out.push_back(n);
  // std::unique drops only neighbouring duplicates, so the sort must come first; it also gives the
  // ascending order.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::string outOfRange(const TparmRow& row, const std::string& text, int32_t min, int32_t max) {
  return std::string(row.label) + ": \"" + text + "\" is not a number from " + std::to_string(min) +
         " to " + std::to_string(max);
}

}  // namespace

const std::vector<int32_t>& TradioSettings::parmNumbers() {
  // Built on the first call; C++ runs this initialisation once even if several threads arrive
  // together.
  static const std::vector<int32_t> numbers = allParmNumbers();
  return numbers;
}

void TradioSettings::set(int32_t parmNo, std::string text) {
  texts_[parmNo] = std::move(text);
}

std::optional<std::string> TradioSettings::text(int32_t parmNo) const {
  const auto it = texts_.find(parmNo);
  if (it == texts_.end()) return std::nullopt;
  return it->second;
}

std::string TradioSettings::writeText(int32_t parmNo, bool isV1) const {
  // Decided before the lookup, so a text held for this parameter is ignored.
  if (parmNo == pnV1Register4) return "N";
  const auto held = text(parmNo);
  if (!held) return std::string(panelText::noRadio);
  // Handshaking and buffer mode: the code's position in the entries picks a type 2 radio's code.
  const TparmRow* row = rowOfParm(parmNo);
  if (isV1 && row && row->kind == TparmKind::Selector && !row->wireV1.empty() &&
      held->size() == 1) {
    // A code at position 2 of wire goes out as the character at position 2 of wireV1; a code
    // without a counterpart there goes out as held.
    const auto pos = row->wire.find((*held)[0]);
    if (pos != std::string_view::npos && pos < row->wireV1.size())
      return std::string(1, row->wireV1[pos]);
  }
  return *held;
}

bool TradioSettings::isMaster() const {
  const auto mode = text(pnRadioMode);
  return mode && *mode == "M";
}

std::vector<std::string> TradioSettings::problems() const {
  std::vector<std::string> out;
  for (const auto& [parmNo, held] : texts_) {
    // Parameter 12 shares the master ID's row but is written as it stands.
    if (parmNo == pnAttachedMaster) continue;
    const TparmRow* row = rowOfParm(parmNo);
    if (!row) continue;
    switch (row->kind) {
      case TparmKind::Number: {
        // The radio keeps the flush time in tenths of a second.
        const int32_t scale = parmNo == pnFlushTime ? 10 : 1;
        const auto n = fieldInteger(held);
        if (!n || *n < row->min * scale || *n > row->max * scale)
          out.push_back(outOfRange(*row, held, row->min * scale, row->max * scale));
        break;
      }
      case TparmKind::Selector:
        // A text longer than one character is refused even when its first character is a valid
        // code.
        if (held.size() != 1 || row->wire.find(held[0]) == std::string_view::npos)
          out.push_back(std::string(row->label) + ": \"" + held + "\" names no entry");
        break;
      case TparmKind::List:
        if (held.empty()) out.push_back(std::string(row->label) + ": no value");
        break;
    }
  }
  return out;
}

// The first pass finds changed texts and numbers only a holds, the second those only b holds, so
// none is listed twice. With 1 and 3 from the first and 2 from the second, the sort gives 1, 2, 3.
std::vector<int32_t> diff(const TradioSettings& a, const TradioSettings& b) {
  std::vector<int32_t> out;
  // An absent text is an empty optional, which differs even from an empty string.
  for (const auto& [parmNo, text] : a.texts())
    if (b.text(parmNo) != text) out.push_back(parmNo);
  for (const auto& [parmNo, text] : b.texts())
    if (!a.text(parmNo)) out.push_back(parmNo);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace z70
