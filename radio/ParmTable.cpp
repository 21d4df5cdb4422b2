/*
 * Holds the constant table that describes the panel's parameters and the functions that interpret
 * it. Values take two separate routes: radio replies enter through showReply and leave through
 * wireText, while project texts enter through showProjectText and leave through projectText.
 * Fields and lists pass as text on these routes, except that a reply to a list is matched by
 * number; selectors are translated between a position and a code or text. A row's kind decides
 * which of its three control pointers is set, so the functions test the kind before they follow a
 * pointer. Nothing here checks min and max; that is left to the callers.
 */
#include "radio/ParmTable.h"

#include <algorithm>
#include <array>

#include "platform/BaudRates.h"
#include "radio/FieldNumber.h"
#include "radio/ReplyValue.h"

namespace z70 {

namespace {

using P = TparmPanel;
using K = TparmKind;
using R = TreplyRule;

// Yes/No selectors whose first entry is "Yes".
constexpr std::array<std::string_view, 3> kYesNo = {"Yes", "No"};

// One parameter per block, its facts side by side.
// clang-format off
const std::array<TparmRow, 18> kRows = {{
    // ---- Group parameters
    // 0 passes while the program fills the panel (see TparmEditor::groupIDChange).
    {.parmNo = pnGroupID, .label = "Group ID", .kind = K::Number, .field = &P::groupID,
     .min = 1, .max = 63, .projectKey = "Group ID", .readDefault = "0", .untitledText = "1"},
    {.parmNo = pnSecurityID, .label = "Security ID", .kind = K::Number, .field = &P::securityID,
     .min = 0, .max = 65534, .projectKey = "Security ID", .readDefault = "0", .untitledText = "0"},
    {.parmNo = pnRfBand, .label = "RF Band", .kind = K::List, .list = &P::rfband,
     .unknownClears = true, .projectKey = "RF Band", .readDefault = "1", .untitledText = "1"},
    // Whole seconds in the field, tenths of a second on the radio.
    {.parmNo = pnFlushTime, .label = "Flush Time", .kind = K::Number, .field = &P::flushTime,
     .min = 0, .max = 6553, .projectKey = "Flush Time", .readDefault = "1200",
     .untitledText = "1200"},
    {.parmNo = pnReTXBroadcasts, .label = "ReTX Broadcasts", .kind = K::Selector,
     .selector = &P::reTXBroadcasts, .entries = kYesNo, .wire = "YN", .picks = {{{'N', 1}}},
     .otherPosition = 0, .projectKey = "ReTX Broadcasts", .projectTexts = kYesNo,
     .projectOther = "No", .projectOtherPosition = 1, .readDefault = "Yes", .untitledText = "Yes"},
    {.parmNo = pnRepeaters, .label = "Repeaters", .kind = K::Selector, .selector = &P::repeaters,
     .entries = kYesNo, .wire = "YN", .picks = {{{'N', 1}}}, .otherPosition = 0,
     .projectKey = "Repeaters", .projectTexts = kYesNo, .projectOther = "No",
     .projectOtherPosition = 1, .readDefault = "No", .untitledText = "No"},

    // ---- Radio parameters, in the order Defaults sets them
    {.parmNo = pnRadioID, .label = "Radio ID", .kind = K::Number, .field = &P::radioID, .min = 0,
     .max = 254, .factoryText = "1", .projectKey = "Radio ID"},
    {.parmNo = pnRadioMode, .label = "Radio Mode", .kind = K::Selector, .selector = &P::radioMode,
     .entries = {"Master", "Slave", "Repeater"}, .wire = "MSR", .picks = {{{'M', 0}, {'S', 1}}},
     .otherPosition = 2, .factoryPosition = 1, .projectKey = "Radio Mode",
     .projectTexts = {"Master", "Slave", "Repeater"}, .projectOther = "Slave",
     .projectOtherPosition = 0, .readDefault = "Slave"},
    {.parmNo = pnRoaming, .label = "Roaming", .kind = K::Selector, .selector = &P::roaming,
     .entries = {"Allowed", "Master ID"}, .wire = "YN", .picks = {{{'Y', 0}}}, .otherPosition = 1,
     .factoryPosition = 0, .projectKey = "Roaming", .projectTexts = kYesNo, .projectOther = "No",
     .projectOtherPosition = 1, .readDefault = "Yes"},
    // Bound to no master while roaming is allowed (see TformValues).
    {.parmNo = pnMasterID, .label = "Master ID", .kind = K::Number, .field = &P::masterID,
     .min = 0, .max = 255, .factoryText = "0", .projectKey = "Master ID", .readDefault = "0"},
    {.parmNo = pnBaudRate, .label = "Baud rate", .kind = K::List, .list = &P::baudRate,
     .dropBlanks = true, .factoryText = "9600", .projectKey = "Baud rate", .readDefault = "9600"},
    {.parmNo = pnDataBits, .label = "Data Bits", .kind = K::Selector, .selector = &P::dataBits,
     .entries = {"7", "8"}, .wire = "78", .reply = R::WireDigit, .factoryPosition = 1,
     .projectKey = "Data Bits", .projectTexts = {"7", "8"}, .projectOther = "7",
     .projectOtherPosition = 0, .integerKey = true, .readDefault = "8"},
    {.parmNo = pnStopBits, .label = "Stop Bits", .kind = K::Selector, .selector = &P::stopBits,
     .entries = {"1", "2"}, .wire = "12", .reply = R::WireDigit, .factoryPosition = 0,
     .projectKey = "Stop Bits", .projectTexts = {"1", "2"}, .projectOther = "1",
     .projectOtherPosition = 1, .integerKey = true, .readDefault = "1"},
    {.parmNo = pnParity, .label = "Parity", .kind = K::Selector, .selector = &P::parity,
     .entries = {"None", "Even", "Odd"}, .wire = "NEO", .picks = {{{'E', 1}, {'O', 2}}},
     .otherPosition = 0, .factoryPosition = 0, .projectKey = "Parity",
     .projectTexts = {"None", "Even", "Odd"}, .projectOther = "Odd", .projectOtherPosition = 2,
     .readDefault = "None"},
    // A type 2 radio takes digits for handshaking and buffer mode, but reports letters.
    {.parmNo = pnHandShaking, .label = "Handshaking", .kind = K::Selector,
     .selector = &P::handShaking, .entries = {"None", "Hardware"}, .wire = "NH", .wireV1 = "01",
     .picks = {{{'N', 0}}}, .otherPosition = 1, .factoryPosition = 0, .projectKey = "Handshaking",
     .projectTexts = {"No", "Yes"}, .projectOther = "No", .projectOtherPosition = 1,
     .readDefault = "No"},
    {.parmNo = pnProtocol, .label = "Auto-Routing", .kind = K::Selector, .selector = &P::protocol,
     .entries = {"Disable", "MODBUS RTU", "Allen Bradley DF1"}, .wire = "012",
     .reply = R::DigitsOrLetter, .picks = {{{'N', 0}, {'M', 1}}}, .otherPosition = 2,
     .factoryPosition = 0, .projectKey = "Auto-Routing",
     .projectTexts = {"Disable", "MODBUS RTU", "Allen Bradley DF1"}, .projectOther = "MODBUS RTU",
     .projectOtherPosition = 1, .readDefault = "Disable"},
    {.parmNo = pnBufferMode, .label = "Buffer Mode", .kind = K::Selector,
     .selector = &P::bufferMode, .entries = {"Character", "Packet"}, .wire = "CP", .wireV1 = "01",
     .picks = {{{'C', 0}}}, .otherPosition = 1, .factoryPosition = 0, .projectKey = "Buffer Mode",
     .projectTexts = {"Character", "Packet"}, .projectOther = "Packet", .projectOtherPosition = 1,
     .readDefault = "Character"},
    // Last: Defaults sets it after choosing a radio type.
    {.parmNo = pnRetries, .label = "Retries", .kind = K::Number, .field = &P::retries, .min = 0,
     .max = 255, .factoryText = "50", .projectKey = "Retries", .readDefault = "10"},
}};
// clang-format on

std::string withoutBlanks(std::string s) {
  // Removes spaces inside the text as well as at its ends: "115 200" becomes "115200". Other white
  // space stays.
  std::erase(s, ' ');
  return s;
}

// A field's or a list's text as the radio and the project take it.
std::string textOf(const TparmRow& row, const TparmPanel& panel) {
  // Only for Number and List rows. A Selector row would fall through to the list pointer, which is
  // null for it, so callers branch on the kind first.
  if (row.kind == TparmKind::Number) return (panel.*row.field).text();
  const std::string& t = (panel.*row.list).text();
  return row.dropBlanks ? withoutBlanks(t) : t;
}

// Like textOf, not for Selector rows. The text is stored as given: dropBlanks works only when the
// value is read back out.
void setTextOf(const TparmRow& row, TparmPanel& panel, std::string text) {
  if (row.kind == TparmKind::Number)
    (panel.*row.field).setText(std::move(text));
  else
    (panel.*row.list).setText(std::move(text));
}

// Finds the position whose wire character is the reply's digit. With wire "78" a reply of 8 gives
// position 1, and 5 gives -1 because no entry stands for it. Values outside 0 to 9 are turned away
// first, since adding them to '0' would produce a character that is no digit.
std::int32_t wireDigitPosition(const TparmRow& row, std::int32_t value) {
  if (value < 0 || value > 9) return -1;
  const auto at = row.wire.find(static_cast<char>('0' + value));
  return at == std::string_view::npos ? -1 : static_cast<std::int32_t>(at);
}

// Only the first character counts and case matters. For parity, "E" gives 1, "O" gives 2, and "N"
// or anything else gives otherPosition, 0.
std::int32_t letterPosition(const TparmRow& row, const std::string& text) {
  const char first = text.empty() ? '\0' : text[0];
  // An unused pick has letter 0, the same value an empty reply yields as its first character.
  // Without the test for 0, an empty roaming reply would match the spare pick and show position 0
  // instead of otherPosition, 1.
  for (const TletterPick& p : row.picks)
    if (p.letter != 0 && p.letter == first) return p.position;
  return row.otherPosition;
}

}  // namespace

// The span views an array that lives as long as the program, so callers may keep it. The row
// pointers handed out by rowOfParm and rowOfControl point into the same array.
std::span<const TparmRow> parmRows() {
  return kRows;
}

const TparmRow* rowOfParm(std::int32_t parmNo) {
  // The radio type is not known here, so number 12 leads to the master ID row for any radio. A
  // caller that must tell a configured master from an attached one has to do so itself.
  if (parmNo == pnAttachedMaster) parmNo = pnMasterID;
  for (const TparmRow& row : kRows)
    if (row.parmNo == parmNo) return &row;
  return nullptr;
}

std::vector<std::string> listEntries(const TparmRow& row) {
  // Entries are chosen by parameter number, not by a fact in the row: a new List row needs its own
  // line here, or its list comes up empty.
  if (row.parmNo == pnBaudRate) return baudRateItems();
  if (row.parmNo == pnRfBand) return {"1", "2", "3", "4"};
  return {};
}

Control& controlOf(const TparmRow& row, TparmPanel& panel) {
  switch (row.kind) {
    case TparmKind::Number:
      return panel.*row.field;
    case TparmKind::List:
      return panel.*row.list;
    case TparmKind::Selector:
      break;
  }
  return panel.*row.selector;
}

const TparmRow* rowOfControl(const TparmPanel& panel, const Control& control) {
  // The cast only lets controlOf accept the panel. The result is compared by address and never
  // written to, so the const panel stays unchanged. The control must belong to this very panel
  // object; the same control of another panel finds no row.
  for (const TparmRow& row : kRows)
    if (&controlOf(row, const_cast<TparmPanel&>(panel)) == &control) return &row;
  return nullptr;
}

std::int32_t replyPosition(const TparmRow& row, std::int32_t value, const std::string& text) {
  switch (row.reply) {
    case TreplyRule::WireDigit:
      return wireDigitPosition(row, value);
    case TreplyRule::DigitsOrLetter:
      // Auto-routing replies come in both forms: "1" is looked up in wire "012" and "M" in the
      // picks, and both give position 1. The numeric test has to come first, because a digit
      // matches no pick and would end up as otherPosition, 2.
      if (isNumericReply(text)) return wireDigitPosition(row, value);
      return letterPosition(row, text);
    case TreplyRule::FirstLetter:
      break;
  }
  return letterPosition(row, text);
}

void showReply(const TparmRow& row, TparmPanel& panel, std::int32_t value,
               const std::string& text) {
  switch (row.kind) {
    case TparmKind::Number:
      (panel.*row.field).setText(text);
      return;
    case TparmKind::List: {
      ComboBox& list = panel.*row.list;
      const auto& items = list.items();
      // Entries are compared as numbers, not as texts, so an entry's formatting need not match the
      // reply's. An entry that holds no number equals no value and is passed over.
      const auto it = std::find_if(items.begin(), items.end(), [value](const std::string& e) {
        return fieldInteger(e) == value;
      });
      if (it != items.end())
        list.setItemIndex(static_cast<int>(it - items.begin()));
      else if (row.unknownClears)
        list.setItemIndex(-1);
      return;
    }
    case TparmKind::Selector:
      (panel.*row.selector).setItemIndex(replyPosition(row, value, text));
      return;
  }
}

std::optional<std::string> wireText(const TparmRow& row, const TparmPanel& panel, bool isV1) {
  // A field or list always gives a text, even an empty one; only a selector can give nothing. The
  // text is in the panel's units, so flush time comes out in whole seconds, not tenths.
  if (row.kind != TparmKind::Selector) return textOf(row, panel);
  const std::int32_t pos = (panel.*row.selector).itemIndex();
  // Hardware handshaking, position 1, is written as "1" to a type 2 radio and as "H" to the
  // others. Rows without wireV1 use the same codes for both.
  const std::string_view codes = isV1 && !row.wireV1.empty() ? row.wireV1 : row.wire;
  // Position -1 means no button is chosen. The upper bound is that of the chosen code string,
  // which guards the index below.
  if (pos < 0 || pos >= static_cast<std::int32_t>(codes.size())) return std::nullopt;
  return std::string(1, codes[static_cast<size_t>(pos)]);
}

std::string projectText(const TparmRow& row, const TparmPanel& panel) {
  if (row.kind != TparmKind::Selector) return textOf(row, panel);
  const std::int32_t pos = (panel.*row.selector).itemIndex();
  // With no button chosen the key still gets a text, projectOther, where wireText would give
  // nothing.
  if (pos >= 0 && pos < row.entryCount() && !row.projectTexts[static_cast<size_t>(pos)].empty())
    return std::string(row.projectTexts[static_cast<size_t>(pos)]);
  return std::string(row.projectOther);
}

void showProjectText(const TparmRow& row, TparmPanel& panel, const std::string& text) {
  if (row.kind != TparmKind::Selector) {
    setTextOf(row, panel, text);
    return;
  }
  (panel.*row.selector).setItemIndex(projectTextPosition(row, text));
}

std::int32_t projectTextPosition(const TparmRow& row, const std::string& text) {
  std::string key = text;
  if (row.integerKey) {
    // The number is written back in plain decimal so that it can equal a project text. For data
    // bits, a text that is no number becomes the default "8" and gives position 1, while 5 stays
    // "5", matches nothing and gives projectOtherPosition, 0.
    const auto n = fieldInteger(text);
    key = n ? std::to_string(*n) : std::string(row.readDefault);
  }
  std::int32_t pos = row.projectOtherPosition;
  // Stopping at entryCount keeps the empty third slot of a two-way row out of the comparison;
  // otherwise an empty text would match it and give position 2, which has no button.
  for (std::int32_t i = 0; i < row.entryCount(); ++i)
    if (row.projectTexts[static_cast<size_t>(i)] == key) pos = i;
  return pos;
}

// Group rows carry no factory value: their factoryText is empty and their factoryPosition is -1.
// Applied to one of them, this would blank the field or clear the selector, so callers have to
// leave those rows out.
void applyFactoryValue(const TparmRow& row, TparmPanel& panel) {
  if (row.kind == TparmKind::Selector)
    (panel.*row.selector).setItemIndex(row.factoryPosition);
  else
    setTextOf(row, panel, std::string(row.factoryText));
}

}  // namespace z70
