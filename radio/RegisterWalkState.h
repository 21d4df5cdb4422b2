#pragma once

#include <cstdint>

#include "radio/RegisterTables.h"

namespace z70 {

// The transfer state the register walk reads and changes. The poll executor owns it and
// implements this; the monitor thread and the user-interface thread both reach it, so the
// implementation decides which members are atomic (monitorMode and pendingTask must be).
class TregisterWalkState {
 public:
  virtual ~TregisterWalkState() = default;

  virtual bool isMonitoring() const = 0;   // monitorMode: network monitoring is active
  virtual bool noPendingTask() const = 0;  // not pendingTask: no remote task runs in monitoring

  virtual int32_t regIndex() const = 0;  // walk index of ordinary transfers and monitoring
  virtual void setRegIndex(int32_t index) = 0;
  virtual int32_t pendingRegIndex() const = 0;  // walk index of a pending remote task
  virtual void setPendingRegIndex(int32_t index) = 0;

  virtual TregTable currentTable() const = 0;  // table the walk and regToParm use
  virtual void setCurrentTable(const TregTable& table) = 0;

  virtual void setCurRadioType(int32_t type) = 0;  // curRadioType: type of the radio served
  // Stores the type in the radio-list entry of the radio last served (the list in use, the
  // entry getNextRadio last returned, even if the cursor has moved on since).
  virtual void recordServedRadioType(int32_t type) = 0;
};

}  // namespace z70
