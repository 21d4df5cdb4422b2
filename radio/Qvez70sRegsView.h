#pragma once

#include <QWidget>

namespace z70 {
class Tqvez70sRegs;
}

namespace z70::qt {

// The I/O expansion settings dialog: one group box with the emulation and sleep selectors, the
// PLC address, main serial port, timers, the clock and the Defaults and Apply buttons; stays on
// top, centred, only a close button in its title bar; Esc that no box takes closes it. UI
// thread.
class Qvez70sRegsView : public QWidget {
 public:
  explicit Qvez70sRegsView(z70::Tqvez70sRegs& form, QWidget* parent = nullptr);

 protected:
  // Esc reaches the window when the focused control leaves it (buttons, selectors, the tick).
  void keyPressEvent(QKeyEvent* e) override;

 private:
  z70::Tqvez70sRegs& form_;
};

}  // namespace z70::qt
