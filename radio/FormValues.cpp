#include "radio/FormValues.h"

#include <algorithm>
#include <ctime>
#include <optional>

#include "radio/FieldNumber.h"
#include "radio/IoExpansionValues.h"
#include "radio/PanelTexts.h"
#include "radio/ParmTable.h"
#include "radio/ReplyValue.h"

namespace z70 {

namespace {

bool monitoringColumn(int32_t parmNo) {
  return parmNo == pnRssi || parmNo == pnSupplyVoltage || parmNo == pnTemperature;
}

}  // namespace

TformValues::TformValues(TparmEditor& editor, const Clock& clock)
    : editor_(editor), parms_(editor.parms()), c_(editor.parms().c), clock_(clock) {}

// ---- Incoming values

void TformValues::setFormValue(int32_t parmNo, int32_t value, const std::string& text) {
  // While monitoring, what a radio reports is filed in the project as it comes: it is no edit
  // of the radio the panel shows, and must not make Close or a selection ask to save it.
  const bool monitored = editor_.configMode() == cfgDiscovery;
  const std::string saveCaption = c_.newRadio.caption();
  if (!text.empty()) {
    if (parmNo == pnRadioID) {
      radioIDValue(text);
    } else {
      bool show = true;
      const TconfigMode mode = editor_.configMode();
      const bool stored =
          keptPerRadio(parmNo) || (monitoringColumn(parmNo) && mode == cfgDiscovery);
      if (mode != cfgLocal && stored) {
        TpanelProject* project = editor_.project();
        show = project && project->storeValue(parmNo, value, text);
      }
      panelValue(parmNo, value, text, show);
    }
  }
  if (monitored) c_.newRadio.setCaption(saveCaption);
  const TparmSeams& s = editor_.seams;
  if (isBlockedFrequencyParm(parmNo) && s.blockedDialogVisible && s.blockedDialogVisible() &&
      s.refreshBlockedDialog)
    s.refreshBlockedDialog();
  if (s.processMessages) s.processMessages();
}

void TformValues::radioIDValue(const std::string& text) {
  // Decided from the text: a value beyond the 32-bit range reads as 0 and must not pass.
  const auto id = isNumericReply(text) ? fieldInteger(text) : std::nullopt;
  const TparmRow& row = *rowOfParm(pnRadioID);
  const bool valid = id && *id >= row.min && *id <= row.max;
  if (editor_.configMode() != cfgLocal) {
    TpanelProject* project = editor_.project();
    if (!project) return;
    if (valid)
      project->discoverRadioName(*id, text, detectedType);
    else
      project->rejectRadioID(text);
    return;
  }
  if (valid) {
    editor_.noteRadioValue(pnRadioID);
    c_.radioID.setText(text);
    editor_.radioIDExit();
  } else {
    // Keep the reply out of the field: an empty field makes Set Radio ask for an ID rather
    // than write one the radio did not report.
    c_.radioID.setText("");
    editor_.dialogs().error(panelText::badRadioIDReply(text, row.min, row.max));
  }
  parms_.setRadioTypePosition(detectedType);
}

// Puts a value into the panel; show is false for a radio the panel does not show.
void TformValues::panelValue(int32_t parmNo, int32_t value, const std::string& text, bool show) {
  TioExpansionControls& io = parms_.io;
  if (isBlockedFrequencyParm(parmNo)) {
    if (parmNo == pnBlockedFirst) parms_.blockedLoaded = true;
    std::string mhz;
    if (value >= 900) {
      // 100 kHz units: the point goes before the last digit.
      mhz.append(text, 0, text.size() - 1);
      mhz.push_back('.');
      mhz.push_back(text.back());
    }
    parms_.blockedValues[static_cast<size_t>(parmNo - pnBlockedFirst)] = mhz;
    return;
  }
  // The reply belongs to the radio parmRadioID: the panel's type changes only when the panel
  // shows that radio (the project records the reporting radio's type).
  if (!show) return;
  if (parmNo == pnEmulationMode) parms_.setRadioTypePosition(rtIoExpansion);
  if (parmNo == pnIdentification) {
    detectedType = value;
    return;
  }
  if (const TparmRow* row = rowOfParm(parmNo)) {
    editor_.noteRadioValue(parmNo);
    switch (parmNo) {
      case pnRadioMode:
        if (editor_.configMode() != cfgLocal) editor_.radioModeClick();
        showReply(*row, c_, value, text);
        return;
      case pnMasterID:
      case pnAttachedMaster:
        // A roaming radio is bound to no master: the field keeps its "0".
        if (c_.roaming.itemIndex() == 1) c_.masterID.setText(text);
        return;
      case pnFlushTime:
        flushTimeValue(text);
        return;
      default:
        showReply(*row, c_, value, text);
        return;
    }
  }
  switch (parmNo) {
    case pnEmulationMode:
      io.emulationMode->setItemIndex(value);
      break;
    case pnPlcAddress:
      io.plcAddress->setText(text);
      break;
    case pnMainSerialPort:
      io.mainSerialPort->setText(text);
      break;
    case pnSleepMode:
      io.sleepMode->setItemIndex(value);
      break;
    case pnCurrentTime:
      io.currentTime->setText(text);
      break;
    case pnStartTime:
      io.startTime->setText(text);
      break;
    case pnOnTimer:
      io.onTimer->setText(text);
      break;
    case pnOffTimer:
      io.offTimer->setText(text);
      break;
    default:
      // Status values (10, 16, 17) appear only in the monitoring list; 14 is not shown.
      break;
  }
}

// The radio keeps the flush time in tenths of a second, the field whole seconds. A reply that
// is not whole seconds cannot be shown without changing it, so it is refused and the field
// left empty: a later Set Radio asks for a value instead of writing a rounded one.
void TformValues::flushTimeValue(const std::string& text) {
  if (isNumericReply(text) && text.back() == '0') {
    const std::string seconds = text.substr(0, text.size() - 1);
    c_.flushTime.setText(seconds.empty() ? std::string("0") : seconds);
    return;
  }
  c_.flushTime.setText("");
  editor_.dialogs().error(panelText::flushTimeNotWholeSeconds(text));
}

// ---- Outgoing values

std::string TformValues::getFormValue(int32_t radioID, int32_t parmNo, bool isV1) {
  std::string result(panelText::noRadio);
  if (TpanelProject* project = editor_.project()) project->selectRadioForWrite(radioID);
  if (radioID >= 0) {
    if (auto t = fieldText(parmNo, isV1)) result = std::move(*t);
  }
  // No value sent to a radio contains a point. Nor a line end: a reply line may carry a CR
  // inside it, and sent back it would end the command early and run the rest as a command.
  std::erase_if(result, [](char c) { return c == '.' || c == '\r' || c == '\n'; });
  return result;
}

TradioSettings TformValues::settingsToWrite(int32_t radioID) {
  TpanelProject* project = editor_.project();
  if (project) project->selectRadioForWrite(radioID);
  TradioSettings settings;
  settings.radioType = c_.radioType.itemIndex();
  if (radioID < 0) return settings;
  for (const int32_t parmNo : TradioSettings::parmNumbers()) {
    if (auto text = fieldText(parmNo, false)) settings.set(parmNo, std::move(*text));
  }
  // A project radio's own values come from its section as the file holds it, not from the
  // controls that show it; the group's values and the clock are the panel's.
  if (const auto stored = project ? project->storedSettings(radioID) : std::nullopt) {
    for (const auto& [parmNo, text] : stored->texts()) settings.set(parmNo, text);
  }
  TradioSettings sent;
  sent.radioType = settings.radioType;
  for (auto [parmNo, text] : settings.texts()) {
    // No value sent to a radio contains a point, nor a line end.
    std::erase_if(text, [](char c) { return c == '.' || c == '\r' || c == '\n'; });
    sent.set(parmNo, std::move(text));
  }
  return sent;
}

TradioSettings TformValues::panelSettings() const {
  TradioSettings settings;
  settings.radioType = c_.radioType.itemIndex();
  for (const int32_t parmNo : TradioSettings::parmNumbers())
    if (auto text = fieldText(parmNo, false)) settings.set(parmNo, std::move(*text));
  return settings;
}

// The text of a parameter as the panel holds it; nothing for a parameter no write asks for.
std::optional<std::string> TformValues::fieldText(int32_t parmNo, bool isV1) const {
  const TioExpansionControls& io = parms_.io;
  const auto position = [](const RadioGroup* g) { return g->itemIndex(); };
  // Tenths and 100 kHz units: a number times 10; an empty field is 0, and a text that is no
  // number goes as it stands (the radio refuses it).
  const auto timesTen = [](const std::string& t) -> std::string {
    if (t.empty()) return "0";
    return timesTenText(t).value_or(t);
  };
  switch (parmNo) {
    case pnMasterID:
      // Bound to a master only when roaming is not allowed.
      return c_.roaming.itemIndex() == 1 ? c_.masterID.text() : std::string("0");
    case pnFlushTime:
      return timesTen(c_.flushTime.text());
    case pnV1Register4:
      return "N";
    case pnEmulationMode:
      if (c_.radioType.itemIndex() != rtIoExpansion) return std::string(panelText::writeError);
      return std::to_string(position(io.emulationMode));
    case pnPlcAddress:
      return io.plcAddress->text();
    case pnMainSerialPort:
      return io.mainSerialPort->text();
    case pnSleepMode:
      return std::to_string(position(io.sleepMode));
    case pnCurrentTime:
      if (io.usePCClock->checked()) return hoursMinutes(clock_.now());
      return io.currentTime->text();
    case pnStartTime:
      return io.startTime->text();
    case pnOnTimer:
      return io.onTimer->text();
    case pnOffTimer:
      return io.offTimer->text();
    default:
      break;
  }
  if (isBlockedFrequencyParm(parmNo))
    return timesTen(parms_.blockedValues[static_cast<size_t>(parmNo - pnBlockedFirst)]);
  if (const TparmRow* row = rowOfParm(parmNo)) return wireText(*row, c_, isV1);
  return std::nullopt;
}

}  // namespace z70
