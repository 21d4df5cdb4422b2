#pragma once

#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Program.h"
#include "app/ProgramView.h"
#include "fakes/ScriptedDialogs.h"
#include "platform/Clock.h"
#include "platform/posix/PosixPortPresence.h"
#include "platform/posix/PosixSerialDevice.h"
#include "platform/qt/QtSettingsStore.h"
#include "platform/qt/QtUiDispatcher.h"
#include "tests/support/SimProcess.h"
#include "tests/support/WaitUntil.h"

class QWidget;

namespace z70::test {

// The whole program with its Qt views, offscreen, its COM1 served by the radio simulator.
// Settings live in temporary folders; message boxes are scripted and recorded.
// A device layer of the test's own instead of the real one (the simulator still runs).
struct DeviceLayer {
  SerialDevice* serial = nullptr;
  PortPresence* presence = nullptr;
};

class ProgramRig {
 private:
  void startProgram(std::vector<std::string> programArgs);
  DeviceLayer layer_;

 public:
  // programArgs: the program's command line after its name.
  explicit ProgramRig(std::vector<std::string> simArgs = {}, DeviceLayer layer = DeviceLayer(),
                      std::vector<std::string> programArgs = {});
  ~ProgramRig();
  // Ends the program as closing its main window does and starts it again with the same
  // settings, port and simulator.
  void restart(std::vector<std::string> programArgs = {});

  // Processes events until pred() holds; false when the time ran out.
  bool waitFor(const std::function<bool()>& pred,
               std::chrono::milliseconds timeout = kGenerousWait);
  // The widget that shows a control (through the binders).
  QWidget* widget(const Control& c) const;

  SimProcess sim;
  QTemporaryDir userDir;
  QTemporaryDir systemDir;
  std::unique_ptr<qt::QtSettingsStore> settings;
  ScriptedDialogs dialogs;
  SystemClock clock;
  qt::QtUiDispatcher ui;
  std::unique_ptr<PosixSerialDevice> serial;
  std::unique_ptr<PosixPortPresence> presence;
  std::unique_ptr<Program> program;
  std::unique_ptr<qt::ProgramView> views;
};

// The QApplication of the test binary (created once, offscreen, with the program's font).
void ensureApplication();

}  // namespace z70::test
