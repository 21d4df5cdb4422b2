#pragma once

#include <QMainWindow>

namespace z70 {
class TTopoConfig;
class Application;
class Control;
}  // namespace z70

namespace z70::qt {

// The main window's Qt view: builds a widget for every control of the form at its geometry,
// binds them, and reports the client area so the form can align its controls.
class TopoConfigView : public QMainWindow {
 public:
  TopoConfigView(z70::TTopoConfig& form, z70::Application& app, QWidget* parent = nullptr);

  // The widget drawn for a control of the form (for tests and robots).
  QWidget* widgetOf(const z70::Control& c) const;
  QWidget* clientArea() const { return client_; }

 private:
  z70::TTopoConfig& form_;
  QWidget* client_ = nullptr;
};

}  // namespace z70::qt

namespace z70::qt {
// The program's font: the window is laid out in fixed pixel positions, and this size keeps
// every caption inside its control with the usual Linux sans-serif fonts.
void applyProgramFont();
}  // namespace z70::qt
