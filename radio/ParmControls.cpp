/*
 * Null checks on control pointers; both must pass before TparmEditor::attach() installs any
 * handler.
 */
#include "radio/ParmControls.h"

namespace z70 {

bool TparmCommands::complete() const {
  return activeGroup && GetLocal && getRemote && setRemote && ResetRadio;
}

bool TioExpansionControls::complete() const {
  // A pointer missing from this list could stay null unnoticed.
  const void* all[] = {emulationMode, plcAddress, mainSerialPort, sleepMode, currentTime,
                       usePCClock,    startTime,  onTimer,        offTimer};
  for (const void* p : all)
    if (!p) return false;
  return true;
}

}  // namespace z70
