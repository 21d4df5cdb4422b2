#pragma once

#include <chrono>
#include <string>

#include "radio/ParmControls.h"

namespace z70 {

// The I/O expansion settings of a type 0 radio (registers 100 to 114) as control models, with
// their entries and defaults. The main window keeps them for the radio it shows; the I/O
// expansion dialog shows and edits these very controls, and the register conversions reach
// them through TioExpansionControls.
class TioExpansionValues {
 public:
  // Ranges of the numeric boxes. The off timer's register holds 16 bits.
  static constexpr int kPlcAddressMax = 255;
  static constexpr int kOnTimerMax = 255;
  static constexpr int kOffTimerMax = 65535;

  TioExpansionValues();

  RadioGroup emulationMode{"emulationMode"};
  Edit plcAddress{"plcAddress"};
  ComboBox mainSerialPort{"mainSerialPort"};
  RadioGroup sleepMode{"sleepMode"};
  Edit currentTime{"currentTime"};
  CheckBox usePCClock{"usePCClock"};
  Edit startTime{"startTime"};
  Edit onTimer{"onTimer"};
  Edit offTimer{"offTimer"};

  TioExpansionControls controls();
  // The factory settings (the clock is not touched).
  void defaultsClick();
};

// A local time of day as the time boxes and register 111 hold it: "hh:mm".
std::string hoursMinutes(std::chrono::system_clock::time_point t);

}  // namespace z70
