#include "cli/SettingsFold.h"

#include <algorithm>

#include "project/RecordSettings.h"
#include "radio/FieldNumber.h"
#include "radio/PanelTexts.h"
#include "radio/ParmNumbers.h"
#include "radio/ParmTable.h"
#include "radio/RadioTypes.h"
#include "radio/ReplyValue.h"

namespace z70 {

TsettingsFold::TsettingsFold(Dialogs& dialogs) : dialogs_(dialogs) {
  reset();
}

void TsettingsFold::reset() {
  settings_ = factorySettings();
  identified_ = -1;
  detectedType_ = rtIoExpansion;
}

void TsettingsFold::fold(std::int32_t parmNo, std::int32_t value, const std::string& text) {
  if (parmNo == pnIdentification) identified_ = value;
  if (text.empty()) return;
  if (parmNo == pnRadioID) {
    radioIDValue(text);
    return;
  }
  if (isBlockedFrequencyParm(parmNo)) {
    // Below 900 a slot is unused.
    settings_.set(parmNo, value >= 900 ? text : std::string("0"));
    return;
  }
  switch (parmNo) {
    case pnIdentification:
      detectedType_ = value;
      return;
    case pnEmulationMode:
      // Only a type 0 radio has the register.
      settings_.radioType = rtIoExpansion;
      settings_.set(parmNo, std::to_string(value >= 0 && value < 4 ? value : -1));
      return;
    case pnSleepMode:
      settings_.set(parmNo, std::to_string(value >= 0 && value < 3 ? value : -1));
      return;
    case pnPlcAddress:
    case pnMainSerialPort:
    case pnCurrentTime:
    case pnStartTime:
    case pnOnTimer:
    case pnOffTimer:
      settings_.set(parmNo, text);
      return;
    default:
      rowValue(parmNo, value, text);
      return;
  }
}

void TsettingsFold::radioIDValue(const std::string& text) {
  // Decided from the text: a value beyond the 32-bit range reads as 0 and must not pass.
  const auto id = isNumericReply(text) ? fieldInteger(text) : std::nullopt;
  const TparmRow& row = *rowOfParm(pnRadioID);
  if (id && *id >= row.min && *id <= row.max) {
    settings_.set(pnRadioID, text);
  } else {
    // No ID rather than one the radio did not report: a write asks for one.
    settings_.set(pnRadioID, "");
    dialogs_.error(panelText::badRadioIDReply(text, row.min, row.max));
  }
  settings_.radioType = shownRadioType(detectedType_);
}

void TsettingsFold::rowValue(std::int32_t parmNo, std::int32_t value, const std::string& text) {
  const TparmRow* row = rowOfParm(parmNo);
  if (!row) return;  // status values (10, 16, 17) are no settings
  switch (parmNo) {
    case pnMasterID:
    case pnAttachedMaster:
      // A roaming radio is bound to no master: its master ID stays 0.
      if (settings_.text(pnRoaming) == std::optional<std::string>("N")) {
        settings_.set(pnAttachedMaster, text);
        settings_.set(pnMasterID, text);
      }
      return;
    case pnFlushTime:
      // Tenths of a second; one that is not whole seconds cannot be shown and is refused.
      if (isNumericReply(text) && text.back() == '0') {
        const std::string seconds = text.substr(0, text.size() - 1);
        settings_.set(pnFlushTime, seconds.empty() ? std::string("0") : text);
      } else {
        settings_.set(pnFlushTime, "");
        dialogs_.error(panelText::flushTimeNotWholeSeconds(text));
      }
      return;
    default:
      break;
  }
  switch (row->kind) {
    case TparmKind::Number:
      settings_.set(parmNo, text);
      return;
    case TparmKind::List: {
      const std::vector<std::string> items = listEntries(*row);
      const auto it = std::find_if(items.begin(), items.end(), [value](const std::string& e) {
        return fieldInteger(e) == value;
      });
      if (it != items.end()) {
        std::string entry = *it;
        if (row->dropBlanks) std::erase(entry, ' ');
        settings_.set(parmNo, entry);
      } else if (row->unknownClears) {
        settings_.set(parmNo, "");
      }
      return;
    }
    case TparmKind::Selector: {
      const std::int32_t pos = replyPosition(*row, value, text);
      const std::int32_t before =
          static_cast<std::int32_t>(row->wire.find(settings_.text(parmNo).value_or(" ")[0]));
      if (pos < 0 || pos >= row->entryCount()) {
        settings_.set(parmNo, "");
        return;
      }
      settings_.set(parmNo, std::string(1, row->wire[static_cast<size_t>(pos)]));
      // As the panel does: a change of the mode or the roaming leaves a roaming radio bound to
      // no master.
      if (pos != before && (parmNo == pnRadioMode || parmNo == pnRoaming) &&
          settings_.text(pnRoaming) == std::optional<std::string>("Y")) {
        settings_.set(pnAttachedMaster, "0");
        settings_.set(pnMasterID, "0");
      }
      return;
    }
  }
}

}  // namespace z70
