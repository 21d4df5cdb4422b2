#pragma once

#include <string>

#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "serial/NetworkPortList.h"

namespace z70 {

// Told when the list of network ports changed, so the port box can offer the new list.
class NetworkPortsListener {
 public:
  virtual ~NetworkPortsListener() = default;
  virtual void networkPortsChanged() = 0;
};

// The window "Network Ports", opened from the COM port window: enter, change and remove the
// ports on serial device servers that the port box offers after COM1 to COM9. A port is a
// name the user gives, a host, a TCP port and a kind (RFC 2217 or raw TCP). Nothing connects
// from here; the port box opens a port when it is chosen.
//
// Threads: UI thread only.
class TnetPorts : public Form {
 public:
  TnetPorts(NetworkPortList& list, Dialogs& dialogs, NetworkPortsListener& listener);

  // ---- Controls
  ComboBox portList{"portList"};  // the ports entered, by name; choosing one fills the fields
  Label lPortName{"lPortName"};
  Edit portName{"portName"};
  Label lHostName{"lHostName"};
  Edit hostName{"hostName"};
  Label lTcpPort{"lTcpPort"};
  Edit tcpPort{"tcpPort"};
  RadioGroup portKind{"portKind"};  // 0 RFC 2217, 1 raw TCP
  Button savePort{"savePort"};      // stores the fields as the port of that name
  Button removePort{"removePort"};
  Button closeWindow{"closeWindow"};

  // Opens the window centred over the window that opened it (the COM port window), wholly
  // inside the screen area that holds that window; an open window stays where it is.
  void showOver(const Form& owner);

  void FormCreate();
  void formShow();
  void portListChange();
  void savePortClick();
  void removePortClick();

 private:
  void fillList(const std::string& select);

  NetworkPortList& list_;
  Dialogs& dialogs_;
  NetworkPortsListener& listener_;
};

}  // namespace z70
