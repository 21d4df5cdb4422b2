/*
 * Gives the I/O expansion controls their captions, choices and start values, and formats a time of
 * day for the time boxes. The constructor fills the choice lists first, then selects the defaults
 * in them.
 */
#include "radio/IoExpansionValues.h"

#include <ctime>

namespace z70 {

namespace {
// "hh:mm": two digits, the colon, two digits; blanks stand for digits not given.
constexpr const char* kTimeMask = "99:99; ";
}  // namespace

TioExpansionValues::TioExpansionValues() {
  emulationMode.setCaption("Emulation Mode");
  sleepMode.setCaption("Sleep Mode");
  emulationMode.setItems(
      {"No Emulation (Radio Only)", "Point to Point I/O", "Modicon PLC", "Allen Bradley PLC"});
  mainSerialPort.setItems({"232", "485", "422"});
  sleepMode.setItems({"Off", "Wakeup on PLC poll", "Programmable"});
  startTime.editMask = kTimeMask;
  currentTime.editMask = kTimeMask;
  // An empty time box: blanks in the digit positions, the colon stays.
  currentTime.setText("  :  ");
  defaultsClick();
}

// The pointers lead into this object, matched by position to TioExpansionControls, and are valid
// only while it lives.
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
  // While this is checked, TformValues sends the clock's time for pnCurrentTime and ignores the
  // currentTime text.
  usePCClock.setChecked(true);
}

std::string hoursMinutes(std::chrono::system_clock::time_point t) {
  const std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  // A time that cannot be converted gives an empty text.
  if (!localtime_r(&tt, &local)) return {};
  // "23:59" and its terminator take 6 of the 8 bytes.
  char buf[8];
  const size_t n = std::strftime(buf, sizeof buf, "%H:%M", &local);
  return std::string(buf, n);
}

}  // namespace z70
