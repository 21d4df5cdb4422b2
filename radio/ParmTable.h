#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "radio/ParmNumbers.h"
#include "radio/ParmPanel.h"

namespace z70 {

// Each parameter of the panel, declared once: its parameter number, its control, its label,
// its range or entries, its wire codes in both directions, its factory value and its project
// key with the key's value texts. The range checks, Defaults, setFormValue, getFormValue and
// the project's reader and writer take their facts from here. Constant data; any thread.

enum class TparmKind : std::uint8_t {
  Number,    // digits field (Edit) with a range
  List,      // editable list (ComboBox) whose entries are numbers
  Selector,  // option buttons (RadioGroup), one wire letter or digit per position
};

// How a selector turns a reply into a position.
enum class TreplyRule : std::uint8_t {
  FirstLetter,     // the reply's first letter picks (picks), any other letter: otherPosition
  WireDigit,       // the reply's value picks the position whose wire digit it is; else none
  DigitsOrLetter,  // an all-digits reply as WireDigit, any other as FirstLetter
};

struct TletterPick {
  char letter = 0;
  std::int32_t position = 0;
};

struct TparmRow {
  std::int32_t parmNo = -1;
  std::string_view label{};  // the field's label or the selector's caption, as messages name it
  TparmKind kind = TparmKind::Number;
  Edit TparmPanel::*field = nullptr;
  ComboBox TparmPanel::*list = nullptr;
  RadioGroup TparmPanel::*selector = nullptr;

  // Number: the range that change checks and Set Radio enforce.
  std::int32_t min = 0;
  std::int32_t max = 0;

  // Selector: the entries, and the text written for each position.
  std::array<std::string_view, 3> entries{};
  std::string_view wire{};    // one character per position
  std::string_view wireV1{};  // a type 2 radio takes these instead; empty: wire
  TreplyRule reply = TreplyRule::FirstLetter;
  std::array<TletterPick, 2> picks{};
  std::int32_t otherPosition = 0;

  // List: the panel's text goes to the radio and the project without its blanks.
  bool dropBlanks = false;
  // List: a reply no entry stands for clears the selection (else the text stays).
  bool unknownClears = false;

  // Defaults: the factory value (text of a field or list, or a selector position).
  std::string_view factoryText{};
  std::int32_t factoryPosition = -1;

  // Project key ("Project" section for group parameters, "Radio" + ID for radio parameters).
  std::string_view projectKey{};
  // Selector: the key's text for each position; a position without one writes projectOther,
  // a text that names no position reads as projectOtherPosition.
  std::array<std::string_view, 3> projectTexts{};
  std::string_view projectOther{};
  std::int32_t projectOtherPosition = 0;
  bool integerKey = false;          // written and read as an integer
  std::string_view readDefault{};   // read when the key is absent (or not a number)
  std::string_view untitledText{};  // the untitled project's group values

  std::int32_t entryCount() const { return static_cast<std::int32_t>(wire.size()); }
  bool hasProjectKey() const { return !projectKey.empty(); }
};

// The parameters in panel order; Defaults applies its factory values in this order.
std::span<const TparmRow> parmRows();
// The row of a parameter number; parameter 12 (a type 2 radio's master ID) shares the master
// ID row. Null when the panel holds no such parameter.
const TparmRow* rowOfParm(std::int32_t parmNo);
// The row of a panel control; null when the control carries no parameter.
const TparmRow* rowOfControl(const TparmPanel& panel, const Control& control);

// A list row's entries as the panel's list shows them.
std::vector<std::string> listEntries(const TparmRow& row);

// The control of a row in a panel.
Control& controlOf(const TparmRow& row, TparmPanel& panel);

// ---- Register values
// A reply into the panel (value: the reply's numeric value, text: the reply). Rows with a rule
// of their own (radio ID, master ID, flush time) are TformValues' business.
void showReply(const TparmRow& row, TparmPanel& panel, std::int32_t value, const std::string& text);
// A selector's position for a reply (-1: no entry).
std::int32_t replyPosition(const TparmRow& row, std::int32_t value, const std::string& text);
// The text written for the panel's value; nothing for a selector without an entry.
std::optional<std::string> wireText(const TparmRow& row, const TparmPanel& panel, bool isV1);

// ---- Project keys
// The key's text for the panel's value.
std::string projectText(const TparmRow& row, const TparmPanel& panel);
// A key's text (or readDefault for an absent key) into the panel.
void showProjectText(const TparmRow& row, TparmPanel& panel, const std::string& text);
// A selector's position for the text its project key holds: an integer key that holds no number
// reads as its default, a text the selector does not know as its "other" position.
std::int32_t projectTextPosition(const TparmRow& row, const std::string& text);

// ---- Defaults
void applyFactoryValue(const TparmRow& row, TparmPanel& panel);

}  // namespace z70
