#include "project/Radio.h"

#include <array>

#include "platform/Trace.h"
#include "project/Project.h"
#include "project/ProjectKeys.h"
#include "radio/FieldNumber.h"
#include "radio/ParmNumbers.h"

namespace z70 {

namespace {

// The keys before the radio type, in file order (the radio ID and name are handled apart).
constexpr std::array<std::int32_t, 6> kRadioParms = {pnRadioMode, pnRoaming,  pnMasterID,
                                                     pnRetries,   pnProtocol, pnBufferMode};

std::int32_t positionOf(std::string_view text, std::span<const std::string_view> texts) {
  for (std::size_t i = 0; i + 1 < texts.size(); ++i)
    if (texts[i] == text) return static_cast<std::int32_t>(i);
  return static_cast<std::int32_t>(texts.size()) - 1;
}

std::string textOf(std::int32_t position, std::span<const std::string_view> texts) {
  if (position < 0 || position >= static_cast<std::int32_t>(texts.size()))
    return std::string(texts.back());
  return std::string(texts[static_cast<std::size_t>(position)]);
}

}  // namespace

Tradio::Tradio(Tproject& project, std::int32_t id)
    : radioID(id), savedID(id), project_(project), serialPort_(project) {
  getParms();
}

void Tradio::getParms() {
  TradioParms& parms = project_.window().radioParms();
  TparmPanel& panel = parms.c;
  const TprojectNames& names = project_.names();
  // The whole section in one read: every key of it comes from the same state of the file.
  const IniSectionValues file = project_.file().readSectionValues(radioSection(radioID));

  const TparmRow& idRow = projectRow(pnRadioID);
  showProjectText(idRow, panel, file.readString(idRow.projectKey, std::to_string(radioID)));
  radioName = file.readString(kRadioNameKey, kNoRadioName);

  for (std::int32_t parmNo : kRadioParms) {
    const TparmRow& row = projectRow(parmNo);
    showProjectText(row, panel, file.readString(row.projectKey, row.readDefault));
    if (parmNo == pnRadioMode) {
      const std::int32_t mode = panel.radioMode.itemIndex();
      modeImage_ = mode + 3;
      // Cleared only by a radio reporting its mode.
      if (mode == 0) isMaster = true;
    }
  }

  const std::string model = file.readString(names.modelKey, names.radioTypeNames[1]);
  if (model == names.radioTypeNames[1] || model == names.radioTypeNames[2]) {
    radioType = model == names.radioTypeNames[1] ? 1 : 2;
    Trace::write("Tradio", "getParms", "radioType: " + model);
  } else {
    radioType = 0;
    getExpansionParms(file);
    Trace::write("Tradio", "getParms", "radioType: " + model + " (assuming QVE-Z70)");
  }
  parms.setRadioTypePosition(radioType);

  serialPort_.getSerialParms(file);
  panel.radioName.setText(radioName);
}

void Tradio::setParms(IniBatch& batch) {
  TradioParms& parms = project_.window().radioParms();
  const TparmPanel& panel = parms.c;
  const TprojectNames& names = project_.names();
  const TparmRow& idRow = projectRow(pnRadioID);
  const auto id = fieldInteger(panel.radioID.text());
  const std::string section = radioSection(id.value_or(radioID));

  batch.writeString(section, idRow.projectKey, projectText(idRow, panel));
  batch.writeString(section, kRadioNameKey, radioName);
  for (std::int32_t parmNo : kRadioParms) {
    const TparmRow& row = projectRow(parmNo);
    batch.writeString(section, row.projectKey, projectText(row, panel));
  }
  if (panel.radioMode.itemIndex() == 0) isMaster = true;

  const int type = panel.radioType.itemIndex();
  if (type >= 0 && type < static_cast<int>(names.radioTypeNames.size())) {
    batch.writeString(section, names.modelKey, names.radioTypeNames[static_cast<size_t>(type)]);
    if (type == 0)
      setExpansionParms(section, batch);
    else
      batch.deleteKey(section, kEmulationModeKey);
  }
  serialPort_.setSerialParms(section, batch);
}

void Tradio::getExpansionParms(const IniSectionValues& file) {
  const TioExpansionControls& io = project_.window().radioParms().io;
  if (!io.complete()) return;
  io.emulationMode->setItemIndex(
      positionOf(file.readString(kEmulationModeKey, kEmulationTexts[0]), kEmulationTexts));
  io.mainSerialPort->setText(file.readString(kMainSerialPortKey, kMainSerialPortDefault));
  io.sleepMode->setItemIndex(
      positionOf(file.readString(kSleepModeKey, kSleepTexts[0]), kSleepTexts));
  io.plcAddress->setText(file.readString(kPlcAddressKey, kPlcAddressDefault));
  io.startTime->setText(file.readString(kStartTimeKey, kStartTimeDefault));
  io.onTimer->setText(file.readString(kRadioOnTimeKey, kRadioOnTimeDefault));
  io.offTimer->setText(file.readString(kRadioOffTimeKey, kRadioOffTimeDefault));
}

void Tradio::setExpansionParms(const std::string& section, IniBatch& batch) const {
  const TioExpansionControls& io = project_.window().radioParms().io;
  if (!io.complete()) return;
  batch.writeString(section, kEmulationModeKey,
                    textOf(io.emulationMode->itemIndex(), kEmulationTexts));
  batch.writeString(section, kMainSerialPortKey, io.mainSerialPort->text());
  batch.writeString(section, kSleepModeKey, textOf(io.sleepMode->itemIndex(), kSleepTexts));
  batch.writeString(section, kPlcAddressKey, io.plcAddress->text());
  batch.writeString(section, kStartTimeKey, io.startTime->text());
  batch.writeString(section, kRadioOnTimeKey, io.onTimer->text());
  batch.writeString(section, kRadioOffTimeKey, io.offTimer->text());
}

}  // namespace z70
