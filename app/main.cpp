// Program entry: the application object, the six windows in their fixed order, the event loop.

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QTimer>
#include <cstdlib>

#include "app/BareFormView.h"
#include "app/BrandProfile.h"
#include "app/Program.h"
#include "app/SplashScreenView.h"
#include "app/TopoConfigView.h"
#include "platform/Clock.h"
#include "platform/qt/Binders.h"
#include "platform/qt/QtDialogs.h"
#include "platform/posix/PosixPortPresence.h"
#include "platform/posix/PosixSerialDevice.h"
#include "platform/qt/QtSettingsStore.h"
#include "platform/qt/QtUiDispatcher.h"
#include "diag/TerminalView.h"
#include "serial/PortWindowView.h"

namespace {

bool isExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The raw arguments, before the toolkit takes its own options out of them.
  std::vector<std::string> arguments(argv + 1, argv + argc);
  const char* pathVar = std::getenv("PATH");
  std::string executablePath =
      z70::invokedExecutablePath(argc > 0 ? argv[0] : "", QDir::currentPath().toStdString(),
                                 pathVar ? pathVar : "", isExecutableFile);

  QApplication qapp(argc, argv);
  z70::qt::applyProgramFont();

  z70::qt::QtSettingsStore settings;
  z70::qt::QtDialogs dialogs;
  z70::SystemClock clock;
  z70::qt::QtUiDispatcher ui;
  z70::PosixSerialDevice serial(ui);
  z70::PosixPortPresence presence;
  z70::Program program(
      {settings, dialogs, clock, ui, serial, presence, executablePath, arguments});

  z70::Application& app = program.application();
  z70::TTopoConfig& main = program.mainWindow();
  auto applyApplication = [&app, &main, &dialogs] {
    dialogs.setTitle(z70::qt::toQ(app.title()));
    int icon = app.iconImage();
    if (icon >= 0 && icon < static_cast<int>(main.images.resources.size()))
      QApplication::setWindowIcon(QIcon(z70::qt::toQ(main.images.resources[icon])));
  };
  app.setObserver(applyApplication);
  applyApplication();
  // Terminating leaves the event loop at once; no window's close handler runs.
  app.setTerminator([] { QCoreApplication::exit(0); });

  z70::qt::TopoConfigView mainView(main, app);
  // Closing the main window ends the program once its close handler has run.
  auto formClose = main.onClose;
  main.onClose = [formClose] {
    if (formClose) formClose();
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  };
  z70::qt::PortWindowView portView(program.comPortWindow());
  z70::qt::BareFormView blockedView(program.blockedFrequencies());
  z70::qt::TerminalView terminalView(program.terminalWindow());
  z70::qt::BareFormView ioView(program.ioDialog());
  z70::qt::SplashScreenView splashView(program.splash());

  program.start();
  // The main window is the active window at start, also where no window manager activates it.
  mainView.activateWindow();
  int rc = QApplication::exec();
  // No hand-off may wait for an event loop that has ended.
  ui.shutdown();
  return rc;
}
