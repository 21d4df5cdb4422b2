#include "radio/FormValues.h"

#include <algorithm>
#include <ctime>
#include <optional>

#include "radio/FieldNumber.h"
#include "radio/PanelTexts.h"
#include "radio/ReplyValue.h"

namespace z70 {

namespace {

char firstLetter(const std::string& text) {
  return text.empty() ? '\0' : text[0];
}

// Rows whose values the project keeps for the radio (the store-and-show rows, radio mode and
// master ID); outside cfgLocal the panel shows them only for the radio it shows.
bool storedForRadio(int32_t parmNo) {
  switch (parmNo) {
    case pnRadioMode:
    case pnRoaming:
    case pnMasterID:
    case pnAttachedMaster:
    case pnRetries:
    case pnBaudRate:
    case pnDataBits:
    case pnStopBits:
    case pnParity:
    case pnHandShaking:
    case pnProtocol:
    case pnBufferMode:
    case pnEmulationMode:
    case pnPlcAddress:
    case pnMainSerialPort:
    case pnSleepMode:
    case pnStartTime:
    case pnOnTimer:
    case pnOffTimer:
      return true;
    default:
      return false;
  }
}

bool monitoringColumn(int32_t parmNo) {
  return parmNo == pnRssi || parmNo == pnSupplyVoltage || parmNo == pnTemperature;
}

// A selector's letter; a position without one (nothing selected) has no text.
std::optional<std::string> letterFor(int32_t position, std::string_view letters) {
  if (position < 0 || position >= static_cast<int32_t>(letters.size())) return std::nullopt;
  return std::string(1, letters[static_cast<size_t>(position)]);
}

}  // namespace

TformValues::TformValues(TparmEditor& editor, const Clock& clock)
    : editor_(editor), parms_(editor.parms()), c_(editor.parms().c), clock_(clock) {}

// ---- Incoming values

void TformValues::setFormValue(int32_t parmNo, int32_t value, const std::string& text) {
  if (!text.empty()) {
    if (parmNo == pnRadioID) {
      radioIDValue(text);
    } else {
      bool show = true;
      const TconfigMode mode = editor_.configMode();
      const bool stored =
          storedForRadio(parmNo) || (monitoringColumn(parmNo) && mode == cfgDiscovery);
      if (mode != cfgLocal && stored) {
        TpanelProject* project = editor_.project();
        show = project && project->storeValue(parmNo, value, text);
      }
      panelValue(parmNo, value, text, show);
    }
  }
  const TparmSeams& s = editor_.seams;
  if (isBlockedFrequencyParm(parmNo) && s.blockedDialogVisible && s.blockedDialogVisible() &&
      s.refreshBlockedDialog)
    s.refreshBlockedDialog();
  if (s.processMessages) s.processMessages();
}

void TformValues::radioIDValue(const std::string& text) {
  // Decided from the text: a value beyond the 32-bit range reads as 0 and must not pass.
  const auto id = isNumericReply(text) ? fieldInteger(text) : std::nullopt;
  const bool valid = id && *id <= 254;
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
    c_.radioID->setText(text);
    editor_.radioIDExit();
  } else {
    // Keep the reply out of the field: an empty field makes Set Radio ask for an ID rather
    // than write one the radio did not report.
    c_.radioID->setText("");
    editor_.dialogs().error(panelText::badRadioIDReply(text));
  }
  parms_.setRadioTypePosition(detectedType);
}

// Puts a value into the panel; show is false for a radio the panel does not show.
void TformValues::panelValue(int32_t parmNo, int32_t value, const std::string& text, bool show) {
  const char first = firstLetter(text);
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
  if (parmNo == pnEmulationMode) parms_.setRadioTypePosition(rtIoExpansion);
  if (!show) return;
  switch (parmNo) {
    case pnIdentification:
      detectedType = value;
      break;
    case pnGroupID:
      c_.groupID->setText(text);
      break;
    case pnSecurityID:
      c_.securityID->setText(text);
      break;
    case pnRadioMode:
      if (editor_.configMode() != cfgLocal) editor_.radioModeClick();
      c_.radioMode->setItemIndex(first == 'M' ? 0 : first == 'S' ? 1 : 2);
      break;
    case pnRepeaters:
      c_.repeaters->setItemIndex(first == 'N' ? 1 : 0);
      break;
    case pnReTXBroadcasts:
      c_.reTXBroadcasts->setItemIndex(first == 'N' ? 1 : 0);
      break;
    case pnRfBand:
      c_.rfband->setItemIndex(value >= 1 && value <= 4 ? value - 1 : -1);
      break;
    case pnRoaming:
      c_.roaming->setItemIndex(first == 'Y' ? 0 : 1);
      break;
    case pnMasterID:
    case pnAttachedMaster:
      if (c_.roaming->itemIndex() == 1) c_.masterID->setText(text);
      break;
    case pnRetries:
      c_.retries->setText(text);
      break;
    case pnFlushTime:
      // The reply is in tenths of a second; the field shows whole seconds.
      c_.flushTime->setText(text.substr(0, text.size() - 1));
      break;
    case pnBaudRate: {
      const auto& items = c_.baudRate->items();
      const auto it = std::find_if(items.begin(), items.end(), [value](const std::string& e) {
        return fieldInteger(e) == value;
      });
      if (it != items.end()) c_.baudRate->setItemIndex(static_cast<int>(it - items.begin()));
      break;
    }
    case pnDataBits:
      c_.dataBits->setItemIndex(value - 7);
      break;
    case pnStopBits:
      c_.stopBits->setItemIndex(value - 1);
      break;
    case pnParity:
      c_.parity->setItemIndex(first == 'E' ? 1 : first == 'O' ? 2 : 0);
      break;
    case pnHandShaking:
      c_.handShaking->setItemIndex(first == 'N' ? 0 : 1);
      break;
    case pnProtocol:
      if (isNumericReply(text))
        c_.protocol->setItemIndex(value);
      else
        c_.protocol->setItemIndex(first == 'N' ? 0 : first == 'M' ? 1 : 2);
      break;
    case pnBufferMode:
      c_.bufferMode->setItemIndex(first == 'C' ? 0 : 1);
      break;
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
    case pnGroupID:
      return c_.groupID->text();
    case pnRadioID:
      return c_.radioID->text();
    case pnSecurityID:
      return c_.securityID->text();
    case pnRadioMode:
      return letterFor(position(c_.radioMode), "MSR");
    case pnRepeaters:
      return letterFor(position(c_.repeaters), "YN");
    case pnReTXBroadcasts:
      return letterFor(position(c_.reTXBroadcasts), "YN");
    case pnRfBand:
      return c_.rfband->text();
    case pnRoaming:
      return letterFor(position(c_.roaming), "YN");
    case pnMasterID:
      return position(c_.roaming) == 1 ? c_.masterID->text() : std::string("0");
    case pnAttachedMaster:
      return c_.masterID->text();
    case pnRetries:
      return c_.retries->text();
    case pnV1Register4:
      return "N";
    case pnFlushTime:
      return timesTen(c_.flushTime->text());
    case pnBaudRate: {
      std::string t = c_.baudRate->text();
      std::erase(t, ' ');
      return t;
    }
    case pnDataBits:
      return std::to_string(position(c_.dataBits) + 7);
    case pnStopBits:
      return std::to_string(position(c_.stopBits) + 1);
    case pnParity:
      return letterFor(position(c_.parity), "NEO");
    case pnHandShaking:
      if (isV1) return std::to_string(position(c_.handShaking));
      return letterFor(position(c_.handShaking), "NH");
    case pnProtocol:
      return std::to_string(position(c_.protocol));
    case pnBufferMode:
      if (isV1) return std::to_string(position(c_.bufferMode));
      return letterFor(position(c_.bufferMode), "CP");
    case pnEmulationMode:
      if (position(c_.radioType) != rtIoExpansion) return std::string(panelText::writeError);
      return std::to_string(position(io.emulationMode));
    case pnPlcAddress:
      return io.plcAddress->text();
    case pnMainSerialPort:
      return io.mainSerialPort->text();
    case pnSleepMode:
      return std::to_string(position(io.sleepMode));
    case pnCurrentTime:
      if (io.usePCClock->checked()) return pcTime();
      return io.currentTime->text();
    case pnStartTime:
      return io.startTime->text();
    case pnOnTimer:
      return io.onTimer->text();
    case pnOffTimer:
      return io.offTimer->text();
    default:
      if (isBlockedFrequencyParm(parmNo))
        return timesTen(parms_.blockedValues[static_cast<size_t>(parmNo - pnBlockedFirst)]);
      return std::nullopt;
  }
}

// The PC's local time as "hh:mm".
std::string TformValues::pcTime() const {
  const std::time_t t = std::chrono::system_clock::to_time_t(clock_.now());
  const std::tm* local = std::localtime(&t);
  if (!local) return {};
  char buf[8];
  const size_t n = std::strftime(buf, sizeof buf, "%H:%M", local);
  return std::string(buf, n);
}

}  // namespace z70
