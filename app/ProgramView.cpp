/*
 * Builds one Qt view for each of the program's windows and ties the application object to the
 * toolkit. The constructor applies title and icon, installs the terminator and then creates the
 * views, the main window's first. The views and callbacks work on the program's own objects by
 * reference, so the program has to outlive this object.
 */
#include "app/ProgramView.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include "app/HealthLimitsDialogView.h"
#include "app/PublishDialogView.h"
#include "app/HistoryWindowView.h"
#include "app/NetworkScanView.h"
#include "app/CompareRadiosDialogView.h"
#include "app/CopySettingsDialogView.h"
#include "app/SiteReportDialogView.h"
#include "app/NetworkChangeDialogView.h"
#include "app/SplashScreenView.h"
#include "app/TopoConfigView.h"
#include "diag/TerminalView.h"
#include "platform/qt/Binders.h"
#include "platform/qt/QtDialogs.h"
#include "radio/BlockedFrequenciesView.h"
#include "radio/Qvez70sRegsView.h"
#include "serial/PortWindowView.h"

namespace z70::qt {

ProgramView::ProgramView(z70::Program& program, QtDialogs* dialogs) {
  z70::Application& app = program.application();
  z70::TTopoConfig& main = program.mainWindow();
  // The observer keeps references and the raw dialogs pointer, so they must stay valid while it
  // can be called.
  auto applyApplication = [&app, &main, dialogs] {
    if (dialogs) dialogs->setTitle(toQ(app.title()));
    int icon = app.iconImage();
    // An index outside the list leaves the icon as it is: with three resources, 0 to 2 are used,
    // -1 and 3 are not.
    if (icon >= 0 && icon < static_cast<int>(main.images.resources.size()))
      QApplication::setWindowIcon(QIcon(toQ(main.images.resources[static_cast<size_t>(icon)])));
  };
  app.setObserver(applyApplication);
  // Run once here for the title and icon that are already set.
  applyApplication();
  // Terminating leaves the event loop at once; no window's close handler runs.
  app.setTerminator([] { QCoreApplication::exit(0); });

  main_ = std::make_unique<TopoConfigView>(main, app);
  // Closing the main window ends the program once its close handler has run.
  auto formClose = main.onClose;
  // The earlier handler is copied first because this assignment replaces it.
  main.onClose = [formClose] {
    if (formClose) formClose();
    // The zero timer defers the quit to the event loop, after the current close call has returned.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  };
  port_ = std::make_unique<PortWindowView>(program.comPortWindow());
  blocked_ = std::make_unique<BlockedFrequenciesView>(program.blockedFrequencies());
  terminal_ = std::make_unique<TerminalView>(program.terminalWindow());
  io_ = std::make_unique<Qvez70sRegsView>(program.ioDialog());
  splash_ = std::make_unique<SplashScreenView>(program.splash());
  radioHistory_ = std::make_unique<HistoryWindowView>(program.radioHistory());
  rssiOverview_ = std::make_unique<HistoryWindowView>(program.rssiOverview());
  healthLimits_ = std::make_unique<HealthLimitsDialogView>(program.healthLimits());
  siteReport_ = std::make_unique<SiteReportDialogView>(program.siteReport());
  compareRadios_ = std::make_unique<CompareRadiosDialogView>(program.compareRadios());
  copySettings_ = std::make_unique<CopySettingsDialogView>(program.copySettings());
  networkChange_ = std::make_unique<NetworkChangeDialogView>(program.networkChange().dialog());
  publish_ = std::make_unique<PublishDialogView>(program.publishDialog());
  scan_ = std::make_unique<NetworkScanView>(main.networkScan().results());
}

ProgramView::~ProgramView() = default;

}  // namespace z70::qt
