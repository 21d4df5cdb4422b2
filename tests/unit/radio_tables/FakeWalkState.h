#pragma once

#include <vector>

#include "radio/RegisterWalkState.h"

namespace z70::test {

// Plain fields in place of the poll executor's state.
struct FakeWalkState : TregisterWalkState {
  bool monitorMode = false;
  bool pendingTask = false;
  int32_t regIdx = 0;
  int32_t pendingIdx = 0;
  TregTable table;
  int32_t curRadioType = 0;
  std::vector<int32_t> servedTypes;  // every type recorded for the served radio, in order

  bool isMonitoring() const override { return monitorMode; }
  bool noPendingTask() const override { return !pendingTask; }
  int32_t regIndex() const override { return regIdx; }
  void setRegIndex(int32_t index) override { regIdx = index; }
  int32_t pendingRegIndex() const override { return pendingIdx; }
  void setPendingRegIndex(int32_t index) override { pendingIdx = index; }
  TregTable currentTable() const override { return table; }
  void setCurrentTable(const TregTable& t) override { table = t; }
  void setCurRadioType(int32_t type) override { curRadioType = type; }
  void recordServedRadioType(int32_t type) override { servedTypes.push_back(type); }
};

}  // namespace z70::test
