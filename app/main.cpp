// Program entry: the application object, the six windows in their fixed order, the event loop.

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <cstdlib>
#include <iostream>

#include "app/BrandProfile.h"
#include "app/InfoOptions.h"
#include "app/Program.h"
#include "app/ProgramView.h"
#include "app/TopoConfigView.h"
#include "platform/Clock.h"
#include "platform/SerialDeviceSwitch.h"
#include "platform/posix/NetSerialDevice.h"
#include "platform/posix/PosixPortPresence.h"
#include "platform/posix/PosixSerialDevice.h"
#include "platform/qt/Binders.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtSettingsStore.h"
#include "platform/qt/QtUiDispatcher.h"

namespace {

bool isExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The raw arguments, for --version and --help before any display is needed.
  std::vector<std::string> arguments(argv + 1, argv + argc);
  const char* pathVar = std::getenv("PATH");
  std::string executablePath =
      z70::invokedExecutablePath(argc > 0 ? argv[0] : "", z70::qt::pathFromQ(QDir::currentPath()),
                                 pathVar ? pathVar : "", isExecutableFile);
  const z70::TbrandProfile brand = z70::TbrandProfile::forExecutablePath(executablePath);
  if (auto text = z70::infoOptionText(arguments, brand)) {
    std::cout << *text;
    return 0;
  }

  QApplication qapp(argc, argv);
  // The toolkit has taken its own options (-style fusion, -platform offscreen) out of argv; what
  // is left is ours, so an option's value is never opened as a project.
  arguments.assign(argv + 1, argv + argc);
  QGuiApplication::setDesktopFileName(QString::fromStdString(brand.desktopEntry));
  z70::qt::applyProgramFont();

  z70::qt::QtSettingsStore settings;
  z70::qt::QtDialogs dialogs;
  z70::SystemClock clock;
  z70::qt::QtUiDispatcher ui;
  // One binding of COM names to devices, shared by the port list and the device.
  z70::ComPortResolver resolver;
  z70::PosixSerialDevice localSerial(ui, resolver);
  // Ports on serial device servers, chosen by their URL.
  z70::NetSerialDevice networkSerial(ui);
  z70::SerialDeviceSwitch serial(localSerial, networkSerial);
  z70::PosixPortPresence presence(resolver);
  z70::Program program({settings, dialogs, clock, ui, serial, presence, executablePath, arguments});

  z70::qt::ProgramView views(program, &dialogs);

  program.start();
  // The main window is the active window at start, also where no window manager activates it.
  views.mainView().activateWindow();
  int rc = QApplication::exec();
  // No hand-off may wait for an event loop that has ended.
  ui.shutdown();
  return rc;
}
