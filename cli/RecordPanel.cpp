/*
 * Carries a radio's parameters between the controls of the headless panel and a record of named
 * texts. Both directions walk the same sequence: radio type, the rows of the parameter table, the
 * blocked frequencies, then the I/O expansion keys. Reading turns each control into its project
 * text; applying checks each text first and only then sets the control, gathering the refusals
 * instead of stopping at the first. The radio type has to be settled early, because it decides
 * whether the I/O expansion keys are accepted.
 */
#include "cli/RecordPanel.h"

#include <algorithm>
#include <cctype>

#include "project/ProjectKeys.h"
#include "radio/FieldNumber.h"
#include "radio/ParmTable.h"
#include "radio/RadioTypes.h"

namespace z70 {

namespace {

std::string blockedName(std::int32_t index) {
  // The key is the register number behind an "s": index 0 gives "s30" and index 11 gives "s41".
  return "s" + std::to_string(pnBlockedFirst + index);
}

bool sameText(std::string_view a, std::string_view b) {
  return TradioRecord::foldName(a) == TradioRecord::foldName(b);
}

bool allDigitText(const std::string& s) {
  // The empty text is ruled out by itself, since all_of holds for an empty range. Signs, blanks
  // and decimal points are refused, so callers may pass short accepted texts to stoi.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string listOf(const std::vector<std::string>& texts) {
  std::string s;
  for (const auto& t : texts) s += (s.empty() ? "" : ", ") + t;
  return s;
}

// The I/O expansion keys: a selector (position by its entries) or a text field.
struct IoKey {
  // Just one of the three pointers is set in each key; the code tests selector, then list, and
  // otherwise takes field as given.
  std::string_view name;
  RadioGroup* selector;
  ComboBox* list;
  Edit* field;
  bool time;  // "hh:mm"
};

std::vector<IoKey> ioKeys(TioExpansionValues& io) {
  // The order here is the order of the keys in a record. The pointers lead into io, so the keys
  // must not outlive it.
  return {{kEmulationModeKey, &io.emulationMode, nullptr, nullptr, false},
          {kMainSerialPortKey, nullptr, &io.mainSerialPort, nullptr, false},
          {kSleepModeKey, &io.sleepMode, nullptr, nullptr, false},
          {kPlcAddressKey, nullptr, nullptr, &io.plcAddress, false},
          {kStartTimeKey, nullptr, nullptr, &io.startTime, true},
          {kRadioOnTimeKey, nullptr, nullptr, &io.onTimer, false},
          {kRadioOffTimeKey, nullptr, nullptr, &io.offTimer, false}};
}

std::string ioText(const IoKey& k) {
  if (k.selector) {
    const int pos = k.selector->itemIndex();
    const auto& items = k.selector->items();
    // A selector with no position chosen, or one beyond its entries, reads as an empty text.
    return pos >= 0 && pos < static_cast<int>(items.size()) ? items[static_cast<size_t>(pos)] : "";
  }
  if (k.list) return k.list->text();
  return k.field->text();
}

bool isTime(const std::string& s) {
  // Both parts need two digits: "07:05" passes, "7:05" fails on its length and "24:00" on the
  // hour.
  if (s.size() != 5 || s[2] != ':') return false;
  if (!allDigitText(s.substr(0, 2)) || !allDigitText(s.substr(3))) return false;
  return std::stoi(s.substr(0, 2)) < 24 && std::stoi(s.substr(3)) < 60;
}

// Position of a text among entries (by entry text or, for a selector, by position digit).
int entryPosition(const std::vector<std::string>& items, const std::string& text) {
  // The first matching entry wins; -1 means that none matches.
  for (size_t i = 0; i < items.size(); ++i)
    if (sameText(items[i], text)) return static_cast<int>(i);
  return -1;
}

std::optional<std::string> applyIo(const IoKey& k, const std::string& value) {
  const std::string name(k.name);
  if (k.selector || k.list) {
    const auto& items = k.selector ? k.selector->items() : k.list->items();
    const int pos = entryPosition(items, value);
    // Returning before the control is touched is what leaves a refused value without effect.
    if (pos < 0) return name + ": \"" + value + "\" is not one of " + listOf(items);
    if (k.selector)
      k.selector->setItemIndex(pos);
    else
      k.list->setItemIndex(pos);
    return std::nullopt;
  }
  if (k.time ? !isTime(value) : !allDigitText(value))
    return name + ": \"" + value + "\" is not " + (k.time ? "a time hh:mm" : "a whole number");
  k.field->setText(value);
  return std::nullopt;
}

// A selector row's position for a text: its project text or its entry, in any letter case.
int selectorPosition(const TparmRow& row, const std::string& value) {
  for (std::int32_t i = 0; i < row.entryCount(); ++i) {
    const auto at = static_cast<size_t>(i);
    // The project text is compared only when there is one; otherwise an empty value would match an
    // entry that has none.
    if (sameText(row.entries[at], value) ||
        (!row.projectTexts[at].empty() && sameText(row.projectTexts[at], value)))
      return i;
  }
  return -1;
}

std::vector<std::string> selectorTexts(const TparmRow& row) {
  std::vector<std::string> texts;
  for (std::int32_t i = 0; i < row.entryCount(); ++i) {
    const auto at = static_cast<size_t>(i);
    // Lists the text a project file would hold, falling back to the entry where the row has no
    // project text of its own.
    texts.emplace_back(row.projectTexts[at].empty() ? row.entries[at] : row.projectTexts[at]);
  }
  return texts;
}

std::optional<std::string> applyRow(const TparmRow& row, TcliPanel& panel,
                                    const std::string& value) {
  const std::string name(row.projectKey);
  switch (row.kind) {
    case TparmKind::Number:
      // The row points to its control by pointer to member, so one table serves whichever panel is
      // passed in. A range problem returns before the field is set.
      if (auto problem = rangeProblem(row, value)) return problem;
      (panel.*row.field).setText(value);
      return std::nullopt;
    case TparmKind::List: {
      ComboBox& list = panel.*row.list;
      // Two conditions: the value must be all digits and also match an entry, so an entry with
      // other characters cannot be chosen here.
      if (!allDigitText(value) || entryPosition(list.items(), value) < 0)
        return name + ": \"" + value + "\" is not one of " + listOf(list.items());
      list.setItemIndex(entryPosition(list.items(), value));
      return std::nullopt;
    }
    case TparmKind::Selector: {
      const int pos = selectorPosition(row, value);
      if (pos < 0) return name + ": \"" + value + "\" is not one of " + listOf(selectorTexts(row));
      (panel.*row.selector).setItemIndex(pos);
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// A blocked frequency as the radio takes it: empty (unused) or MHz with at most one decimal
// inside the band.
std::optional<std::string> checkBlocked(const std::string& name, const std::string& value) {
  if (value.empty()) return std::nullopt;
  // Without a point the whole text is the MHz part and the tenth counts as 0, so "915" reads as
  // 915.0. "915." is refused, because its tenth is empty.
  const auto dot = value.find('.');
  const std::string whole = value.substr(0, dot);
  const std::string tenth = dot == std::string::npos ? "0" : value.substr(dot + 1);
  if (allDigitText(whole) && allDigitText(tenth) && tenth.size() == 1 && whole.size() <= 4) {
    // Counted in tenths of a MHz to stay in whole numbers: "902.5" gives 9025 and passes, "928.1"
    // gives 9281 and is refused. The limit of four digits above keeps stoi within range.
    const int units = std::stoi(whole) * 10 + (tenth[0] - '0');
    if (units >= 9020 && units <= 9280) return std::nullopt;
  }
  return name + ": \"" + value + "\" is not a frequency from 902.0 to 928.0 MHz";
}

std::optional<std::int32_t> radioTypeOf(const std::string& value) {
  for (std::int32_t t = 0; t < radioTypeCount; ++t)
    if (sameText(radioTypeCaptions[static_cast<size_t>(t)], value)) return t;
  return std::nullopt;
}

}  // namespace

std::vector<std::string> recordNames() {
  std::vector<std::string> names;
  names.emplace_back(kRadioTypeName);
  for (const TparmRow& row : parmRows()) names.emplace_back(row.projectKey);
  for (std::int32_t i = 0; i < blockedFrequencyCount; ++i) names.push_back(blockedName(i));
  // Needed only because ioKeys wants controls to point to; just the names are taken from it.
  TioExpansionValues scratch;
  for (const IoKey& k : ioKeys(scratch)) names.emplace_back(k.name);
  return names;
}

TradioRecord recordFromPanel(TcliPanel& panel, std::int32_t radioType) {
  TradioRecord record;
  // An unknown type leaves the name out of the record, as it has no caption to index.
  if (isRadioType(radioType))
    record.set(std::string(kRadioTypeName),
               std::string(radioTypeCaptions[static_cast<size_t>(radioType)]));
  for (const TparmRow& row : parmRows())
    record.set(std::string(row.projectKey), projectText(row, panel));
  for (std::int32_t i = 0; i < blockedFrequencyCount; ++i)
    record.set(blockedName(i), panel.parms().blockedValues[static_cast<size_t>(i)]);
  if (radioType == rtIoExpansion)
    for (const IoKey& k : ioKeys(panel.io())) record.set(std::string(k.name), ioText(k));
  return record;
}

std::vector<std::string> applyRecord(const TradioRecord& record, TcliPanel& panel,
                                     std::int32_t& radioType) {
  std::vector<std::string> problems;
  const std::vector<std::string> known = recordNames();
  for (const auto& e : record.entries()) {
    // Unknown names are reported first, in the record's order, and do not keep the known ones from
    // being applied.
    const bool isKnown = std::any_of(known.begin(), known.end(), [&](const std::string& n) {
      return TradioRecord::sameName(n, e.name);
    });
    if (!isKnown) problems.push_back("\"" + e.name + "\" is not a parameter");
  }

  if (auto type = record.find(kRadioTypeName)) {
    if (auto t = radioTypeOf(*type)) {
      // Updates the caller's type as well as the panel. With a refused caption both stay, and the
      // I/O expansion keys below are judged by the type passed in.
      radioType = *t;
      panel.parms().setRadioTypePosition(*t);
    } else {
      std::vector<std::string> captions(radioTypeCaptions.begin(), radioTypeCaptions.end());
      problems.push_back(std::string(kRadioTypeName) + ": \"" + *type + "\" is not one of " +
                         listOf(captions));
    }
  }
  // Walks the table and not the record, so the result does not depend on the order of the record's
  // entries. Parameters the record leaves out keep their panel value.
  for (const TparmRow& row : parmRows()) {
    const auto value = record.find(row.projectKey);
    if (!value) continue;
    if (auto problem = applyRow(row, panel, *value)) problems.push_back(*problem);
  }
  for (std::int32_t i = 0; i < blockedFrequencyCount; ++i) {
    const std::string name = blockedName(i);
    const auto value = record.find(name);
    if (!value) continue;
    if (auto problem = checkBlocked(name, *value)) {
      problems.push_back(*problem);
      continue;
    }
    // Blocked frequencies are plain texts in the panel, not controls. The first accepted one also
    // marks them as loaded; a refused one changes neither.
    panel.parms().blockedValues[static_cast<size_t>(i)] = *value;
    panel.parms().blockedLoaded = true;
  }
  for (const IoKey& k : ioKeys(panel.io())) {
    const auto value = record.find(k.name);
    if (!value) continue;
    // Tested per key, so each I/O expansion key given for another type gets its own reason.
    if (radioType != rtIoExpansion) {
      problems.push_back(std::string(k.name) + ": only a " +
                         std::string(radioTypeCaptions[rtIoExpansion]) + " radio has it");
      continue;
    }
    if (auto problem = applyIo(k, *value)) problems.push_back(*problem);
  }
  return problems;
}

}  // namespace z70
