#pragma once

#include "radio/ParmControls.h"

namespace z70 {

// Holds the I/O expansion settings in control models of their own until the I/O expansion
// dialog provides its controls; the register conversions work on either through
// TioExpansionControls. Starts with the dialog's defaults.
class TioExpansionValues {
 public:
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
  // The dialog's Defaults command (the clock is not touched).
  void defaultsClick();
};

}  // namespace z70
