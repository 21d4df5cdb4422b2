#pragma once

#include <QWidget>
#include <memory>

#include "serial/NetworkPortsWindowView.h"

namespace z70 {
class TPort;
}

namespace z70::qt {

// The COM port window: the "Comm Port" box with the port, baud rate, parity, data bits and
// stop bits and the three buttons; stays on top, centred, fixed to the box's size.
class PortWindowView : public QWidget {
 public:
  explicit PortWindowView(z70::TPort& form, QWidget* parent = nullptr);

 private:
  std::unique_ptr<NetworkPortsWindowView> netPorts_;
};

}  // namespace z70::qt
