/*
 * Carries one radio's values between its section of the project file and the main window's panel.
 * Creating a radio runs getParms, which has readRadio turn the section into a TradioSettings,
 * keeps the name, type, mode image and master flag in the object, and passes the settings to
 * showParms when there is a window. The settings are then dropped, so later edits live in the
 * panel until setParms collects them and gives them to writeRadio for the caller's batch.
 */
#include "project/Radio.h"

#include "platform/Trace.h"
#include "project/Project.h"
#include "project/ProjectKeys.h"
#include "project/RadioValues.h"
#include "radio/FieldNumber.h"
#include "radio/ParmNumbers.h"

namespace z70 {

// The project must already be able to answer names(), file() and window() here, since getParms
// uses all three before the constructor returns.
Tradio::Tradio(Tproject& project, std::int32_t id) : radioID(id), savedID(id), project_(project) {
  getParms();
}

void Tradio::getParms() {
  const TprojectNames& names = project_.names();
  // The whole section in one read: every key of it comes from the same state of the file.
  const IniSectionValues file = project_.file().readSectionValues(radioSection(radioID));
  const TstoredRadio stored = readRadio(file, radioID, names);
  radioName = stored.name;
  radioType = stored.settings.radioType;

  const TparmRow& modeRow = projectRow(pnRadioMode);
  // The mode is held as a one-character code whose index in the row's wire string is the selector
  // position, so position 2 gives image 5. A code that is not found leaves modeImage_ as it was.
  const std::string mode = stored.settings.text(pnRadioMode).value_or("");
  const auto pos = mode.size() == 1 ? modeRow.wire.find(mode[0]) : std::string_view::npos;
  if (pos != std::string_view::npos) {
    modeImage_ = static_cast<std::int32_t>(pos) + 3;
    // Cleared only by a radio reporting its mode.
    if (pos == 0) isMaster = true;
  }
  // Read again for the trace alone: stored keeps just the type, so the text of an unrecognised
  // model would be lost.
  const std::string model = file.readString(names.modelKey, names.radioTypeNames[1]);
  Trace::write("Tradio", "getParms",
               "radioType: " + model + (radioType == rtIoExpansion ? " (assuming QVE-Z70)" : ""));

  if (TprojectWindow* window = project_.window()) showParms(*window, stored.settings);
}

void Tradio::showParms(TprojectWindow& window, const TradioSettings& settings) const {
  TradioParms& parms = window.radioParms();
  TparmPanel& panel = parms.c;
  // In the file's order: the mode's and the roaming's change handlers reset the master ID, so
  // it comes after them.
  for (std::int32_t parmNo :
       {pnRadioID, pnRadioMode, pnRoaming, pnMasterID, pnRetries, pnProtocol, pnBufferMode}) {
    const TparmRow& row = projectRow(parmNo);
    showProjectText(row, panel, keyText(row, settings));
  }
  const TioExpansionControls& io = parms.io;
  if (radioType == rtIoExpansion && io.complete()) {
    // The settings hold these selectors as decimal positions, "2" for the third text; a text that
    // is no number gives -1.
    const auto position = [&settings](std::int32_t parmNo) {
      return fieldInteger(settings.text(parmNo).value_or("")).value_or(-1);
    };
    io.emulationMode->setItemIndex(position(pnEmulationMode));
    io.mainSerialPort->setText(settings.text(pnMainSerialPort).value_or(""));
    io.sleepMode->setItemIndex(position(pnSleepMode));
    io.plcAddress->setText(settings.text(pnPlcAddress).value_or(""));
    io.startTime->setText(settings.text(pnStartTime).value_or(""));
    io.onTimer->setText(settings.text(pnOnTimer).value_or(""));
    io.offTimer->setText(settings.text(pnOffTimer).value_or(""));
  }
  parms.setRadioTypePosition(radioType);
  for (std::int32_t parmNo : {pnBaudRate, pnDataBits, pnStopBits, pnParity, pnHandShaking}) {
    const TparmRow& row = projectRow(parmNo);
    showProjectText(row, panel, keyText(row, settings));
  }
  panel.radioName.setText(radioName);
}

void Tradio::setParms(IniBatch& batch) {
  TprojectWindow* window = project_.window();
  if (!window) return;
  const TradioParms& parms = window->radioParms();
  const TparmPanel& panel = parms.c;
  const auto id = fieldInteger(panel.radioID.text());

  TradioSettings settings;
  for (std::int32_t parmNo : radioSectionParms()) {
    const TparmRow& row = projectRow(parmNo);
    setKeyText(row, settings, projectText(row, panel));
  }
  // Taken from the panel, not from the radioType member, which keeps the type last read or
  // reported.
  settings.radioType = panel.radioType.itemIndex();
  const TioExpansionControls& io = parms.io;
  // Collected whatever the type is, because writeRadio writes them for a type 0 radio only. When
  // the controls are not complete the values stay unset, and writeRadio skips unset ones.
  if (io.complete()) {
    settings.set(pnEmulationMode, std::to_string(io.emulationMode->itemIndex()));
    settings.set(pnMainSerialPort, io.mainSerialPort->text());
    settings.set(pnSleepMode, std::to_string(io.sleepMode->itemIndex()));
    settings.set(pnPlcAddress, io.plcAddress->text());
    settings.set(pnStartTime, io.startTime->text());
    settings.set(pnOnTimer, io.onTimer->text());
    settings.set(pnOffTimer, io.offTimer->text());
  }
  // A number in the ID field decides the section, so a renumbered radio goes to its new one;
  // otherwise radioID is used.
  writeRadio(radioSection(id.value_or(radioID)), settings, radioName, project_.names(), batch);
  if (panel.radioMode.itemIndex() == 0) isMaster = true;
}

}  // namespace z70
