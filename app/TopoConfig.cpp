#include "app/TopoConfig.h"

#include <algorithm>
#include <map>

#include "app/Application.h"
#include "app/MainWindowKeys.h"
#include "app/NetworkChangeCommand.h"
#include "app/ProgramVersion.h"
#include "app/RadioSelectionCommands.h"
#include "app/SiteReportDialog.h"
#include "diag/Terminal.h"
#include "platform/Dialogs.h"
#include "platform/SettingsStore.h"
#include "platform/Trace.h"
#include "radio/BlockedFrequencies.h"
#include "radio/PanelTexts.h"
#include "radio/ParmTable.h"
#include "radio/Qvez70sRegs.h"
#include "radio/RadioTypes.h"
#include "serial/PortWindow.h"

namespace z70 {

namespace {

namespace keys = mainwindowkeys;
constexpr const char* kClass = "TTopoConfig";
constexpr int kHintHidePause = 10000;
constexpr int kStatusBarHeight = 22;
constexpr int kTransferCancelWidth = 60;
constexpr int kHealthSummaryHeight = 20;
constexpr int kProgressGap = 2;
constexpr const char* kTransferCancelCaption = "Cancel";

// A read or write counts registers; a scan counts the IDs it has dialled.
std::string progressText(std::int32_t done, std::int32_t total, bool scanning) {
  return scanning ? std::to_string(done) + " of " + std::to_string(total) + " IDs dialled"
                  : "register " + std::to_string(done) + " of " + std::to_string(total);
}

std::string withoutAccelerators(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      // "&&" is a literal ampersand.
      if (i + 1 < s.size() && s[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += s[i];
  }
  return out;
}

// "Range 1 to 63": a field's hint names the range its checks enforce (ParmTable).
std::string rangeOf(std::int32_t parmNo, const char* between = " to ") {
  const TparmRow& row = *rowOfParm(parmNo);
  return "Range " + std::to_string(row.min) + between + std::to_string(row.max);
}

// A label beside its field: the label spans the gap up to the field and is as tall as it.
void placeLabel(Label& label, Control& field, int left, int top, int fieldLeft) {
  label.setBounds(left, top, fieldLeft - left - 4, 24);
  label.focusControl = &field;
}

}  // namespace

TTopoConfig::TTopoConfig(AppContext& ctx)
    : Form("TopoConfig"),
      ctx_(ctx),
      parmEditor_(radioParms_, ctx.dialogs),
      formValues_(parmEditor_, ctx.clock) {
  // The design's 410 by 600 window is measured with the frame and title bar, which a Qt window
  // size leaves out: the client area below the menu bar keeps its design size.
  setBounds(0, 0, kDesignClientWidth, kDesignClientHeight + 23);
  setClientSize(kDesignClientWidth, kDesignClientHeight);
  buildControls();
  buildMenus();
  applyFixedGeometry();
  attachParameterPanel();
  seams.createUntitledProject = [this] { createUntitledProject(); };
  seams.destroyOpenProject = [this] { projectCommands_.writeOpenProject(); };
  seams.recentProjectClick = [this](MenuItem& item) { projectCommands_.recentProjectClick(item); };
  seams.formMode = [this](std::uint8_t m) { FormMode(m); };
  onResize = [this] { FormResize(); };
  groupSplitter.onMoved = [this] { layout_.splitterDragged(groupSplitter.position()); };
  onCreate = [this] { FormCreate(); };
  onActivate = [this] { FormActivate(); };
  onClose = [this] { FormClose(); };
  // The window's close button and the window manager's close ask as "&Exit" does.
  onCloseQuery = [this] { return projectCommands_.mayEnd(); };
}

void TTopoConfig::buildControls() {
  for (int i = 0; i < 12; ++i)
    images.resources.push_back(":/z70/list/" + std::string(i < 10 ? "0" : "") + std::to_string(i) +
                               ".svg");

  add(logoPanel).setBounds(0, 0, kDesignClientWidth, 37);
  add(QuenvarSystemsBanner).setBounds(0, 0, 1709, 33);
  QuenvarSystemsBanner.setResource(":/z70/banner-quenvar.svg");
  add(OrvaneBanner).setBounds(0, 0, 1598, 35);
  OrvaneBanner.setResource(":/z70/banner-orvane.svg");

  add(configParms).setBounds(0, 37, 400, 515);

  add(groupParms).setBounds(8, 14, 385, 116);
  add(lGroupID);
  add(groupID).setBounds(96, 16, 89, 24);
  placeLabel(lGroupID, groupID, 8, 16, 96);
  add(lSecurityID);
  add(securityID).setBounds(96, 40, 89, 24);
  placeLabel(lSecurityID, securityID, 8, 40, 96);
  add(lRFband);
  add(rfband).setBounds(96, 64, 89, 24);
  placeLabel(lRFband, rfband, 8, 64, 96);
  add(lFlushTime);
  add(flushTime).setBounds(96, 88, 89, 24);
  placeLabel(lFlushTime, flushTime, 8, 88, 96);
  add(reTXBroadcasts).setBounds(192, 8, 180, 33);
  reTXBroadcasts.columns = 2;
  add(repeaters).setBounds(192, 48, 180, 33);
  repeaters.columns = 2;
  add(Blocked).setBounds(264, 88, 105, 25);
  Blocked.glyph = ":/z70/blocked.svg";

  add(radioParameters).setBounds(8, 128, 385, 338);
  add(lRadioID);
  add(radioID).setBounds(96, 16, 89, 24);
  placeLabel(lRadioID, radioID, 8, 16, 96);
  add(lRadioName);
  add(radioName).setBounds(96, 40, 273, 24);
  placeLabel(lRadioName, radioName, 8, 40, 96);
  add(lRetries);
  add(retries).setBounds(96, 64, 89, 24);
  placeLabel(lRetries, retries, 8, 64, 96);
  add(lBitRate);
  add(baudRate).setBounds(288, 64, 81, 24);
  placeLabel(lBitRate, baudRate, 200, 64, 288);
  add(radioMode).setBounds(8, 95, 180, 65);
  add(protocol).setBounds(8, 154, 180, 65);
  add(roaming).setBounds(8, 220, 180, 50);
  // After roaming, so that it lies above the option group it sits in.
  add(masterID).setBounds(112, 243, 73, 24);
  add(radioType).setBounds(8, 271, 180, 50);
  add(qvez70Setup).setBounds(136, 283, 43, 23);
  add(dataBits).setBounds(192, 88, 180, 32);
  dataBits.columns = 2;
  add(stopBits).setBounds(192, 121, 180, 32);
  stopBits.columns = 2;
  add(parity).setBounds(192, 154, 180, 65);
  add(handShaking).setBounds(192, 220, 180, 50);
  add(bufferMode).setBounds(192, 271, 180, 50);

  add(defaults).setBounds(8, 475, 75, 25);
  add(ok).setBounds(88, 475, 75, 25);
  add(cancel).setBounds(168, 475, 75, 25);
  cancel.setCaption("Cancel");
  add(newRadio).setBounds(248, 475, 75, 25);
  newRadio.setVisible(false);

  add(comPortStatus).setBounds(2, 493, 396, kStatusBarHeight);
  add(transferProgress);
  add(transferCancel);
  transferCancel.setCaption(kTransferCancelCaption);
  transferCancel.isCancel = true;
  placeTransferProgress();
  hideTransferProgress();
  // The middle panel is wide enough for its design text; the COM port window sets the panels'
  // texts and widths from then on.
  comPortStatus.panels = {{"", 100, false}, {"Local/Monitor", 90, false}, {"Status", 50, true}};

  add(activeGroup).setBounds(400, 37, 267, 515);
  activeGroup.columns = {{"Name", 100, true}, {"ID", 30}};
  activeGroup.popupMenu = &groupRadios;
  activeGroup.multiSelect = true;
  add(groupSplitter).setBounds(667, 37, 3, 515);
  add(allGroups).setBounds(670, 37, 0, 515);
  allGroups.sorted = true;
  // No room for the tree at the design width; the layouts show it when it has some.
  allGroups.setVisible(false);
  add(healthSummary).setVisible(false);
}

void TTopoConfig::buildMenus() {
  add(MainMenu1);
  ProjectMenu = &MainMenu1.add("ProjectMenu", "");
  configCom = &ProjectMenu->add("configCom", "");
  GetLocal = &ProjectMenu->add("GetLocal", "");
  ProjectMenu->add("N1", "-");
  projectClose = &ProjectMenu->add("projectClose", "");
  projectClose->setEnabled(false);
  projectLoad = &ProjectMenu->add("projectLoad", "");
  projectNew = &ProjectMenu->add("projectNew", "");
  siteReport = &ProjectMenu->add("siteReport", "");
  changeNetwork = &ProjectMenu->add("changeNetwork", "");
  projectExit = &ProjectMenu->add("projectExit", "");
  ProjectMenu->add("N2", "-");
  EmulateGroup1 = &ProjectMenu->add("EmulateGroup1", "Emulate Group");
  ProjectMenu->add("N3", "-");

  autoDiscover = &MainMenu1.add("autoDiscover", "");
  autoDiscovery = &autoDiscover->add("autoDiscovery", "");
  SetPollInterval = &autoDiscover->add("SetPollInterval", "");
  // The interval each item stands for is read from its caption by N051Click.
  const std::pair<const char*, const char*> intervals[] = {
      {"N101", "1.0 Seconds"},        {"N15Seconds1", "1.5 Seconds"},
      {"N20seconds1", "2.0 seconds"}, {"N25Seconds1", "2.5 Seconds"},
      {"N30Seconds1", "3.0 Seconds"}, {"N35Seconds1", "3.5 Seconds"},
      {"N40Seconds1", "4.0 Seconds"}};
  bool first = true;
  for (const auto& [name, caption] : intervals) {
    MenuItem& entry = SetPollInterval->add(name, caption);
    entry.radioItem = true;
    entry.autoCheck = true;
    entry.groupIndex = 1;
    entry.setChecked(first);
    entry.onClick = [this, &entry] { networkMonitor_.N051Click(entry); };
    first = false;
  }
  autoDiscover->add("N4", "-");
  scanNetwork = &autoDiscover->add("scanNetwork", "");
  autoDiscover->add("N5", "-");
  radioHistory = &autoDiscover->add("radioHistory", "");
  rssiOverview = &autoDiscover->add("rssiOverview", "");
  healthLimits = &autoDiscover->add("healthLimits", "");
  autoDiscover->add("N6", "-");
  exportHistory = &autoDiscover->add("exportHistory", "");
  appendPolls = &autoDiscover->add("appendPolls", "");
  publish = &autoDiscover->add("publish", "");

  Help1 = &MainMenu1.add("Help1", "");
  LogFile = &Help1->add("LogFile", "Log File");
  terminalWindow = &Help1->add("terminalWindow", "");
  About1 = &Help1->add("About1", "About");

  add(groupRadios);
  Delete1 = &groupRadios.add("Delete1", "");
  getRemote = &groupRadios.add("getRemote", "");
  setRemote = &groupRadios.add("setRemote", "");
  ResetRadio = &groupRadios.add("ResetRadio", "");
  compareRadios = &groupRadios.add("compareRadios", "&Compare Radios...");
  copySettings = &groupRadios.add("copySettings", "Cop&y Settings to Radios...");

  configCom->onClick = [this] { configComClick(); };
  projectExit->onClick = [this] { projectExitClick(); };
  projectNew->onClick = [this] { projectCommands_.projectNewClick(); };
  projectLoad->onClick = [this] { projectCommands_.projectLoadClick(); };
  siteReport->onClick = [this] { siteReportClick(); };
  changeNetwork->onClick = [this] {
    if (peers_.networkChange) peers_.networkChange->choose();
  };
  projectClose->onClick = [this] { projectCommands_.projectCloseClick(); };
  Delete1->onClick = [this] { radioList_.Delete1Click(); };
  // Live values: the program's radio link connects here (null: the project's values).
  compareRadios->onClick = [this] {
    compareRadiosClick(radioList_, peers_.compareRadios, ctx_.dialogs, nullptr);
  };
  copySettings->onClick = [this] {
    copySettingsClick(radioList_, monitorHealth_.lastRunTree(), peers_.copySettings,
                      ctx_.dialogs);
  };
  newRadio.onClick = [this] { radioList_.newRadioClick(); };
  activeGroup.onMouseDown = [this](int row) { radioList_.activeGroupMouseDown(row); };
  EmulateGroup1->onClick = [this] { EmulateGroup1Click(); };
  LogFile->onClick = [this] { LogFileClick(); };
  terminalWindow->onClick = [this] { terminalWindowClick(); };
  About1->onClick = [this] { About1Click(); };
  transferCancel.onClick = [this] { transferCancelClick(); };
  autoDiscovery->onClick = [this] { networkMonitor_.discoverThisClick(); };
  scanNetwork->onClick = [this] { networkScan_.scanNetworkClick(); };
  cancel.onClick = [this] { networkMonitor_.discoverThisClick(); };
  radioHistory->onClick = [this] { monitorHealth_.radioHistoryClick(); };
  rssiOverview->onClick = [this] { monitorHealth_.rssiOverviewClick(); };
  healthLimits->onClick = [this] { monitorHealth_.healthLimitsClick(); };
  exportHistory->onClick = [this] { monitorHealth_.exportHistoryClick(); };
  appendPolls->onClick = [this] { monitorHealth_.appendPollsClick(); };
  publish->onClick = [this] { monitorPublish_.publishClick(); };
  activeGroup.onDblClick = [this] { monitorHealth_.radioHistoryClick(); };
  activeGroup.onColumnClick = [this](int column) { radioList_.sortByColumn(column); };
}

void TTopoConfig::FormCreate() {
  Trace::write(kClass, "formCreate", "start");
  // 1. The design's radio type entries give way to the brand's.
  radioType.setItems({});

  // 2. The brand follows the executable's path as invoked.
  brand_ = TbrandProfile::forExecutablePath(ctx_.executablePath);

  // 3. Apply it.
  applyProfile();

  // 4. Only the first argument can carry the switch.
  emulate = emulateSwitchGiven(ctx_.arguments);
  EmulateGroup1->setVisible(emulate);

  // 5. Application and window.
  ctx_.application.setIconImage(brand_.iconImage);
  ctx_.application.setHintHidePause(kHintHidePause);
  ctx_.application.setTitle(brand_.productLabel + " Configurator");
  logoPanel.setHeight(brand_.bannerHeight);
  configMode = 0;
  setCaption(brand_.productLabel);

  // 6. Captions and list entries of the parameter panel.
  configParms.setCaption("Radio Configuration Parameters");
  groupParms.setCaption("Group Parameters");
  radioParameters.setCaption("Radio Parameters");
  // The fields' labels and the selectors' captions are the parameters' own labels.
  for (Label* l : {&lGroupID, &lSecurityID, &lFlushTime, &lRFband, &lRadioID, &lRetries, &lBitRate})
    l->setCaption(std::string(rowOfControl(*this, *l->focusControl)->label));
  for (const TparmRow& row : parmRows())
    if (row.kind == TparmKind::Selector) (this->*row.selector).setCaption(std::string(row.label));
  lRadioName.setCaption(std::string(panelText::radioName));
  radioType.setCaption(brand_.modelKey);
  defaults.setCaption("Defaults");
  newRadio.setCaption(std::string(panelText::newRadio));
  ok.setCaption("Set Radio");
  Blocked.setCaption("Blocked MHz");
  qvez70Setup.setCaption("&Setup");

  // 7. Menu captions.
  autoDiscover->setCaption("&Online Monitor");
  autoDiscovery->setCaption("&Monitor");
  configCom->setCaption("C&onfigure COM Port...");
  Delete1->setCaption("&Delete");
  GetLocal->setCaption("&Get Local Radio Parameters");
  getRemote->setCaption("Get Radio Parameters");
  Help1->setCaption("&Help");
  projectClose->setCaption("&Close Project");
  projectExit->setCaption("&Exit");
  projectLoad->setCaption("&Load Project...");
  projectNew->setCaption("&Create New Project...");
  siteReport->setCaption("Site &Report...");
  changeNetwork->setCaption("Change Network Se&ttings...");
  changeNetwork->setHint("Needs a project file and the radio link free: monitoring stopped");
  ProjectMenu->setCaption("&Project");
  ResetRadio->setCaption("&Reset");
  SetPollInterval->setCaption("Set Poll Interval...");
  scanNetwork->setCaption("Scan &Network...");
  radioHistory->setCaption("Radio &History...");
  rssiOverview->setCaption("RSSI &Overview...");
  healthLimits->setCaption("Health &Limits...");
  exportHistory->setCaption("&Export Monitoring History...");
  appendPolls->setCaption("&Append Polls to CSV File...");
  publish->setCaption("&Publish...");
  setRemote->setCaption("Set Parameters");
  terminalWindow->setCaption("&Terminal...");

  // 8. Project file dialogs.
  projectFilter = "QV Z70 Projects|*.Z70";
  projectDefaultExt = "Z70";

  // 9. Hints.
  groupID.setHint("All radios must have the same group ID to communicate. " + rangeOf(pnGroupID) +
                  ".");
  securityID.setHint("Each group of radios must be assigned a unique security ID code. " +
                     rangeOf(pnSecurityID));
  rfband.setHint("All radios must use the same frequency band. Range 1 to 4");
  flushTime.setHint(
      "Period of time (in seconds) the network table is to be kept before flushing. " +
      rangeOf(pnFlushTime));
  repeaters.setHint("Set to Yes if there are any repeaters in the radio group.");
  reTXBroadcasts.setHint("Set to Yes for Master to retransmit broadcasted packets.");
  Blocked.setHint("Edit frequencies to avoid in the ISM band");
  radioID.setHint("Each radio within a group must have a unique ID. " + rangeOf(pnRadioID, "-"));
  retries.setHint("Number of retries before a frame is discarded. " + rangeOf(pnRetries));
  baudRate.setHint("Serial port baud rate.");
  radioMode.setHint("Operating mode of Radio.");
  roaming.setHint("Enable to allow Slave radio to acquire any Master/Repeater radio.");
  protocol.setHint("Serial port protocol to enable auto-routing.");
  bufferMode.setHint("The radio buffers data as characters or packets");
  dataBits.setHint("The number of data bits per character");
  stopBits.setHint("Serial stop bits per character");
  parity.setHint("Parity of the characters sent and received");
  handShaking.setHint("Use RTS-CTS handshaking");
  defaults.setHint("Sets factory defaults in all parameters");
  ok.setHint("Sends the parameters to the Radio");
  cancel.setHint("Stops the radio network monitoring process");

  // 10. Per-user settings: the executable's folder, the recent projects, the column width.
  readSettings();

  // 11. Items no command shows yet.
  LogFile->setVisible(false);
  SetPollInterval->setVisible(false);

  // 12.
  Trace::write(kClass, "formCreate", "Version: " + std::string(versionText));

  // 13. The untitled project.
  if (seams.createUntitledProject) seams.createUntitledProject();

  // 14. Factory defaults into the panel, as the button does.
  defaults.click();

  // 15.
  radioMode.setItemIndex(0);

  // 16. The layout for configMode (0 selects the local layout).
  if (seams.formMode) seams.formMode(configMode);

  // 17. The monitor thread.
  if (seams.createMonitor) seams.createMonitor();
}

void TTopoConfig::applyProfile() {
  radioType.setItems({brand_.radioTypeNames[0], brand_.radioTypeNames[1]});
  QuenvarSystemsBanner.setVisible(brand_.bannerName == QuenvarSystemsBanner.name());
  OrvaneBanner.setVisible(brand_.bannerName == OrvaneBanner.name());
  splashPending = brand_.showSplash;
}

void TTopoConfig::readSettings() {
  // The key is closed when it goes out of scope, whatever happens here.
  std::unique_ptr<SettingsKey> key = ctx_.settings.openUserKey(brand_.settingsKey, true);
  if (!key) return;  // not reported: the reads would fail and leave the defaults
  key->writeString(keys::kLogs, folderOf(ctx_.executablePath));
  for (int n = 1; n <= keys::kRecentFiles; ++n) {
    std::string path = key->readString(keys::recentFile(n));
    if (path.empty()) break;
    addRecentProject(n, path);
  }
  if (auto w = key->readInteger(keys::kGroupNameWidth)) gpNameWidth = *w;
}

void TTopoConfig::addRecentProject(int n, const std::string& path) {
  MenuItem& item = ProjectMenu->add(keys::recentFile(n), path);
  item.captionIsPath = true;
  item.shortcut = "Ctrl+" + std::to_string(n);
  item.setEnabled(true);
  item.setChecked(false);
  item.onClick = [this, &item] {
    if (seams.recentProjectClick) seams.recentProjectClick(item);
  };
}

void TTopoConfig::FormActivate() {
  if (!activatedOnce_) {
    activatedOnce_ = true;
    if (splashPending) {
      splashPending = false;
      if (peers_.splash) peers_.splash->show();
    }
  }
  bool unsaved = (peers_.ioDialog && peers_.ioDialog->hasUnsavedChanges()) ||
                 (peers_.blockedFrequencies && peers_.blockedFrequencies->hasUnsavedChanges());
  if (!unsaved) return;
  newRadio.setCaption("Save Radio");
  // The mark now lives in the caption; the next activation must not set it again after a save.
  if (peers_.ioDialog) peers_.ioDialog->changesTaken();
  if (peers_.blockedFrequencies) peers_.blockedFrequencies->changesTaken();
}

void TTopoConfig::FormClose() {
  // The layout logic must not run while the window goes away.
  onResize = nullptr;
  if (seams.destroyOpenProject) seams.destroyOpenProject();

  std::unique_ptr<SettingsKey> key = ctx_.settings.openUserKey(brand_.settingsKey, false);
  if (!key) return;
  // A failing write ends the writing silently, as an error caught around them all would.
  bool ok = key->writeInteger(keys::kProjectHeight, height()) &&
            key->writeInteger(keys::kProjectWidth, width());
  if (ok && peers_.terminal)
    ok = key->writeInteger(Tterminal::kKeyWidth, peers_.terminal->width()) &&
         key->writeInteger(Tterminal::kKeyHeight, peers_.terminal->height());
  ok = ok && key->writeInteger(keys::kTreeWidth, allGroups.width()) &&
       key->writeInteger(keys::kGroupNameWidth, gpNameWidth);
  (void)ok;
}

void TTopoConfig::About1Click() {
  ctx_.dialogs.info(brand_.productLabel + ", version " + std::string(programVersion()));
}

void TTopoConfig::siteReportClick() {
  const Tproject* project = currentProject();
  if (!project || !project->hasFile()) {
    ctx_.dialogs.error("Open a project first: a site report is made of a project file.");
    return;
  }
  if (!peers_.siteReport) return;
  // Anything kept back reaches the file first, so the report shows what the radios said.
  project->flushReplies();
  const TnetworkHealth& health = monitorHealth_.health();
  TsiteReportSource source;
  source.projectFile = project->fileName().string();
  source.names = project->names();
  source.programVersion = std::string(programVersion());
  source.history.reserve(health.history().size());
  for (size_t i = 0; i < health.history().size(); ++i)
    source.history.push_back(health.history().at(i));
  source.limits = health.limits();
  source.runTree = monitorHealth_.lastRunTree();
  peers_.siteReport->open(std::move(source));
}

void TTopoConfig::projectExitClick() {
  // Unsaved radio edits are not dropped without a word; Cancel keeps the program running.
  if (!projectCommands_.mayEnd()) return;
  // No close handler on this path; but the open project's group parameters and blocked
  // frequencies are the user's edits and are written, as when the window closes.
  if (seams.terminateMonitor) seams.terminateMonitor();
  projectCommands_.writeOpenProject();
  ctx_.application.terminate();
}

void TTopoConfig::configComClick() {
  if (peers_.comPort) peers_.comPort->show();
}

void TTopoConfig::terminalWindowClick() {
  if (peers_.terminal) peers_.terminal->show();
}

void TTopoConfig::LogFileClick() {
  LogFile->setChecked(!LogFile->checked());
  if (LogFile->checked() && seams.startLogging)
    seams.startLogging(brand_.productLabel, std::string(versionText));
  if (seams.setPortLogEnabled) seams.setPortLogEnabled(LogFile->checked());
}

void TTopoConfig::EmulateGroup1Click() {
  // Choosing the item has no effect.
}

void TTopoConfig::applyFixedGeometry() {
  radioParameters.setHeight(radioType.top() + radioType.height() + 5);
  radioMode.setTop(dataBits.top());
  radioMode.setLeft(protocol.left());
  groupParms.setHeight(Blocked.top() + Blocked.height() + 5);
  radioParameters.setTop(groupParms.top() + groupParms.height() + 5);
  defaults.setTop(radioParameters.top() + radioParameters.height() + 5);
  for (Button* b : {&ok, &cancel, &newRadio}) b->setTop(defaults.top());
}

void TTopoConfig::alignControls() {
  const int w = clientWidth();
  const int h = clientHeight();
  const int below = h - logoPanel.height();
  logoPanel.setWidth(w);
  configParms.setBounds(0, logoPanel.height(), configParms.width(), below);
  comPortStatus.setTop(below - comPortStatus.height());
  placeTransferProgress();
  // While monitoring, a line under the list and the tree summarises the last poll cycle.
  const int summary = healthSummary.visible() ? kHealthSummaryHeight : 0;
  for (Control* c : std::initializer_list<Control*>{&activeGroup, &groupSplitter, &allGroups}) {
    c->setTop(logoPanel.height());
    c->setHeight(below - summary);
  }
  layout_.alignHorizontally();
  healthSummary.setBounds(activeGroup.left() + 4, logoPanel.height() + below - summary,
                          std::max(0, w - activeGroup.left() - 8), summary);
}

// ---- Layouts

void TTopoConfig::FormMode(std::uint8_t m) {
  layout_.formMode(m);
  // 9. The COM port window reaches the panel through these; at start-up it does not exist
  // yet, and setPeers registers once it does.
  registerWithPortWindow();
  if (auto* port = dynamic_cast<TPort*>(peers_.comPort); port && port->pollInterval == 0)
    port->pollInterval = 1000;
}

void TTopoConfig::FormResize() {
  layout_.formResize();
}

void TTopoConfig::groupSplitterMoved() {
  layout_.groupSplitterMoved();
}

void TTopoConfig::mainFormProcsEnable(bool enable) {
  autoDiscovery->setEnabled(enable);
  configCom->setEnabled(enable);
  GetLocal->setEnabled(enable);
  ok.setEnabled(enable);
}

void TTopoConfig::placeTransferProgress() {
  // The COM port settings (the status bar's first panel) stay in view.
  const Bounds& bar = comPortStatus.bounds();
  const int left = bar.left + bar.width / 3 + kProgressGap;
  const int cancelLeft = bar.left + bar.width - kTransferCancelWidth;
  transferProgress.setBounds(left, bar.top, cancelLeft - kProgressGap - left, bar.height);
  transferCancel.setBounds(cancelLeft, bar.top, kTransferCancelWidth, bar.height);
}

void TTopoConfig::showTransferProgress(std::int32_t done, std::int32_t total) {
  transferProgress.setProgress(done, total,
                               total > 0 ? progressText(done, total, networkScan_.scanning()) : "");
  transferProgress.setVisible(true);
  transferCancel.setVisible(true);
  transferCancel.setEnabled(true);
}

void TTopoConfig::hideTransferProgress() {
  transferCancel.setEnabled(false);
  transferCancel.setVisible(false);
  transferProgress.setVisible(false);
  transferProgress.setProgress(0, 0, "");
  radioList_.transferEnded();
}

void TTopoConfig::transferCancelClick() {
  // One press is enough; the list's end hides the bar.
  transferCancel.setEnabled(false);
  if (transfers_) transfers_->cancelTransfer();
}

void TTopoConfig::setPeers(const Peers& p) {
  peers_ = p;
  if (auto* port = dynamic_cast<TPort*>(peers_.comPort)) {
    port->mainFormProcsEnable = [this](bool on) { mainFormProcsEnable(on); };
    // The status bar says "Monitoring" (or "Publishing") while "&Monitor" carries its tick.
    port->monitorMode = [this] { return networkMonitor_.statusText(); };
    // A run that the port's loss ended goes on when the port is back.
    port->portBack = [this] { networkMonitor_.portBack(); };
  }
  registerWithPortWindow();
  // The port window opened its port before it knew this status bar: show its summary now.
  if (auto* port = dynamic_cast<TPort*>(peers_.comPort)) port->showStatus();
}

void TTopoConfig::registerWithPortWindow() {
  auto* port = dynamic_cast<TPort*>(peers_.comPort);
  if (!port) return;
  port->registerMainWindow(comPortStatus);
}

// ---- The project and the parameter panel

void TTopoConfig::createUntitledProject() {
  projectCommands_.createUntitledProject();
}

void TTopoConfig::setFormValue(std::int32_t parmNo, std::int32_t value, const std::string& text) {
  formValues_.setFormValue(parmNo, value, text);
}

TradioSettings TTopoConfig::settingsToWrite(std::int32_t radioId) {
  return formValues_.settingsToWrite(radioId);
}

void TTopoConfig::attachParameterPanel() {
  radioParms_.commands = {&activeGroup, GetLocal, getRemote, setRemote, ResetRadio};
  radioParms_.io = ioValues_.controls();

  TparmSeams& s = parmEditor_.seams;
  s.configMode = [this] {
    return static_cast<TconfigMode>(configMode == 0 ? cfgLocal : configMode);
  };
  s.monitorBusy = [this] { return transfers_ && transfers_->monitorBusy(); };
  s.monitoring = [this] { return transfers_ && transfers_->isMonitoring(); };
  s.mainFormProcsEnable = [this](bool on) { mainFormProcsEnable(on); };
  using Start = void (TradioTransfers::*)(const TpollArray&);
  auto start = [this](Start command) {
    return [this, command](const TpollArray& radios) {
      if (transfers_) (transfers_->*command)(radios);
    };
  };
  s.startGetLocalParamsTask = start(&TradioTransfers::startGetLocalParamsTask);
  // A write takes its values now, on this thread: what the user does while it runs (select
  // another radio, edit, close the project) does not reach the radio.
  using StartWrite = void (TradioTransfers::*)(const TpollArray&, const TradioSettings&);
  auto startWrite = [this](StartWrite command) {
    return [this, command](const TpollArray& radios) {
      if (!transfers_ || radios.empty()) return;
      (transfers_->*command)(radios, settingsToWrite(radios.front().radioId));
    };
  };
  s.startSetRadioTask = startWrite(&TradioTransfers::startSetRadioTask);
  s.panelSettings = [this] { return formValues_.panelSettings(); };
  s.startGetRemoteTask = start(&TradioTransfers::startGetRemoteTask);
  s.startSetRemoteTask = startWrite(&TradioTransfers::startSetRemoteTask);
  s.startResetRemoteTask = start(&TradioTransfers::startResetRemoteTask);
  s.startSetRenumberedTask = [this](const TpollEntry& answering, std::int32_t radioID) {
    if (transfers_) transfers_->startSetRemoteTask({answering}, settingsToWrite(radioID));
  };
  // The dialog's Defaults also clears its change mark; without the dialog only the values.
  s.ioDefaults = [this] {
    if (peers_.ioDialog)
      peers_.ioDialog->defaultsClick();
    else
      ioValues_.defaultsClick();
  };
  s.showIoDialog = [this] {
    if (peers_.ioDialog) peers_.ioDialog->show();
  };
  s.showBlockedDialog = [this] {
    if (peers_.blockedFrequencies) peers_.blockedFrequencies->show();
  };
  parmEditor_.setProject(&radioList_);
  s.blockedDialogVisible = [this] {
    return peers_.blockedFrequencies && peers_.blockedFrequencies->visible();
  };
  s.refreshBlockedDialog = [this] {
    if (peers_.blockedFrequencies) peers_.blockedFrequencies->fill_out_form();
  };
  parmEditor_.attach();
}

std::string TTopoConfig::accessibleName(const Control& c) const {
  for (const Control* other : controls()) {
    auto* label = dynamic_cast<const Label*>(other);
    if (label && label->focusControl == &c) return withoutAccelerators(label->caption());
  }
  if (auto* l = dynamic_cast<const Label*>(&c); l && !l->caption().empty())
    return withoutAccelerators(l->caption());
  if (auto* g = dynamic_cast<const RadioGroup*>(&c)) return withoutAccelerators(g->caption());
  if (auto* b = dynamic_cast<const Button*>(&c)) return withoutAccelerators(b->caption());
  if (auto* m = dynamic_cast<const MenuItem*>(&c)) return withoutAccelerators(m->caption());
  if (auto* x = dynamic_cast<const CheckBox*>(&c)) return withoutAccelerators(x->caption());
  // Controls without a caption or a label of their own.
  static const std::map<std::string, std::string> fixed = {
      {"masterID", "Master ID"},
      {"logoPanel", "Banner"},
      {"QuenvarSystemsBanner", "Quenvar Systems banner"},
      {"OrvaneBanner", "ORVANE banner"},
      {"comPortStatus", "COM port status"},
      {"transferProgress", "Transfer progress"},
      {"activeGroup", "Radio list"},
      {"groupSplitter", "Splitter between radio list and group tree"},
      {"allGroups", "Group tree"},
      {"healthSummary", "Poll cycle summary"},
  };
  auto it = fixed.find(c.name());
  return it == fixed.end() ? std::string() : it->second;
}

}  // namespace z70
