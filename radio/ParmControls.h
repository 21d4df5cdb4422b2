#pragma once

#include "platform/Controls.h"

namespace z70 {

// The main window's controls outside the parameter panel that the panel's commands reach: the
// radio list (locked with the radio controls) and the menu commands that start transfers. The
// window owns them and fills these pointers. Names are the window's control names.
struct TparmCommands {
  ListView* activeGroup = nullptr;  // the radio list
  MenuItem* GetLocal = nullptr;     // "&Get Local Radio Parameters"
  MenuItem* getRemote = nullptr;    // "Get Radio Parameters" (radio list menu)
  MenuItem* setRemote = nullptr;    // "Set Parameters" (radio list menu): Set Radio
  MenuItem* ResetRadio = nullptr;   // "&Reset" (radio list menu)

  // Whether every pointer is set.
  bool complete() const;
};

// The I/O expansion settings (registers 100 to 114) as the I/O expansion dialog's controls hold
// them. Names are that dialog's control names.
struct TioExpansionControls {
  RadioGroup* emulationMode = nullptr;  // 4 positions
  Edit* plcAddress = nullptr;
  ComboBox* mainSerialPort = nullptr;  // "232", "485", "422"
  RadioGroup* sleepMode = nullptr;     // 3 positions
  Edit* currentTime = nullptr;         // "hh:mm"
  CheckBox* usePCClock = nullptr;
  Edit* startTime = nullptr;  // "hh:mm"
  Edit* onTimer = nullptr;
  Edit* offTimer = nullptr;

  bool complete() const;
};

}  // namespace z70
