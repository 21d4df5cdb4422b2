#pragma once

#include "platform/Controls.h"

namespace z70 {

// The main window's controls that make up the parameter panel. The window owns them and fills
// these pointers; the panel logic works on them. Names are the window's control names.
struct TparmControls {
  // Group parameters (shared by every radio of a project).
  Edit* groupID = nullptr;
  Edit* securityID = nullptr;
  ComboBox* rfband = nullptr;
  Edit* flushTime = nullptr;
  RadioGroup* repeaters = nullptr;
  RadioGroup* reTXBroadcasts = nullptr;
  Button* Blocked = nullptr;

  // Radio parameters.
  GroupBox* radioParameters = nullptr;
  Edit* radioID = nullptr;
  Edit* radioName = nullptr;
  Edit* retries = nullptr;
  ComboBox* baudRate = nullptr;
  RadioGroup* radioMode = nullptr;
  RadioGroup* protocol = nullptr;
  RadioGroup* roaming = nullptr;
  Edit* masterID = nullptr;
  RadioGroup* radioType = nullptr;
  Button* qvez70Setup = nullptr;
  RadioGroup* dataBits = nullptr;
  RadioGroup* stopBits = nullptr;
  RadioGroup* parity = nullptr;
  RadioGroup* handShaking = nullptr;
  RadioGroup* bufferMode = nullptr;

  // Buttons below the panel and the radio list.
  Button* defaults = nullptr;
  Button* ok = nullptr;
  Button* newRadio = nullptr;
  ListView* activeGroup = nullptr;

  // Commands that start transfers.
  MenuItem* GetLocal = nullptr;
  MenuItem* getRemote = nullptr;
  MenuItem* setRemote = nullptr;
  MenuItem* ResetRadio = nullptr;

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
