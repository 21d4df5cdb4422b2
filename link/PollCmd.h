#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace z70 {

// Poll commands the UI thread hands the monitor thread.
enum TpollCmd : uint8_t {
  pcNone = 0,
  pcExecTaskList = 1,
  pcCancel = 2,
  pcExit = 3,
  pcLogon = 4,
};

// Steps of a task list; each is a short dialogue with a radio.
enum Ttask : int32_t {
  ptReadSRegs = 0,
  ptWriteSRegs = 1,
  ptSaveParams = 2,
  ptResetRadio = 3,
  ptTermTaskList = 4,
  ptPollNextRadio = 5,
  ptNoTaskAvailable = 6,
  ptScanNetwork = 7,  // dials the IDs of a network scan, one after another
};

using TtaskArray = std::vector<Ttask>;

// A queued command carries its own copy of the list, so later changes do not reach it.
struct TpollCmdRec {
  TpollCmd cmd = pcNone;
  TtaskArray tasks;
};

using TpollCmdQueue = std::deque<TpollCmdRec>;

}  // namespace z70
