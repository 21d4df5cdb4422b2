#include "tests/e2e/program/ProgramRig.h"

#include <QApplication>
#include <QThread>
#include <cstdlib>

#include "app/TopoConfigView.h"
#include "platform/qt/Binders.h"

namespace z70::test {

void ensureApplication() {
  static int argc = 1;
  static char name[] = "z70config";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) {
    new QApplication(argc, argv);
    qt::applyProgramFont();
  }
}

ProgramRig::ProgramRig(std::vector<std::string> simArgs, DeviceLayer layer,
                       std::vector<std::string> programArgs)
    : layer_(layer), sim(std::move(simArgs)) {
  ensureApplication();
  // COM ports resolve in the simulator's folder only; the UUCP lock stays private too.
  setenv("Z70_COM_DIR", sim.comDir().c_str(), 1);
  setenv("Z70_LOCK_DIR", sim.comDir().c_str(), 1);
  settings = std::make_unique<qt::QtSettingsStore>(userDir.path(), systemDir.path());
  ComPortResolver resolver;  // one binding of COM names for the device and the port list
  serial = std::make_unique<PosixSerialDevice>(ui, resolver);
  presence = std::make_unique<PosixPortPresence>(resolver);
  startProgram(std::move(programArgs));
}

void ProgramRig::startProgram(std::vector<std::string> programArgs) {
  program = std::make_unique<Program>(
      Program::Services{*settings, dialogs, clock, ui, layer_.serial ? *layer_.serial : *serial,
                        layer_.presence ? *layer_.presence : *presence, "/opt/z70/bin/z70config",
                        std::move(programArgs)});
  views = std::make_unique<qt::ProgramView>(*program);
  program->start();
  QApplication::processEvents();
}

void ProgramRig::restart(std::vector<std::string> programArgs) {
  // The main window's close writes the project and stores the settings; the application
  // object of the test binary outlives it.
  program->mainWindow().close();
  QApplication::processEvents();
  views.reset();
  program.reset();
  startProgram(std::move(programArgs));
}

ProgramRig::~ProgramRig() {
  views.reset();
  program.reset();
  serial.reset();
  unsetenv("Z70_COM_DIR");
  unsetenv("Z70_LOCK_DIR");
}

bool ProgramRig::waitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

QWidget* ProgramRig::widget(const Control& c) const {
  return qt::widgetFor(c);
}

}  // namespace z70::test
