#pragma once

#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ProgramView.h"
#include "platform/qt/QtSettingsStore.h"
#include "platform/qt/QtUiDispatcher.h"
#include "tests/support/SimProcess.h"
#include "tests/support/SimProgram.h"
#include "tests/support/WaitUntil.h"

class QWidget;

namespace z70 {
class Button;
class Control;
class RadioGroup;
}  // namespace z70

namespace z70::test {

// What the program's objects stand on in a ProgramRig, made before them: the simulator
// process, the settings in temporary folders, the Qt dispatcher of the test thread.
struct ProgramRigHost {
  explicit ProgramRigHost(std::vector<std::string> simArgs);
  ~ProgramRigHost();

  SimProcess sim;
  QTemporaryDir userDir;
  QTemporaryDir systemDir;
  std::unique_ptr<qt::QtSettingsStore> settings;
  qt::QtUiDispatcher ui;
};

// The whole program with its Qt views, offscreen, its COM1 served by the radio simulator
// process. Settings live in temporary folders; message boxes are scripted and recorded. The
// test thread is the UI thread.
class ProgramRig : public ProgramRigHost, public SimProgram {
 public:
  // simArgs: radiosim's arguments; programArgs: the program's command line after its name.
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
  // The user's click on a button: its window made active, a mouse click on it, the events
  // that follow processed. False when no push button shows b.
  [[nodiscard]] bool press(Button& b);
  // The user's click on the option button at position in a selector's group box, the events
  // that follow processed. False when no such button shows or the selector did not take it.
  [[nodiscard]] bool choose(RadioGroup& group, int position);

  std::unique_ptr<qt::ProgramView> views;

 private:
  void startProgram(std::vector<std::string> programArgs);
};

// The QApplication of the test binary (created once, offscreen, with the program's font).
void ensureApplication();

}  // namespace z70::test
