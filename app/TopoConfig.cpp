#include "app/TopoConfig.h"

#include <algorithm>
#include <map>
#include <string_view>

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

// The menus: one declaration per item, read by creation (name, place, order), wiring (handler)
// and FormCreate (caption). To add an item, add its line here; give it a slot only when code
// must reach it by name.
enum class Under { MainMenu, Project, Monitor, Help, RadioPopup };
using Slot = MenuItem* TTopoConfig::*;
using Handler = void (*)(TTopoConfig&);

struct TmenuDecl {
  Under parent;
  const char* name;
  const char* caption;
  Handler onClick = nullptr;
  Slot slot = nullptr;
  // The caption is given when the item is made (separators and a few items), not by FormCreate.
  bool captionAtCreation = false;
  const char* hint = nullptr;
};

const TmenuDecl kMenu[] = {
    {Under::MainMenu, "ProjectMenu", "&Project", nullptr, &TTopoConfig::ProjectMenu},
    {Under::Project, "configCom", "C&onfigure COM Port...",
     [](TTopoConfig& w) { w.configComClick(); }, &TTopoConfig::configCom},
    {Under::Project, "GetLocal", "&Get Local Radio Parameters", nullptr, &TTopoConfig::GetLocal},
    {Under::Project, "N1", "-", nullptr, nullptr, true},
    {Under::Project, "projectClose", "&Close Project",
     [](TTopoConfig& w) { w.projectCommands().projectCloseClick(); }, &TTopoConfig::projectClose},
    {Under::Project, "projectLoad", "&Load Project...",
     [](TTopoConfig& w) { w.projectCommands().projectLoadClick(); }, &TTopoConfig::projectLoad},
    {Under::Project, "projectNew", "&Create New Project...",
     [](TTopoConfig& w) { w.projectCommands().projectNewClick(); }, &TTopoConfig::projectNew},
    {Under::Project, "siteReport", "Site &Report...", [](TTopoConfig& w) { w.siteReportClick(); },
     &TTopoConfig::siteReport},
    {Under::Project, "changeNetwork", "Change Network Se&ttings...",
     [](TTopoConfig& w) { w.changeNetworkClick(); }, &TTopoConfig::changeNetwork, false,
     "Needs a project file and the radio link free: monitoring stopped"},
    {Under::Project, "projectExit", "&Exit", [](TTopoConfig& w) { w.projectExitClick(); },
     &TTopoConfig::projectExit},
    {Under::Project, "N2", "-", nullptr, nullptr, true},
    {Under::Project, "EmulateGroup1", "Emulate Group",
     [](TTopoConfig& w) { w.EmulateGroup1Click(); }, &TTopoConfig::EmulateGroup1, true},
    {Under::Project, "N3", "-", nullptr, nullptr, true},

    {Under::MainMenu, "autoDiscover", "&Online Monitor", nullptr, &TTopoConfig::autoDiscover},
    {Under::Monitor, "autoDiscovery", "&Monitor",
     [](TTopoConfig& w) { w.networkMonitor().discoverThisClick(); }, &TTopoConfig::autoDiscovery},
    // Its seven interval items are made with it (buildPollIntervals).
    {Under::Monitor, "SetPollInterval", "Set Poll Interval...", nullptr,
     &TTopoConfig::SetPollInterval},
    {Under::Monitor, "N4", "-", nullptr, nullptr, true},
    {Under::Monitor, "scanNetwork", "Scan &Network...",
     [](TTopoConfig& w) { w.networkScan().scanNetworkClick(); }, &TTopoConfig::scanNetwork},
    {Under::Monitor, "N5", "-", nullptr, nullptr, true},
    {Under::Monitor, "radioHistory", "Radio &History...",
     [](TTopoConfig& w) { w.monitorHealth().radioHistoryClick(); }, &TTopoConfig::radioHistory},
    {Under::Monitor, "rssiOverview", "RSSI &Overview...",
     [](TTopoConfig& w) { w.monitorHealth().rssiOverviewClick(); }, &TTopoConfig::rssiOverview},
    {Under::Monitor, "healthLimits", "Health &Limits...",
     [](TTopoConfig& w) { w.monitorHealth().healthLimitsClick(); }, &TTopoConfig::healthLimits},
    {Under::Monitor, "N6", "-", nullptr, nullptr, true},
    {Under::Monitor, "exportHistory", "&Export Monitoring History...",
     [](TTopoConfig& w) { w.monitorHealth().exportHistoryClick(); }, &TTopoConfig::exportHistory},
    {Under::Monitor, "appendPolls", "&Append Polls to CSV File...",
     [](TTopoConfig& w) { w.monitorHealth().appendPollsClick(); }, &TTopoConfig::appendPolls},
    {Under::Monitor, "publish", "&Publish...",
     [](TTopoConfig& w) { w.monitorPublish().publishClick(); }, &TTopoConfig::publish},

    {Under::MainMenu, "Help1", "&Help", nullptr, &TTopoConfig::Help1},
    {Under::Help, "LogFile", "Log File", [](TTopoConfig& w) { w.LogFileClick(); },
     &TTopoConfig::LogFile, true},
    {Under::Help, "terminalWindow", "&Terminal...", [](TTopoConfig& w) { w.terminalWindowClick(); },
     &TTopoConfig::terminalWindow},
    {Under::Help, "About1", "About", [](TTopoConfig& w) { w.About1Click(); }, &TTopoConfig::About1,
     true},

    // The radio list's popup menu.
    {Under::RadioPopup, "Delete1", "&Delete", [](TTopoConfig& w) { w.radioList().Delete1Click(); },
     &TTopoConfig::Delete1},
    {Under::RadioPopup, "getRemote", "Get Radio Parameters", nullptr, &TTopoConfig::getRemote},
    {Under::RadioPopup, "setRemote", "Set Parameters", nullptr, &TTopoConfig::setRemote},
    {Under::RadioPopup, "ResetRadio", "&Reset", nullptr, &TTopoConfig::ResetRadio},
    {Under::RadioPopup, "compareRadios", "&Compare Radios...",
     [](TTopoConfig& w) { w.compareRadiosItemClick(); }, &TTopoConfig::compareRadios},
    {Under::RadioPopup, "copySettings", "Cop&y Settings to Radios...",
     [](TTopoConfig& w) { w.copySettingsItemClick(); }, &TTopoConfig::copySettings},
};

// The menu an item is made under; the submenus exist by then, being declared before their items.
MenuItem& parentOf(TTopoConfig& w, Under u) {
  switch (u) {
    case Under::MainMenu:
      return w.MainMenu1;
    case Under::Project:
      return *w.ProjectMenu;
    case Under::Monitor:
      return *w.autoDiscover;
    case Under::Help:
      return *w.Help1;
    case Under::RadioPopup:
      break;
  }
  return w.groupRadios;
}

}  // namespace

// TmainWindowLink over this window and its parts.
class TTopoConfig::LinkFace : public TmainWindowLink {
 public:
  explicit LinkFace(TTopoConfig& w) : w_(w) {}
  void setFormValue(int32_t parmNo, int32_t value, const std::string& text) override {
    w_.setFormValue(parmNo, value, text);
  }
  void mainFormProcsEnable(bool enabled) override { w_.mainFormProcsEnable(enabled); }
  void enableMainWindow(bool enabled) override { w_.setEnabled(enabled); }
  void showProgress(int32_t done, int32_t total) override { w_.showTransferProgress(done, total); }
  void hideProgress() override { w_.hideTransferProgress(); }
  void markPolledRadio(const TpollRecord& poll) override { w_.networkMonitor_.pollEnded(poll); }
  void discoverThisCleanup() override { w_.networkMonitor_.discoverThisCleanup(); }
  void scanFound(const TscanHit& hit) override { w_.networkScan_.scanFound(hit); }
  void scanEnded(TlistEnd end, int32_t dialled) override {
    w_.networkScan_.scanEnded(end, dialled);
  }

 private:
  TTopoConfig& w_;
};

TTopoConfig::~TTopoConfig() = default;

TmainWindowLink& TTopoConfig::linkFace() {
  return *linkFace_;
}

TTopoConfig::TTopoConfig(AppContext& ctx)
    : Form("TopoConfig"),
      ctx_(ctx),
      linkFace_(std::make_unique<LinkFace>(*this)),
      parmEditor_(radioParms_, ctx.dialogs),
      formValues_(parmEditor_, ctx.clock) {
  wireControls();
  // Hidden until a transfer runs; hiding also tells the radio list, which exists from here.
  hideTransferProgress();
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

bool TTopoConfig::build() {
  // The design's 410 by 600 window is measured with the frame and title bar, which a Qt window
  // size leaves out: the client area below the menu bar keeps its design size.
  setBounds(0, 0, kDesignClientWidth, kDesignClientHeight + 23);
  setClientSize(kDesignClientWidth, kDesignClientHeight);
  buildControls();
  buildMenus();
  return true;
}

// ---- The faces of the window its parts are given

TformLayout::Window TTopoConfig::layoutFace() {
  return {*this,       *this,      ctx_.settings, brand_,      configMode,    panel,      logoPanel,
          configParms, groupParms, lSecurityID,   lRFband,     lFlushTime,    lRadioName, lRetries,
          lBitRate,    cancel,     comPortStatus, activeGroup, groupSplitter, allGroups};
}

TradioList::Window TTopoConfig::listFace() {
  return {ctx_.dialogs, ctx_.clock, configMode, panel,         parmEditor_,  radioParms_,
          activeGroup,  allGroups,  cancel,     autoDiscovery, projectClose, monitorHealth_};
}

TprojectCommands::Window TTopoConfig::projectFace() {
  return {*this,        *this,         ctx_.dialogs,  ctx_.settings,    brand_,      configMode,
          panel,        parmEditor_,   radioParms_,   projectNew,       projectLoad, projectClose,
          autoDiscover, autoDiscovery, projectFilter, projectDefaultExt};
}

TmonitorHealth::Window TTopoConfig::healthFace() {
  return {*this, ctx_.dialogs, ctx_.settings, brand_, healthSummary, appendPolls};
}

TmonitorPublish::Window TTopoConfig::publishFace() {
  return {ctx_.dialogs, ctx_.settings, brand_, peers_.comPort};
}

TnetworkMonitor::Window TTopoConfig::monitorFace() {
  return {*this,  layout_,       parmEditor_, configMode, gpNameWidth, activeGroup, panel.ok,
          cancel, autoDiscovery, configCom,   GetLocal,   Delete1,     transfers_,  peers_.comPort};
}

TnetworkChangeCommand::Window TTopoConfig::networkChangeFace() {
  return {projectCommands_, transfers_, monitorHealth_, *this, radioList_, panel.radioName,
          formValues_};
}

TnetworkScan::Window TTopoConfig::scanFace() {
  return {ctx_.dialogs, *this, projectCommands_, panel, radioParms_, transfers_};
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
  add(panel.groupID).setBounds(96, 16, 89, 24);
  placeLabel(lGroupID, panel.groupID, 8, 16, 96);
  add(lSecurityID);
  add(panel.securityID).setBounds(96, 40, 89, 24);
  placeLabel(lSecurityID, panel.securityID, 8, 40, 96);
  add(lRFband);
  add(panel.rfband).setBounds(96, 64, 89, 24);
  placeLabel(lRFband, panel.rfband, 8, 64, 96);
  add(lFlushTime);
  add(panel.flushTime).setBounds(96, 88, 89, 24);
  placeLabel(lFlushTime, panel.flushTime, 8, 88, 96);
  add(panel.reTXBroadcasts).setBounds(192, 8, 180, 33);
  panel.reTXBroadcasts.columns = 2;
  add(panel.repeaters).setBounds(192, 48, 180, 33);
  panel.repeaters.columns = 2;
  add(panel.Blocked).setBounds(264, 88, 105, 25);
  panel.Blocked.glyph = ":/z70/blocked.svg";

  add(panel.radioParameters).setBounds(8, 128, 385, 338);
  add(lRadioID);
  add(panel.radioID).setBounds(96, 16, 89, 24);
  placeLabel(lRadioID, panel.radioID, 8, 16, 96);
  add(lRadioName);
  add(panel.radioName).setBounds(96, 40, 273, 24);
  placeLabel(lRadioName, panel.radioName, 8, 40, 96);
  add(lRetries);
  add(panel.retries).setBounds(96, 64, 89, 24);
  placeLabel(lRetries, panel.retries, 8, 64, 96);
  add(lBitRate);
  add(panel.baudRate).setBounds(288, 64, 81, 24);
  placeLabel(lBitRate, panel.baudRate, 200, 64, 288);
  add(panel.radioMode).setBounds(8, 95, 180, 65);
  add(panel.protocol).setBounds(8, 154, 180, 65);
  add(panel.roaming).setBounds(8, 220, 180, 50);
  // After roaming, so that it lies above the option group it sits in.
  add(panel.masterID).setBounds(112, 243, 73, 24);
  add(panel.radioType).setBounds(8, 271, 180, 50);
  add(panel.qvez70Setup).setBounds(136, 283, 43, 23);
  add(panel.dataBits).setBounds(192, 88, 180, 32);
  panel.dataBits.columns = 2;
  add(panel.stopBits).setBounds(192, 121, 180, 32);
  panel.stopBits.columns = 2;
  add(panel.parity).setBounds(192, 154, 180, 65);
  add(panel.handShaking).setBounds(192, 220, 180, 50);
  add(panel.bufferMode).setBounds(192, 271, 180, 50);

  add(panel.defaults).setBounds(8, 475, 75, 25);
  add(panel.ok).setBounds(88, 475, 75, 25);
  add(cancel).setBounds(168, 475, 75, 25);
  cancel.setCaption("Cancel");
  add(panel.newRadio).setBounds(248, 475, 75, 25);
  panel.newRadio.setVisible(false);

  add(comPortStatus).setBounds(2, 493, 396, kStatusBarHeight);
  add(transferProgress);
  add(transferCancel);
  transferCancel.setCaption(kTransferCancelCaption);
  transferCancel.isCancel = true;
  placeTransferProgress();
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
  add(groupRadios);
  for (const TmenuDecl& d : kMenu) {
    MenuItem& item = parentOf(*this, d.parent).add(d.name, d.captionAtCreation ? d.caption : "");
    if (d.slot) this->*d.slot = &item;
    if (d.onClick) item.onClick = [this, onClick = d.onClick] { onClick(*this); };
    if (d.name == std::string_view("SetPollInterval")) buildPollIntervals(item);
  }
  projectClose->setEnabled(false);
}

void TTopoConfig::buildPollIntervals(MenuItem& menu) {
  // The interval each item stands for is read from its caption by N051Click.
  const std::pair<const char*, const char*> intervals[] = {
      {"N101", "1.0 Seconds"},        {"N15Seconds1", "1.5 Seconds"},
      {"N20seconds1", "2.0 seconds"}, {"N25Seconds1", "2.5 Seconds"},
      {"N30Seconds1", "3.0 Seconds"}, {"N35Seconds1", "3.5 Seconds"},
      {"N40Seconds1", "4.0 Seconds"}};
  bool first = true;
  for (const auto& [name, caption] : intervals) {
    MenuItem& entry = menu.add(name, caption);
    entry.radioItem = true;
    entry.autoCheck = true;
    entry.groupIndex = 1;
    entry.setChecked(first);
    entry.onClick = [this, &entry] { networkMonitor_.N051Click(entry); };
    first = false;
  }
}

void TTopoConfig::captionMenus() {
  for (const TmenuDecl& d : kMenu) {
    MenuItem& item = *parentOf(*this, d.parent).find(d.name);
    if (!d.captionAtCreation) item.setCaption(d.caption);
    if (d.hint) item.setHint(d.hint);
  }
}

void TTopoConfig::wireControls() {
  panel.newRadio.onClick = [this] { radioList_.newRadioClick(); };
  activeGroup.onMouseDown = [this](int row) { radioList_.activeGroupMouseDown(row); };
  transferCancel.onClick = [this] { transferCancelClick(); };
  cancel.onClick = [this] { networkMonitor_.discoverThisClick(); };
  activeGroup.onDblClick = [this] { monitorHealth_.radioHistoryClick(); };
  activeGroup.onColumnClick = [this](int column) { radioList_.sortByColumn(column); };
}

void TTopoConfig::FormCreate() {
  Trace::write(kClass, "formCreate", "start");
  // 1. The design's radio type entries give way to the brand's.
  panel.radioType.setItems({});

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
  panel.radioParameters.setCaption("Radio Parameters");
  // The fields' labels and the selectors' captions are the parameters' own labels.
  for (Label* l : {&lGroupID, &lSecurityID, &lFlushTime, &lRFband, &lRadioID, &lRetries, &lBitRate})
    l->setCaption(std::string(rowOfControl(panel, *l->focusControl)->label));
  for (const TparmRow& row : parmRows())
    if (row.kind == TparmKind::Selector) (panel.*row.selector).setCaption(std::string(row.label));
  lRadioName.setCaption(std::string(panelText::radioName));
  panel.radioType.setCaption(brand_.modelKey);
  panel.defaults.setCaption("Defaults");
  panel.newRadio.setCaption(std::string(panelText::newRadio));
  panel.ok.setCaption("Set Radio");
  panel.Blocked.setCaption("Blocked MHz");
  panel.qvez70Setup.setCaption("&Setup");

  // 7. Menu captions.
  captionMenus();

  // 8. Project file dialogs.
  projectFilter = "QV Z70 Projects|*.Z70";
  projectDefaultExt = "Z70";

  // 9. Hints.
  panel.groupID.setHint("All radios must have the same group ID to communicate. " +
                        rangeOf(pnGroupID) + ".");
  panel.securityID.setHint("Each group of radios must be assigned a unique security ID code. " +
                           rangeOf(pnSecurityID));
  panel.rfband.setHint("All radios must use the same frequency band. Range 1 to 4");
  panel.flushTime.setHint(
      "Period of time (in seconds) the network table is to be kept before flushing. " +
      rangeOf(pnFlushTime));
  panel.repeaters.setHint("Set to Yes if there are any repeaters in the radio group.");
  panel.reTXBroadcasts.setHint("Set to Yes for Master to retransmit broadcasted packets.");
  panel.Blocked.setHint("Edit frequencies to avoid in the ISM band");
  panel.radioID.setHint("Each radio within a group must have a unique ID. " +
                        rangeOf(pnRadioID, "-"));
  panel.retries.setHint("Number of retries before a frame is discarded. " + rangeOf(pnRetries));
  panel.baudRate.setHint("Serial port baud rate.");
  panel.radioMode.setHint("Operating mode of Radio.");
  panel.roaming.setHint("Enable to allow Slave radio to acquire any Master/Repeater radio.");
  panel.protocol.setHint("Serial port protocol to enable auto-routing.");
  panel.bufferMode.setHint("The radio buffers data as characters or packets");
  panel.dataBits.setHint("The number of data bits per character");
  panel.stopBits.setHint("Serial stop bits per character");
  panel.parity.setHint("Parity of the characters sent and received");
  panel.handShaking.setHint("Use RTS-CTS handshaking");
  panel.defaults.setHint("Sets factory defaults in all parameters");
  panel.ok.setHint("Sends the parameters to the Radio");
  cancel.setHint("Stops the radio network monitoring process");

  // 10. Per-user settings: the executable's folder, the recent projects, the column width.
  readSettings();

  // 11. Items no command shows yet.
  LogFile->setVisible(false);
  SetPollInterval->setVisible(false);
  // A copy writes on the window's thread, and the program's radio calls for a change wait for
  // that thread: hidden until the copy runs on a worker as Change Network Settings does.
  copySettings->setVisible(false);

  // 12.
  Trace::write(kClass, "formCreate", "Version: " + std::string(versionText));

  // 13. The untitled project.
  if (seams.createUntitledProject) seams.createUntitledProject();

  // 14. Factory defaults into the panel, as the button does.
  panel.defaults.click();

  // 15.
  panel.radioMode.setItemIndex(0);

  // 16. The layout for configMode (0 selects the local layout).
  if (seams.formMode) seams.formMode(configMode);

  // 17. The monitor thread.
  if (seams.createMonitor) seams.createMonitor();
}

void TTopoConfig::applyProfile() {
  panel.radioType.setItems({brand_.radioTypeNames[0], brand_.radioTypeNames[1]});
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
  panel.newRadio.setCaption("Save Radio");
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

void TTopoConfig::changeNetworkClick() {
  if (peers_.networkChange) peers_.networkChange->choose();
}

void TTopoConfig::compareRadiosItemClick() {
  // Live values: the program's radio link connects here (null: the project's values).
  compareRadiosClick(radioList_, peers_.compareRadios, ctx_.dialogs, nullptr);
}

void TTopoConfig::copySettingsItemClick() {
  copySettingsClick(radioList_, monitorHealth_.lastRunTree(), peers_.copySettings, ctx_.dialogs);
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
  panel.radioParameters.setHeight(panel.radioType.top() + panel.radioType.height() + 5);
  panel.radioMode.setTop(panel.dataBits.top());
  panel.radioMode.setLeft(panel.protocol.left());
  groupParms.setHeight(panel.Blocked.top() + panel.Blocked.height() + 5);
  panel.radioParameters.setTop(groupParms.top() + groupParms.height() + 5);
  panel.defaults.setTop(panel.radioParameters.top() + panel.radioParameters.height() + 5);
  for (Button* b : {&panel.ok, &cancel, &panel.newRadio}) b->setTop(panel.defaults.top());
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
  if (peers_.comPort && peers_.comPort->pollInterval == 0) peers_.comPort->pollInterval = 1000;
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
  panel.ok.setEnabled(enable);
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
  if (TPort* port = peers_.comPort) {
    port->mainFormProcsEnable = [this](bool on) { mainFormProcsEnable(on); };
    // The status bar says "Monitoring" (or "Publishing") while "&Monitor" carries its tick.
    port->monitorMode = [this] { return networkMonitor_.statusText(); };
    // A run that the port's loss ended goes on when the port is back.
    port->portBack = [this] { networkMonitor_.portBack(); };
  }
  registerWithPortWindow();
  // The port window opened its port before it knew this status bar: show its summary now.
  if (peers_.comPort) peers_.comPort->showStatus();
}

void TTopoConfig::registerWithPortWindow() {
  if (peers_.comPort) peers_.comPort->registerMainWindow(comPortStatus);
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
