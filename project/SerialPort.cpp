/*
 * Copies a radio's serial settings between its project section and the panel. Both directions walk
 * kSerialParms and use the same table rows, so a key is read and written under one name.
 */
#include "project/SerialPort.h"

#include <array>

#include "project/Project.h"
#include "project/ProjectKeys.h"
#include "radio/ParmNumbers.h"

namespace z70 {

namespace {

// The order here is the order in which the keys are written.
constexpr std::array<std::int32_t, 5> kSerialParms = {pnBaudRate, pnDataBits, pnStopBits, pnParity,
                                                      pnHandShaking};

}  // namespace

void TserialPort::getSerialParms(const IniSectionValues& section) {
  TparmPanel& panel = project_.window().radioParms().c;
  for (std::int32_t parmNo : kSerialParms) {
    const TparmRow& row = projectRow(parmNo);
    // A key the section lacks shows the row's readDefault.
    showProjectText(row, panel, section.readString(row.projectKey, row.readDefault));
  }
}

void TserialPort::setSerialParms(const std::string& section, IniBatch& batch) const {
  const TparmPanel& panel = project_.window().radioParms().c;
  for (std::int32_t parmNo : kSerialParms) {
    const TparmRow& row = projectRow(parmNo);
    batch.writeString(section, row.projectKey, projectText(row, panel));
  }
}

}  // namespace z70
