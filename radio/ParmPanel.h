#pragma once

#include <vector>

#include "platform/Controls.h"

namespace z70 {

// The parameter panel's controls ("Radio Configuration Parameters"), owned here with their
// names and item lists. The main window is one (it places them and draws them through its
// view); the tests build the same object. The editing rules live in TparmEditor, the register
// conversions in TformValues; the facts of each parameter in ParmTable. UI thread only.
struct TparmPanel {
  TparmPanel();
  TparmPanel(const TparmPanel&) = delete;
  TparmPanel& operator=(const TparmPanel&) = delete;

  // Group parameters (shared by every radio of a project).
  Edit groupID{"groupID"};
  Edit securityID{"securityID"};
  ComboBox rfband{"rfband"};
  Edit flushTime{"flushTime"};  // whole seconds; the radio keeps tenths
  RadioGroup repeaters{"repeaters"};
  RadioGroup reTXBroadcasts{"reTXBroadcasts"};
  Button Blocked{"Blocked"};  // "Blocked MHz": opens the blocked frequencies dialog

  // Radio parameters.
  GroupBox radioParameters{"radioParameters"};
  Edit radioID{"radioID"};
  Edit radioName{"radioName"};
  Edit retries{"retries"};
  ComboBox baudRate{"baudRate"};
  RadioGroup radioMode{"radioMode"};
  RadioGroup protocol{"protocol"};  // "Auto-Routing"
  RadioGroup roaming{"roaming"};
  Edit masterID{"masterID"};
  RadioGroup radioType{"radioType"};  // caption: the brand's model key
  Button qvez70Setup{"qvez70Setup"};  // "&Setup": opens the I/O expansion dialog
  RadioGroup dataBits{"dataBits"};
  RadioGroup stopBits{"stopBits"};
  RadioGroup parity{"parity"};
  RadioGroup handShaking{"handShaking"};
  RadioGroup bufferMode{"bufferMode"};

  // Buttons below the panel.
  Button defaults{"defaults"};  // "Defaults": the factory values
  Button ok{"ok"};              // "Set Radio": writes the panel to the radio
  Button newRadio{"newRadio"};  // "New &Radio" / "Save Radio": the changes mark

  // Every control above, in the order a form adds them.
  std::vector<Control*> panelControls();
};

}  // namespace z70
