#include "radio/IoExpansionValues.h"

namespace z70 {

TioExpansionValues::TioExpansionValues() {
  emulationMode.setItems(
      {"No Emulation (Radio Only)", "Point to Point I/O", "Modicon PLC", "Allen Bradley PLC"});
  mainSerialPort.setItems({"232", "485", "422"});
  sleepMode.setItems({"Off", "Wakeup on PLC poll", "Programmable"});
  // An empty time box: blanks in the digit positions, the colon stays.
  currentTime.setText("  :  ");
  defaultsClick();
}

TioExpansionControls TioExpansionValues::controls() {
  return {&emulationMode, &plcAddress, &mainSerialPort, &sleepMode, &currentTime,
          &usePCClock,    &startTime,  &onTimer,        &offTimer};
}

void TioExpansionValues::defaultsClick() {
  emulationMode.setItemIndex(0);
  plcAddress.setText("0");
  mainSerialPort.setItemIndex(0);
  sleepMode.setItemIndex(0);
  startTime.setText("06:00");
  onTimer.setText("10");
  offTimer.setText("100");
  usePCClock.setChecked(true);
}

}  // namespace z70
