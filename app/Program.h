#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/AppContext.h"
#include "app/Application.h"
#include "app/HealthLimitsDialog.h"
#include "app/HistoryWindow.h"
#include "app/NetworkChangeCommand.h"
#include "app/NetworkChangeLink.h"
#include "app/PublishDialog.h"
#include "app/RadioLink.h"
#include "app/CompareRadiosDialog.h"
#include "app/CopySettingsDialog.h"
#include "app/SiteReportDialog.h"
#include "app/SplashScreen.h"
#include "app/TopoConfig.h"
#include "diag/LogFile.h"
#include "diag/Terminal.h"
#include "platform/Form.h"
#include "platform/SerialDevice.h"
#include "platform/UiDispatcher.h"
#include "radio/BlockedFrequencies.h"
#include "radio/Qvez70sRegs.h"
#include "serial/PortWindow.h"
#include "serial/SerialLink.h"

namespace z70 {

// The program without its toolkit: the application object and the six windows, created in
// their fixed order, each running its creation handler as it is created. Nothing is shown
// until start().
class Program {
 public:
  struct Services {
    SettingsStore& settings;
    Dialogs& dialogs;
    const Clock& clock;
    UiDispatcher& ui;
    SerialDevice& serial;
    PortPresence& presence;
    std::string executablePath;          // as invoked, absolute, symlinks not resolved
    std::vector<std::string> arguments;  // after the program name
    // Weekday names and separators for the log file; the C library's locale when none.
    const LocaleFormat* locale = nullptr;
  };

  explicit Program(Services services);
  // Stores the serial settings and closes the port, as the COM port window's destruction does,
  // unless the program was terminated through "&Exit".
  ~Program();

  // Shows the main window, the only window shown at start.
  void start();

  Application& application() { return application_; }
  AppContext& context() { return context_; }
  TTopoConfig& mainWindow() { return *topoConfig_; }
  TPort& comPortWindow() { return *port_; }
  SerialLink& serialLink() { return *serialLink_; }
  TblockedFrequencies& blockedFrequencies() { return *blockedFrequencies_; }
  Tterminal& terminalWindow() { return *terminal_; }
  ThistoryWindow& radioHistory() { return *radioHistory_; }
  ThistoryWindow& rssiOverview() { return *rssiOverview_; }
  ThealthLimitsDialog& healthLimits() { return *healthLimits_; }
  TpublishDialog& publishDialog() { return *publishDialog_; }
  TsiteReportDialog& siteReport() { return *siteReport_; }
  TcompareRadiosDialog& compareRadios() { return *compareRadios_; }
  TcopySettingsDialog& copySettings() { return *copySettings_; }
  TnetworkChangeCommand& networkChange() { return *networkChange_; }
  Tqvez70sRegs& ioDialog() { return *qvez70sRegs_; }
  TsplashScreen& splash() { return *splash_; }
  TradioLink& radioLink() { return *link_; }
  TlogFile& logFile() { return *logFile_; }

 private:
  Application application_;
  AppContext context_;
  SystemLocaleFormat systemLocale_;
  // The port: its device, receive path and writes; it outlives every window that uses it.
  std::unique_ptr<SerialLink> serialLink_;
  // The log file the serial link writes typed commands to while "Log File" is ticked.
  std::unique_ptr<TlogFile> logFile_;
  // Creation order: main window, COM port window, blocked frequencies dialog, terminal window,
  // I/O expansion dialog, splash window.
  std::unique_ptr<TTopoConfig> topoConfig_;
  std::unique_ptr<TPort> port_;
  std::unique_ptr<TblockedFrequencies> blockedFrequencies_;
  std::unique_ptr<Tterminal> terminal_;
  std::unique_ptr<Tqvez70sRegs> qvez70sRegs_;
  std::unique_ptr<TsplashScreen> splash_;
  std::unique_ptr<ThistoryWindow> radioHistory_;
  std::unique_ptr<ThistoryWindow> rssiOverview_;
  std::unique_ptr<TsiteReportDialog> siteReport_;
  std::unique_ptr<TcompareRadiosDialog> compareRadios_;
  std::unique_ptr<TcopySettingsDialog> copySettings_;
  std::unique_ptr<TnetworkChangeLink> networkChangeLink_;
  std::unique_ptr<TnetworkChangeCommand> networkChange_;
  std::unique_ptr<ThealthLimitsDialog> healthLimits_;
  std::unique_ptr<TpublishDialog> publishDialog_;
  // Declared last so that the monitor thread ends before any window goes.
  std::unique_ptr<TradioLink> link_;
};

}  // namespace z70
