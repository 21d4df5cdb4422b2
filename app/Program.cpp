#include "app/Program.h"

namespace z70 {

Program::Program(Services s)
    : context_{s.settings,
               s.dialogs,
               s.clock,
               application_,
               std::move(s.executablePath),
               std::move(s.arguments)} {
  serialLink_ = std::make_unique<SerialLink>(s.serial, &s.dialogs);
  topoConfig_ = std::make_unique<TTopoConfig>(context_);
  // The link takes the serial link's faults from here on: the port opens during the COM port
  // window's creation, and its error must reach the user.
  link_ = std::make_unique<TradioLink>(s.ui, s.dialogs, topoConfig_->linkFace(), *serialLink_);
  // The main window gets the poll executor: its life-cycle seams and its radio commands.
  PollExec& exec = link_->pollExec();
  topoConfig_->seams.createMonitor = [&exec] { exec.createMonitor(); };
  topoConfig_->seams.terminateMonitor = [&exec] { exec.terminateMonitor(); };
  topoConfig_->setTransfers(&exec);
  topoConfig_->create();

  const std::string& key = topoConfig_->brand().settingsKey;
  port_ = std::make_unique<TPort>(*serialLink_, s.presence, s.settings, key, s.ui, s.dialogs);
  port_->create();

  logFile_ = std::make_unique<TlogFile>(
      s.settings, key, s.clock, s.locale ? *s.locale : systemLocale_, context_.executablePath);
  serialLink_->setLogWriter(logFile_.get());
  topoConfig_->seams.startLogging = [this](const std::string& label, const std::string& version) {
    logFile_->startLog(label, version);
  };
  topoConfig_->seams.setPortLogEnabled = [this](bool on) { serialLink_->setLogging(on); };

  blockedFrequencies_ =
      std::make_unique<TblockedFrequencies>(topoConfig_->radioParms().blockedValues, s.dialogs);
  blockedFrequencies_->create();

  terminal_ = std::make_unique<Tterminal>(s.settings, key, s.clock, s.dialogs);
  terminal_->create();
  terminal_->setOwnerWindow(topoConfig_.get());

  qvez70sRegs_ = std::make_unique<Tqvez70sRegs>(topoConfig_->brand().ioDialogCaption,
                                                topoConfig_->ioValues(), s.clock, s.dialogs);
  qvez70sRegs_->create();

  const TnetworkHealth& health = topoConfig_->monitorHealth().health();
  radioHistory_ = std::make_unique<ThistoryWindow>(ThistoryWindow::Kind::Radio, health);
  rssiOverview_ = std::make_unique<ThistoryWindow>(ThistoryWindow::Kind::Overview, health);
  healthLimits_ = std::make_unique<ThealthLimitsDialog>(s.dialogs);
  for (Form* f :
       std::initializer_list<Form*>{radioHistory_.get(), rssiOverview_.get(), healthLimits_.get()})
    f->create();
  topoConfig_->monitorHealth().setWindows(radioHistory_.get(), rssiOverview_.get(),
                                          healthLimits_.get());

  splash_ = std::make_unique<TsplashScreen>(topoConfig_->brand().splashResource);
  splash_->create();

  serialLink_->setLineSink(terminal_.get());
  terminal_->setCommandSender(serialLink_.get());

  publishDialog_ = std::make_unique<TpublishDialog>(s.dialogs);
  publishDialog_->create();
  topoConfig_->monitorPublish().setParts(publishDialog_.get(), &s.ui);

  siteReport_ = std::make_unique<TsiteReportDialog>(s.dialogs, s.ui, s.clock);
  siteReport_->create();

  compareRadios_ = std::make_unique<TcompareRadiosDialog>(s.dialogs);
  compareRadios_->create();
  // SEAM: the program's TchangeRadios over the radio link goes here (or later through
  // setRadios); until one is connected, Copy says it cannot reach the radios.
  copySettings_ = std::make_unique<TcopySettingsDialog>(s.dialogs, s.ui, nullptr);
  copySettings_->create();

  networkChangeLink_ = std::make_unique<TnetworkChangeLink>(s.ui, *serialLink_);
  networkChange_ = std::make_unique<TnetworkChangeCommand>(topoConfig_->networkChangeFace(), s.dialogs, s.ui);
  networkChange_->setRadiosSource(networkChangeLink_.get());
  networkChange_->dialog().create();

  topoConfig_->setPeers({port_.get(), terminal_.get(), blockedFrequencies_.get(),
                         qvez70sRegs_.get(), splash_.get(), siteReport_.get(),
                         compareRadios_.get(), copySettings_.get(), networkChange_.get()});
}

Program::~Program() {
  // "&Exit" leaves without the close-time writes; a normal end stores the port settings.
  topoConfig_->setTransfers(nullptr);
  link_.reset();
  if (!application_.terminated()) port_->FormDestroy();
}

void Program::start() {
  topoConfig_->show();
  // A project file given on the command line (a file manager's double-click) opens at once.
  topoConfig_->projectCommands().openAtStart(context_.arguments);
}

}  // namespace z70
