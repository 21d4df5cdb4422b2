/*
 * Fills the panel's selectors and lists from the parameter table when the panel is built, so that
 * captions and wire codes come from the same rows. The radio type selector has no row and gets its
 * entries by hand.
 */
#include "radio/ParmPanel.h"

#include "radio/ParmTable.h"
#include "radio/RadioTypes.h"

namespace z70 {

TparmPanel::TparmPanel() {
  for (const TparmRow& row : parmRows()) {
    if (row.kind != TparmKind::Selector) continue;
    std::vector<std::string> entries;
    // The count is the length of the row's wire string, so a Yes/No row yields two entries and its
    // empty third slot is left out.
    for (std::int32_t i = 0; i < row.entryCount(); ++i)
      entries.emplace_back(row.entries[static_cast<size_t>(i)]);
    (this->*row.selector).setItems(std::move(entries));
  }
  for (const TparmRow& row : parmRows())
    if (row.kind == TparmKind::List) (this->*row.list).setItems(listEntries(row));
  // Two entries: type 2 shows on the last one (TradioParms::setRadioTypePosition).
  radioType.setItems(
      {std::string(radioTypeCaptions[rtIoExpansion]), std::string(radioTypeCaptions[rtV2])});
}

std::vector<Control*> TparmPanel::panelControls() {
  return {&groupID,   &securityID,      &rfband,  &flushTime,   &repeaters,  &reTXBroadcasts,
          &Blocked,   &radioParameters, &radioID, &radioName,   &retries,    &baudRate,
          &radioMode, &protocol,        &roaming, &masterID,    &radioType,  &qvez70Setup,
          &dataBits,  &stopBits,        &parity,  &handShaking, &bufferMode, &defaults,
          &ok,        &newRadio};
}

}  // namespace z70
