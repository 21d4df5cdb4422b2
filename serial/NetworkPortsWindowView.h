#pragma once

#include <QWidget>

namespace z70 {
class TnetPorts;
}

namespace z70::qt {

// The window "Network Ports": the list, the name, host, TCP port and kind, three buttons.
class NetworkPortsWindowView : public QWidget {
 public:
  explicit NetworkPortsWindowView(z70::TnetPorts& form, QWidget* parent = nullptr);
};

}  // namespace z70::qt
