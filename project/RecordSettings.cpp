/*
 * Converts a radio's settings between two forms: a TradioSettings, which holds texts by parameter
 * number, and a TradioRecord, which holds the project file's names and texts. recordValues goes
 * one way and settingsOf goes back. applyRecord checks a user's record and lays it over such
 * values, writeSettings turns the result into what is sent, and writeProblems names what still
 * bars a write. The functions walk the same tables (parmRows, the blocked frequencies, ioKeys),
 * and the only shared state is one constant set of I/O expansion values.
 */
#include "project/RecordSettings.h"

#include <algorithm>

#include "project/ProjectKeys.h"
#include "project/RadioValues.h"
#include "radio/BlockedFrequencies.h"
#include "radio/FieldNumber.h"
#include "radio/IoExpansionValues.h"
#include "radio/PanelTexts.h"
#include "radio/ParmNumbers.h"
#include "radio/ParmTable.h"
#include "radio/RadioTypes.h"

namespace z70 {

namespace {

// The index counts from 0 while the name carries the parameter number: index 0 gives "s30" and
// index 11 gives "s41".
std::string blockedName(std::int32_t index) {
  return "s" + std::to_string(pnBlockedFirst + index);
}

bool sameText(std::string_view a, std::string_view b) {
  return TradioRecord::foldName(a) == TradioRecord::foldName(b);
}

// Refuses an empty text, a sign, a blank and a point, so "-1" and "1.5" fail. The length is not
// limited, so a text that passes may still be too long for an integer.
bool allDigitText(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string withoutBlanks(std::string s) {
  std::erase(s, ' ');
  return s;
}

// {"a", "b"} gives "a, b"; an empty list gives an empty text.
std::string listOf(const std::vector<std::string>& texts) {
  std::string s;
  for (const auto& t : texts) s += (s.empty() ? "" : ", ") + t;
  return s;
}

// The I/O expansion values' entries and factory values: the program's own models of them.
const TioExpansionValues& ioFacts() {
  // Built on the first call and then kept. The language runs this initialiser once even when two
  // threads arrive together.
  static const TioExpansionValues io;
  return io;
}

// An I/O expansion key's entries (a selector's or the list's); empty for a text key.
std::vector<std::string> ioEntries(const TioKey& key) {
  const TioExpansionValues& io = ioFacts();
  switch (key.parmNo) {
    case pnEmulationMode:
      return io.emulationMode.items();
    case pnSleepMode:
      return io.sleepMode.items();
    case pnMainSerialPort:
      return io.mainSerialPort.items();
    default:
      return {};
  }
}

// The two keys a TradioSettings holds as a position number. The main serial port also has entries
// to choose from, but it is held as text, so it must stay out of this test.
bool isIoSelector(const TioKey& key) {
  return key.parmNo == pnEmulationMode || key.parmNo == pnSleepMode;
}

// Takes exactly hh:mm: "07:30" passes, "7:30" and "24:00" do not. The size test comes first
// because the index and substr calls below need five characters, and the digit test keeps
// std::stoi from throwing.
bool isTime(const std::string& s) {
  if (s.size() != 5 || s[2] != ':') return false;
  if (!allDigitText(s.substr(0, 2)) || !allDigitText(s.substr(3))) return false;
  return std::stoi(s.substr(0, 2)) < 24 && std::stoi(s.substr(3)) < 60;
}

// Position of a text among entries (by entry text, in any letter case).
int entryPosition(const std::vector<std::string>& items, const std::string& text) {
  for (size_t i = 0; i < items.size(); ++i)
    if (sameText(items[i], text)) return static_cast<int>(i);
  // settingsOf stores this -1 as the text "-1" for an I/O selector, and writeProblems looks for
  // exactly that text.
  return -1;
}

// Returns the reason for a refusal, or nullopt once the value is stored. Having entries decides
// the check: a key with entries takes one of them, any other key takes a time or a whole number.
std::optional<std::string> applyIo(const TioKey& key, TradioRecord& values,
                                   const std::string& value) {
  const std::string name(key.key);
  const std::vector<std::string> items = ioEntries(key);
  if (!items.empty()) {
    const int pos = entryPosition(items, value);
    if (pos < 0) return name + ": \"" + value + "\" is not one of " + listOf(items);
    // Stores the entry's own spelling, not the letter case the user typed.
    values.set(name, items[static_cast<size_t>(pos)]);
    return std::nullopt;
  }
  const bool time = key.parmNo == pnStartTime;
  if (time ? !isTime(value) : !allDigitText(value))
    return name + ": \"" + value + "\" is not " + (time ? "a time hh:mm" : "a whole number");
  values.set(name, value);
  return std::nullopt;
}

// A selector row's position for a text: its project text or its entry, in any letter case.
int selectorPosition(const TparmRow& row, const std::string& value) {
  for (std::int32_t i = 0; i < row.entryCount(); ++i) {
    const auto at = static_cast<size_t>(i);
    // An empty project text is skipped, or an empty value would match the first entry that has
    // none.
    if (sameText(row.entries[at], value) ||
        (!row.projectTexts[at].empty() && sameText(row.projectTexts[at], value)))
      return i;
  }
  return -1;
}

// Item i belongs to position i. applyRow indexes this list with the result of selectorPosition, so
// no entry may be left out.
std::vector<std::string> selectorTexts(const TparmRow& row) {
  std::vector<std::string> texts;
  for (std::int32_t i = 0; i < row.entryCount(); ++i) {
    const auto at = static_cast<size_t>(i);
    texts.emplace_back(row.projectTexts[at].empty() ? row.entries[at] : row.projectTexts[at]);
  }
  return texts;
}

// The position a row's value in values stands for.
int heldPosition(const TparmRow& row, const TradioRecord& values) {
  // A value that is not held is looked up as empty text, which gives -1 unless an entry is itself
  // empty.
  return selectorPosition(row, values.find(row.projectKey).value_or(""));
}

// Each case checks the value before it sets anything, so a refused value changes nothing. The
// result is the reason, or nullopt when the value was stored.
std::optional<std::string> applyRow(const TparmRow& row, TradioRecord& values,
                                    const std::string& value) {
  const std::string name(row.projectKey);
  switch (row.kind) {
    case TparmKind::Number:
      if (auto problem = rangeProblem(row, value)) return problem;
      values.set(name, value);
      return std::nullopt;
    case TparmKind::List: {
      const std::vector<std::string> items = listEntries(row);
      // The digit test comes before the search, so a value with a sign, a point or a blank is
      // refused whatever the entries hold.
      const int pos = allDigitText(value) ? entryPosition(items, value) : -1;
      if (pos < 0) return name + ": \"" + value + "\" is not one of " + listOf(items);
      const std::string& entry = items[static_cast<size_t>(pos)];
      values.set(name, row.dropBlanks ? withoutBlanks(entry) : entry);
      return std::nullopt;
    }
    case TparmKind::Selector: {
      const int pos = selectorPosition(row, value);
      if (pos < 0) return name + ": \"" + value + "\" is not one of " + listOf(selectorTexts(row));
      // Must be read before the set below overwrites it. Giving the position the radio already has
      // then counts as no change and leaves the master ID alone, while the roaming test further
      // down sees the new value.
      const int before = heldPosition(row, values);
      values.set(name, selectorTexts(row)[static_cast<size_t>(pos)]);
      // As the panel does: a change of the mode or the roaming leaves a roaming radio bound to
      // no master.
      if (pos != before && (row.parmNo == pnRadioMode || row.parmNo == pnRoaming) &&
          heldPosition(projectRow(pnRoaming), values) == 0)
        values.set(std::string(projectRow(pnMasterID).projectKey), "0");
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// A blocked frequency as the program's dialog holds it: empty (unused) or MHz inside the band
// with at most one decimal.
std::optional<std::string> checkBlocked(const std::string& name, const std::string& value) {
  return blockedFrequencyProblem(name, value);
}

// The position in radioTypeCaptions is the radio type's number.
std::optional<std::int32_t> radioTypeOf(const std::string& value) {
  for (std::int32_t t = 0; t < radioTypeCount; ++t)
    if (sameText(radioTypeCaptions[static_cast<size_t>(t)], value)) return t;
  return std::nullopt;
}

}  // namespace

std::int32_t shownRadioType(std::int32_t radioType) {
  // Types -1, 0 and 1 stay as they are, 2 becomes 1, and anything below -1 becomes -1, which
  // writeProblems reports as a missing type.
  return std::clamp(radioType, -1, static_cast<std::int32_t>(rtV2));
}

// applyRecord accepts exactly these names. A name added here without a step there to apply it
// would be accepted and then silently ignored.
std::vector<std::string> recordNames() {
  std::vector<std::string> names;
  names.emplace_back(kRadioTypeName);
  for (const TparmRow& row : parmRows()) names.emplace_back(row.projectKey);
  for (std::int32_t i = 0; i < blockedFrequencyCount; ++i) names.push_back(blockedName(i));
  for (const TioKey& key : ioKeys()) names.emplace_back(key.key);
  return names;
}

TradioSettings factorySettings() {
  TradioSettings s;
  s.radioType = rtV2;
  for (const TparmRow& row : parmRows()) {
    // The first source that exists wins: the untitled text, then a selector's factory position,
    // then the factory text. The position is stored directly as its single character from
    // row.wire, while the texts go through setKeyText. A row with none of the three is not set by
    // this loop.
    if (!row.untitledText.empty())
      setKeyText(row, s, std::string(row.untitledText));
    else if (row.kind == TparmKind::Selector && row.factoryPosition >= 0)
      s.set(row.parmNo, std::string(1, row.wire[static_cast<size_t>(row.factoryPosition)]));
    else if (!row.factoryText.empty())
      setKeyText(row, s, std::string(row.factoryText));
  }
  // Comes after the loop so that it works on the rows' values; settingsOf keeps the same order.
  bindMasterID(s);
  // "0" is how the settings hold an unused blocked frequency.
  for (std::int32_t n = pnBlockedFirst; n <= pnBlockedLast; ++n) s.set(n, "0");
  const TioExpansionValues& io = ioFacts();
  // The two selectors go in as position numbers and the other keys as text, the forms recordValues
  // expects.
  s.set(pnEmulationMode, std::to_string(io.emulationMode.itemIndex()));
  s.set(pnPlcAddress, io.plcAddress.text());
  s.set(pnMainSerialPort, io.mainSerialPort.text());
  s.set(pnSleepMode, std::to_string(io.sleepMode.itemIndex()));
  s.set(pnStartTime, io.startTime.text());
  s.set(pnOnTimer, io.onTimer.text());
  s.set(pnOffTimer, io.offTimer.text());
  return s;
}

// Sets each parameter's name even when the settings hold no text for it.
TradioRecord recordValues(const TradioSettings& settings) {
  TradioRecord values;
  for (const TparmRow& row : parmRows())
    values.set(std::string(row.projectKey), keyText(row, settings));
  for (std::int32_t i = 0; i < blockedFrequencyCount; ++i)
    values.set(blockedName(i), blockedKeyText(settings.text(pnBlockedFirst + i).value_or("")));
  for (const TioKey& key : ioKeys()) {
    const std::string held = settings.text(key.parmNo).value_or("");
    const std::vector<std::string> items = ioEntries(key);
    if (isIoSelector(key)) {
      // A position the radio reported that names no entry shows as no text.
      const auto pos = fieldInteger(held);
      // With two entries, "0" and "1" name one, while "2", "-1" or a text that is no number gives
      // an empty text.
      const bool named = pos && *pos >= 0 && *pos < static_cast<std::int32_t>(items.size());
      values.set(std::string(key.key), named ? items[static_cast<size_t>(*pos)] : std::string());
    } else {
      values.set(std::string(key.key), held);
    }
  }
  return values;
}

TradioRecord printedRecord(const TradioRecord& values, std::int32_t radioType) {
  TradioRecord record;
  if (isRadioType(radioType))
    record.set(std::string(kRadioTypeName),
               std::string(radioTypeCaptions[static_cast<size_t>(radioType)]));
  // A name that values lacks is still printed, with an empty text, so the names in the record
  // depend on the radio type alone.
  const auto copy = [&](std::string_view name) {
    record.set(std::string(name), values.find(name).value_or(""));
  };
  for (const TparmRow& row : parmRows()) copy(row.projectKey);
  for (std::int32_t i = 0; i < blockedFrequencyCount; ++i) copy(blockedName(i));
  if (radioType == rtIoExpansion)
    for (const TioKey& key : ioKeys()) copy(key.key);
  return record;
}

// Collects the reasons and carries on after a refusal, so values may already hold the accepted
// part when problems come back. A caller that wants all or nothing must drop values then, as
// parseSharedSettings does.
std::vector<std::string> applyRecord(const TradioRecord& record, TradioRecord& values,
                                     std::int32_t& radioType) {
  std::vector<std::string> problems;
  const std::vector<std::string> known = recordNames();
  for (const auto& e : record.entries()) {
    const bool isKnown = std::any_of(known.begin(), known.end(), [&](const std::string& n) {
      return TradioRecord::sameName(n, e.name);
    });
    if (!isKnown) problems.push_back("\"" + e.name + "\" is not a parameter");
  }

  // Comes before the parameters because the I/O expansion keys below are judged by the new type.
  // An unknown model name leaves radioType as it came in.
  if (auto type = record.find(kRadioTypeName)) {
    if (auto t = radioTypeOf(*type)) {
      radioType = *t;
    } else {
      std::vector<std::string> captions(radioTypeCaptions.begin(), radioTypeCaptions.end());
      problems.push_back(std::string(kRadioTypeName) + ": \"" + *type + "\" is not one of " +
                         listOf(captions));
    }
  }
  // The row order matters: a change of mode or roaming can reset the master ID to "0", so a master
  // ID in the same record holds only if its row comes later.
  for (const TparmRow& row : parmRows()) {
    const auto value = record.find(row.projectKey);
    if (!value) continue;
    if (auto problem = applyRow(row, values, *value)) problems.push_back(*problem);
  }
  for (std::int32_t i = 0; i < blockedFrequencyCount; ++i) {
    const std::string name = blockedName(i);
    const auto value = record.find(name);
    if (!value) continue;
    if (auto problem = checkBlocked(name, *value)) {
      problems.push_back(*problem);
      continue;
    }
    values.set(name, *value);
  }
  for (const TioKey& key : ioKeys()) {
    const auto value = record.find(key.key);
    if (!value) continue;
    // Tested before the text itself, so such a key gives one reason, whatever its value.
    if (radioType != rtIoExpansion) {
      problems.push_back(std::string(key.key) + ": only a " +
                         std::string(radioTypeCaptions[rtIoExpansion]) + " radio has it");
      continue;
    }
    if (auto problem = applyIo(key, values, *value)) problems.push_back(*problem);
  }
  return problems;
}

// The way back from recordValues. A name that values lacks is converted as an empty text, and an
// I/O selector's text that matches no entry becomes "-1".
TradioSettings settingsOf(const TradioRecord& values, std::int32_t radioType) {
  TradioSettings s;
  s.radioType = radioType;
  for (const TparmRow& row : parmRows())
    setKeyText(row, s, values.find(row.projectKey).value_or(""));
  bindMasterID(s);
  for (std::int32_t i = 0; i < blockedFrequencyCount; ++i)
    s.set(pnBlockedFirst + i, blockedUnitsText(values.find(blockedName(i)).value_or("")));
  for (const TioKey& key : ioKeys()) {
    const std::string text = values.find(key.key).value_or("");
    if (isIoSelector(key))
      s.set(key.parmNo, std::to_string(entryPosition(ioEntries(key), text)));
    else
      s.set(key.parmNo, text);
  }
  return s;
}

TradioSettings writeSettings(const TradioRecord& values, std::int32_t shownType,
                             const Clock& clock) {
  TradioSettings s = settingsOf(values, shownType);
  // The settings from here on are set after settingsOf, so they win over whatever the record gave.
  s.set(pnV1Register4, "N");
  // Only a type 0 radio has an emulation mode; the radio refuses the text sent to others.
  if (shownType != rtIoExpansion) s.set(pnEmulationMode, std::string(panelText::writeError));
  s.set(pnCurrentTime, hoursMinutes(clock.now()));
  // No value sent to a radio contains a point, nor a line end that would end the command early.
  TradioSettings sent;
  // sent starts out fresh, so the type has to be carried over by hand.
  sent.radioType = s.radioType;
  for (auto [parmNo, text] : s.texts()) {
    // "12.5" goes out as "125". text is a copy made by the loop, so s stays unchanged and the text
    // can be moved into sent.
    std::erase_if(text, [](char c) { return c == '.' || c == '\r' || c == '\n'; });
    sent.set(parmNo, std::move(text));
  }
  return sent;
}

// Adds to the settings' own problems the gaps that conversion leaves behind: a negative radio type
// and, for type 0 only, an I/O selector at "-1". For other types writeSettings has replaced the
// emulation mode with a fixed text.
std::vector<std::string> writeProblems(const TradioSettings& settings) {
  std::vector<std::string> out = settings.problems();
  const auto needsValue = [&out](std::string_view label) {
    out.push_back(std::string(label) + std::string(panelText::needsValue));
  };
  if (settings.radioType < 0) needsValue(kRadioTypeName);
  if (settings.radioType == rtIoExpansion) {
    const TioExpansionValues& io = ioFacts();
    if (settings.text(pnEmulationMode) == std::optional<std::string>("-1"))
      needsValue(io.emulationMode.caption());
    if (settings.text(pnSleepMode) == std::optional<std::string>("-1"))
      needsValue(io.sleepMode.caption());
  }
  return out;
}

}  // namespace z70
