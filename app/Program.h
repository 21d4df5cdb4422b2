#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/AppContext.h"
#include "app/Application.h"
#include "app/SplashScreen.h"
#include "app/TopoConfig.h"
#include "platform/Form.h"
#include "radio/BlockedFrequencies.h"
#include "radio/Qvez70sRegs.h"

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
    std::string executablePath;          // as invoked, absolute, symlinks not resolved
    std::vector<std::string> arguments;  // after the program name
  };

  explicit Program(Services services);
  ~Program();

  // Shows the main window, the only window shown at start.
  void start();

  Application& application() { return application_; }
  AppContext& context() { return context_; }
  TTopoConfig& mainWindow() { return *topoConfig_; }
  Form& comPortWindow() { return *port_; }
  TblockedFrequencies& blockedFrequencies() { return *blockedFrequencies_; }
  Form& terminalWindow() { return *terminal_; }
  Tqvez70sRegs& ioDialog() { return *qvez70sRegs_; }
  TsplashScreen& splash() { return *splash_; }

 private:
  Application application_;
  AppContext context_;
  // Creation order: main window, COM port window, blocked frequencies dialog, terminal window,
  // I/O expansion dialog, splash window.
  std::unique_ptr<TTopoConfig> topoConfig_;
  // SLOT (COM port window): a bare window with the COM port window's caption until TPort from
  // serial/ takes this place.
  std::unique_ptr<Form> port_;
  std::unique_ptr<TblockedFrequencies> blockedFrequencies_;
  // SLOT (terminal window): a bare window with the terminal's caption until Tterminal from diag/
  // takes this place.
  std::unique_ptr<Form> terminal_;
  std::unique_ptr<Tqvez70sRegs> qvez70sRegs_;
  std::unique_ptr<TsplashScreen> splash_;
};

}  // namespace z70
