/*
 * Steps through the register table of a transfer and translates register numbers to parameter
 * numbers. The state lives in the object passed in: a table is chosen first, then each step hands
 * out one register and moves the index. Choosing a table does not reset the index. A pending task
 * has an index of its own, so it does not disturb the place monitoring has reached.
 */
#include "radio/RegisterWalk.h"

#include "platform/Trace.h"

namespace z70 {

namespace {

// Pending tasks inside monitoring transfer configuration registers.
bool configTransfer(const TregisterWalkState& state) {
  return !state.isMonitoring() || !state.noPendingTask();
}

bool pendingWalk(const TregisterWalkState& state) {
  return state.isMonitoring() && !state.noPendingTask();
}

void storeIndex(TregisterWalkState& state, bool pending, int32_t index) {
  if (pending) {
    state.setPendingRegIndex(index);
  } else {
    state.setRegIndex(index);
  }
}

}  // namespace

void setListPointer(TregisterWalkState& state, int32_t type) {
  const bool config = configTransfer(state);
  const char* kind = config ? "pregs: " : "mregs: ";
  Trace::write("PollExec", "setListPointer", kind + std::to_string(type));
  if (!isRadioType(type)) {
    state.setCurrentTable(TregTable());
    return;
  }
  const auto radioType = static_cast<TradioType>(type);
  state.setCurrentTable(config ? TregTable::config(radioType) : TregTable::monitor(radioType));
}

void setRadioType(TregisterWalkState& state, int32_t type) {
  state.recordServedRadioType(type);
  state.setCurRadioType(type);
  setListPointer(state, type);
}

bool getNextReg(TregisterWalkState& state, std::string& regNo) {
  // Read once, so the index fetched and the index stored are the same one even if the task flag
  // changes during the step.
  const bool pending = pendingWalk(state);
  const TregTable table = state.currentTable();
  int32_t index = pending ? state.pendingRegIndex() : state.regIndex();
  const int32_t last = table.count() - 1;

  // A negative index is as unusable as one past the end; neither may reach the table.
  if (index < 0 || index > last) {
    if (state.isMonitoring()) storeIndex(state, pending, 0);
    return false;
  }

  regNo = std::to_string(table.regNo(index));
  ++index;
  if (configTransfer(state)) {
    // In the type 0 table, the step that returns register 8 skips status register 10 and stops at
    // 13. Stopping at the last entry keeps the index inside the table, whatever that entry's
    // class.
    while (index < last && (table.regNo(index) < 0 || table.xferClass(index) == xcStatus)) {
      ++index;
    }
  }
  storeIndex(state, pending, index);
  return true;
}

int32_t regToParm(const TregisterWalkState& state, int32_t regNo) {
  const TregTable table = state.currentTable();
  for (int32_t i = 0; i < table.count(); ++i) {
    if (table.regNo(i) == regNo) return table.parmNo(i);
  }
  return -1;
}

}  // namespace z70
