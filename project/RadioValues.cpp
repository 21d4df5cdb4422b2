/*
 * Translates between a radio's section of the project file and a TradioSettings. The settings hold
 * one-character selector codes, tenths of a second and I/O selector positions, while the file
 * holds readable texts. readRadio sends each key through setKeyText or setIoKeyText and finishes
 * with bindMasterID; writeRadio returns through keyText and ioKeyText into a batch. The parameter
 * arrays below fix the key order for both directions.
 */
#include "project/RadioValues.h"

#include <array>

#include "project/ProjectKeys.h"
#include "radio/BlockedFrequencies.h"
#include "radio/FieldNumber.h"
#include "radio/ParmNumbers.h"
#include "radio/ReplyValue.h"

namespace z70 {

namespace {

// The radio ID followed by the entries of kRadioParms and kSerialParms. Tradio::setParms fills the
// settings from this list, so a parameter added to one of those arrays must be added here too, or
// writeRadio would write its key without the panel's value.
constexpr std::array<std::int32_t, 12> kRadioSectionParms = {
    pnRadioID,    pnRadioMode, pnRoaming,  pnMasterID, pnRetries, pnProtocol,
    pnBufferMode, pnBaudRate,  pnDataBits, pnStopBits, pnParity,  pnHandShaking};
// The keys between the radio name and the model, and after the model.
constexpr std::array<std::int32_t, 6> kRadioParms = {pnRadioMode, pnRoaming,  pnMasterID,
                                                     pnRetries,   pnProtocol, pnBufferMode};
constexpr std::array<std::int32_t, 5> kSerialParms = {pnBaudRate, pnDataBits, pnStopBits, pnParity,
                                                      pnHandShaking};
constexpr std::array<std::int32_t, 6> kGroupParms = {pnGroupID,   pnSecurityID,     pnRfBand,
                                                     pnFlushTime, pnReTXBroadcasts, pnRepeaters};

const std::array<TioKey, 7> kIoKeys = {{
    {kEmulationModeKey, pnEmulationMode, kEmulationTexts, kEmulationTexts[0]},
    {kMainSerialPortKey, pnMainSerialPort, {}, kMainSerialPortDefault},
    {kSleepModeKey, pnSleepMode, kSleepTexts, kSleepTexts[0]},
    {kPlcAddressKey, pnPlcAddress, {}, kPlcAddressDefault},
    {kStartTimeKey, pnStartTime, {}, kStartTimeDefault},
    {kRadioOnTimeKey, pnOnTimer, {}, kRadioOnTimeDefault},
    {kRadioOffTimeKey, pnOffTimer, {}, kRadioOffTimeDefault},
}};

std::string withoutBlanks(std::string s) {
  std::erase(s, ' ');
  return s;
}

// The position a selector's code names; -1 for none.
std::int32_t codePosition(const TparmRow& row, const std::optional<std::string>& code) {
  // The code's index in row.wire is the position: with a wire of "ABC", "C" gives 2. A missing
  // code or one of another length names none.
  if (!code || code->size() != 1) return -1;
  const auto at = row.wire.find((*code)[0]);
  return at == std::string_view::npos ? -1 : static_cast<std::int32_t>(at);
}

}  // namespace

std::span<const std::int32_t> radioSectionParms() {
  return kRadioSectionParms;
}

std::span<const std::int32_t> groupParms() {
  return kGroupParms;
}

std::string keyText(const TparmRow& row, const TradioSettings& settings) {
  // Parameter 12 comes first because it keeps the ID as typed, while parameter 8 is "0" for a
  // radio that may roam. Parameter 8 serves settings that hold no 12.
  if (row.parmNo == pnMasterID)
    return settings.text(pnAttachedMaster).value_or(settings.text(pnMasterID).value_or(""));
  const std::string held = settings.text(row.parmNo).value_or("");
  if (row.parmNo == pnFlushTime) {
    // Tenths of a second on the radio, whole seconds in the file.
    if (held.empty() || !isNumericReply(held)) return held;
    // Splits off the tenths digit: "50" gives "5", "57" gives "5.7", and "7", with nothing before
    // it, gives "0.7".
    const std::string seconds = held.substr(0, held.size() - 1);
    if (held.back() == '0') return seconds.empty() ? std::string("0") : seconds;
    return (seconds.empty() ? std::string("0") : seconds) + "." + held.back();
  }
  if (row.kind != TparmKind::Selector) return held;
  const std::int32_t pos = codePosition(row, settings.text(row.parmNo));
  // A position without a project text of its own is written as projectOther, like a code that
  // names no position.
  if (pos >= 0 && pos < row.entryCount() && !row.projectTexts[static_cast<size_t>(pos)].empty())
    return std::string(row.projectTexts[static_cast<size_t>(pos)]);
  return std::string(row.projectOther);
}

void setKeyText(const TparmRow& row, TradioSettings& settings, const std::string& text) {
  switch (row.kind) {
    case TparmKind::Number:
      // Parameter 8 is not set here, since its value also depends on roaming. A flush time that
      // timesTenText cannot convert is kept as typed.
      if (row.parmNo == pnMasterID)
        settings.set(pnAttachedMaster, text);
      else if (row.parmNo == pnFlushTime)
        // An empty field stays empty: no value, which the checks of a write refuse.
        settings.set(pnFlushTime, text.empty() ? text : timesTenText(text).value_or(text));
      else
        settings.set(row.parmNo, text);
      return;
    case TparmKind::List:
      settings.set(row.parmNo, row.dropBlanks ? withoutBlanks(text) : text);
      return;
    case TparmKind::Selector:
      break;
  }
  // The position indexes row.wire directly, so a selector row needs a wire character for each
  // position projectTextPosition can return for it.
  const std::int32_t pos = projectTextPosition(row, text);
  settings.set(row.parmNo, std::string(1, row.wire[static_cast<size_t>(pos)]));
}

void bindMasterID(TradioSettings& settings) {
  // Only the code "N" binds the radio to its master; an unset roaming code counts as free to roam
  // and gives "0".
  const bool bound = settings.text(pnRoaming) == std::optional<std::string>("N");
  settings.set(pnMasterID, bound ? settings.text(pnAttachedMaster).value_or("") : "0");
}

std::string blockedKeyText(const std::string& units) {
  // 100 kHz units: the point goes before the last digit; below 900 the slot is unused.
  const auto n = isNumericReply(units) ? fieldInteger(units) : std::nullopt;
  if (!n || *n < 900) return {};
  // From 900 up there are at least three digits, so the point always has digits before it: "9027"
  // becomes "902.7".
  return units.substr(0, units.size() - 1) + "." + units.back();
}

std::string blockedUnitsText(const std::string& mhz) {
  if (const auto tenths = blockedFrequencyTenths(mhz)) return std::to_string(*tenths);
  return mhz;
}

std::span<const TioKey> ioKeys() {
  return kIoKeys;
}

std::string ioKeyText(const TioKey& key, const TradioSettings& settings) {
  const std::string held = settings.text(key.parmNo).value_or("");
  if (key.texts.empty()) return held;
  // For "Sleep Mode", "0" gives "Off", while "7", a negative number or a text that is no number
  // gives the last text, "Programmable".
  const auto pos = fieldInteger(held);
  if (!pos || *pos < 0 || *pos >= static_cast<std::int32_t>(key.texts.size()))
    return std::string(key.texts.back());
  return std::string(key.texts[static_cast<size_t>(*pos)]);
}

void setIoKeyText(const TioKey& key, TradioSettings& settings, const std::string& text) {
  if (key.texts.empty()) {
    settings.set(key.parmNo, text);
    return;
  }
  // Any text but the first ones stands for the last position.
  std::size_t pos = key.texts.size() - 1;
  // The last text needs no test, as pos already stands on it. For "Sleep Mode", "Wakeup on PLC
  // poll" is stored as "1" and an unknown text as "2".
  for (std::size_t i = 0; i + 1 < key.texts.size(); ++i)
    if (key.texts[i] == text) {
      pos = i;
      break;
    }
  settings.set(key.parmNo, std::to_string(pos));
}

TstoredRadio readRadio(const IniSectionValues& section, std::int32_t radioID,
                       const TprojectNames& names) {
  TstoredRadio stored;
  TradioSettings& s = stored.settings;
  const TparmRow& idRow = projectRow(pnRadioID);
  // The section's own ID is kept even when it differs from radioID, which serves only as the
  // default.
  setKeyText(idRow, s, section.readString(idRow.projectKey, std::to_string(radioID)));
  stored.name = section.readString(kRadioNameKey, kNoRadioName);
  for (std::int32_t parmNo : kRadioParms) {
    const TparmRow& row = projectRow(parmNo);
    setKeyText(row, s, section.readString(row.projectKey, row.readDefault));
  }
  // An absent model key reads as the name at index 1, so such a radio becomes rtV2.
  const std::string model = section.readString(names.modelKey, names.radioTypeNames[1]);
  if (model == names.radioTypeNames[1] || model == names.radioTypeNames[2]) {
    s.radioType = model == names.radioTypeNames[1] ? rtV2 : rtV1;
  } else {
    // Any other model is taken for a type 0 radio.
    s.radioType = rtIoExpansion;
    for (const TioKey& key : kIoKeys)
      setIoKeyText(key, s, section.readString(key.key, key.readDefault));
  }
  for (std::int32_t parmNo : kSerialParms) {
    const TparmRow& row = projectRow(parmNo);
    setKeyText(row, s, section.readString(row.projectKey, row.readDefault));
  }
  // Must follow the kRadioParms loop, which stores the roaming code and the typed master ID that
  // parameter 8 is worked out from.
  bindMasterID(s);
  return stored;
}

void writeRadio(const std::string& section, const TradioSettings& settings, const std::string& name,
                const TprojectNames& names, IniBatch& batch) {
  const TparmRow& idRow = projectRow(pnRadioID);
  batch.writeString(section, idRow.projectKey, keyText(idRow, settings));
  batch.writeString(section, kRadioNameKey, name);
  for (std::int32_t parmNo : kRadioParms) {
    const TparmRow& row = projectRow(parmNo);
    batch.writeString(section, row.projectKey, keyText(row, settings));
  }
  const std::int32_t type = settings.radioType;
  if (type >= 0 && type < static_cast<std::int32_t>(names.radioTypeNames.size())) {
    batch.writeString(section, names.modelKey, names.radioTypeNames[static_cast<size_t>(type)]);
    if (type == rtIoExpansion) {
      // Unset values are skipped because ioKeyText would turn a missing selector into its last
      // text, so that "Sleep Mode" would be written as "Programmable".
      for (const TioKey& key : kIoKeys)
        if (settings.text(key.parmNo))
          batch.writeString(section, key.key, ioKeyText(key, settings));
    } else {
      // Of the I/O keys only this one is removed. The others may remain in the section; readRadio
      // does not read them for these types.
      batch.deleteKey(section, kEmulationModeKey);
    }
  }
  // Written for every type, including one for which the model was skipped above.
  for (std::int32_t parmNo : kSerialParms) {
    const TparmRow& row = projectRow(parmNo);
    batch.writeString(section, row.projectKey, keyText(row, settings));
  }
}

}  // namespace z70
