#include "radio/ParmControls.h"

namespace z70 {

bool TparmControls::complete() const {
  const void* all[] = {
      groupID,         securityID, rfband,    flushTime,   repeaters, reTXBroadcasts, Blocked,
      radioParameters, radioID,    radioName, retries,     baudRate,  radioMode,      protocol,
      roaming,         masterID,   radioType, qvez70Setup, dataBits,  stopBits,       parity,
      handShaking,     bufferMode, defaults,  ok,          newRadio,  activeGroup,    GetLocal,
      getRemote,       setRemote,  ResetRadio};
  for (const void* p : all)
    if (!p) return false;
  return true;
}

bool TioExpansionControls::complete() const {
  const void* all[] = {emulationMode, plcAddress, mainSerialPort, sleepMode, currentTime,
                       usePCClock,    startTime,  onTimer,        offTimer};
  for (const void* p : all)
    if (!p) return false;
  return true;
}

}  // namespace z70
