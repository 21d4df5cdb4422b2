#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/AppContext.h"
#include "app/BrandProfile.h"
#include "app/FormLayout.h"
#include "app/MainWindowServices.h"
#include "app/MonitorHealth.h"
#include "app/MonitorPublish.h"
#include "app/NetworkChangeCommand.h"
#include "app/NetworkMonitor.h"
#include "app/NetworkScan.h"
#include "app/Picture.h"
#include "app/ProjectCommands.h"
#include "app/RadioList.h"
#include "link/MainWindowLink.h"
#include "link/RadioTransfers.h"
#include "platform/Form.h"
#include "radio/FormValues.h"
#include "radio/IoExpansionValues.h"
#include "radio/ParmEditor.h"
#include "radio/ParmPanel.h"
#include "radio/RadioParms.h"

namespace z70 {

class TsiteReportDialog;
class TcompareRadiosDialog;
class TcopySettingsDialog;
class TnetworkChangeCommand;

class TblockedFrequencies;
class Tqvez70sRegs;
class TPort;

// The main window: the parameter panel, the radio list and group tree, the banner, the status
// bar and the menus. This file holds its structure, its start-up and its settings; the later
// behaviour (layouts, project commands, parameter editing, monitoring) plugs in through the
// seams below and the controls' handlers. The parameter panel (`panel`) is a member: the
// window places and draws its controls, TparmEditor handles them. Each part (list, project
// commands, monitor, health, publishing, scan, layouts) is a member handed only the controls
// and services it uses (its Window struct), never the window. Every menu item is declared once,
// in the menu table of TopoConfig.cpp. UI thread only.
class TTopoConfig : public Form,
                    public TlayoutSwitch,
                    public TcommandEnabling,
                    public TwindowGeometry {
 public:
  // Layout modes (configMode).
  static constexpr std::uint8_t cfgLocal = layoutmode::cfgLocal;
  static constexpr std::uint8_t cfgProject = layoutmode::cfgProject;
  static constexpr std::uint8_t cfgDiscovery = layoutmode::cfgDiscovery;

  // Design size of the client area below the menu bar.
  static constexpr int kDesignClientWidth = 400;
  static constexpr int kDesignClientHeight = 552;

  // Behaviour that later parts of the program provide. Each is called at its place when set;
  // while unset, that step does nothing.
  struct Seams {
    // Creation step 13: create the untitled project (group fields, caption).
    std::function<void()> createUntitledProject;
    // Creation step 16: apply the layout of configMode.
    std::function<void(std::uint8_t mode)> formMode;
    // Creation step 17: create the poll executor's event and the monitor thread.
    std::function<void()> createMonitor;
    // "&Exit": ask the monitor thread to end before the program terminates.
    std::function<void()> terminateMonitor;
    // The window closes: the open project writes its group parameters.
    std::function<void()> destroyOpenProject;
    // "Log File" checked: start the log file with the product label and the version text.
    std::function<void(const std::string& productLabel, const std::string& version)> startLogging;
    // "Log File": the serial link's logging of typed commands follows the check mark.
    std::function<void(bool on)> setPortLogEnabled;
    // A recent-project menu item was chosen.
    std::function<void(MenuItem& item)> recentProjectClick;
  };

  // The other windows, created after this one; any may be absent.
  struct Peers {
    TPort* comPort = nullptr;
    Form* terminal = nullptr;
    TblockedFrequencies* blockedFrequencies = nullptr;
    Tqvez70sRegs* ioDialog = nullptr;
    Form* splash = nullptr;
    TsiteReportDialog* siteReport = nullptr;
    TcompareRadiosDialog* compareRadios = nullptr;
    TcopySettingsDialog* copySettings = nullptr;
    TnetworkChangeCommand* networkChange = nullptr;
  };

  explicit TTopoConfig(AppContext& ctx);
  ~TTopoConfig() override;

  // What the radio link reaches of this window (values read, progress, poll marks, scan hits).
  TmainWindowLink& linkFace();
  // What "Change Network Se&ttings..." uses of this window.
  TnetworkChangeCommand::Window networkChangeFace();

  AppContext& context() { return ctx_; }
  Seams seams;
  // The poll executor that serves the radio commands. While none is set, the queries answer
  // "idle, not monitoring" and the commands start nothing.
  void setTransfers(TradioTransfers* transfers) { transfers_ = transfers; }
  TradioTransfers* transfers() const { return transfers_; }
  // Keeps the other windows. The COM port window gets this window's status bar and value
  // callbacks registered, and its show and hide reach mainFormProcsEnable.
  void setPeers(const Peers& p);
  const Peers& peers() const { return peers_; }

  // ---- State set up at start-up
  const TbrandProfile& brand() const { return brand_; }
  std::uint8_t configMode = 0;
  bool splashPending = false;
  // Width of the radio list's monitoring columns; -1 sizes them to their contents.
  std::int32_t gpNameWidth = -1;
  // Project file dialogs.
  std::string projectFilter;
  std::string projectDefaultExt;
  bool emulate = false;

  // ---- Image list (twelve 16x16 images; 8 and 9 are the brands' application icons)
  ImageList images;

  // ---- Banner
  Panel logoPanel{"logoPanel"};
  Picture QuenvarSystemsBanner{"QuenvarSystemsBanner"};
  Picture OrvaneBanner{"OrvaneBanner"};

  // ---- Parameter panel: its fields and buttons, then its frames and labels
  TparmPanel panel;
  GroupBox configParms{"configParms"};
  GroupBox groupParms{"groupParms"};
  Label lGroupID{"lGroupID"};
  Label lSecurityID{"lSecurityID"};
  Label lRFband{"lRFband"};
  Label lFlushTime{"lFlushTime"};
  Label lRadioID{"lRadioID"};
  Label lRadioName{"lRadioName"};
  Label lRetries{"lRetries"};
  Label lBitRate{"lBitRate"};

  Button cancel{"cancel"};  // "Cancel": stops the radio network monitoring
  StatusBar comPortStatus{"comPortStatus"};
  // Over the status bar's right part while a get or set runs: how far it is, and its Cancel
  // (also Esc).
  ProgressBar transferProgress{"transferProgress"};
  Button transferCancel{"transferCancel"};

  // ---- Radio list, splitter, group tree
  ListView activeGroup{"activeGroup"};
  Splitter groupSplitter{"groupSplitter"};
  TreeView allGroups{"allGroups"};

  // ---- Menus (each item is declared once, in the menu table of TopoConfig.cpp; these are the
  // items code reaches by name)
  MenuItem MainMenu1{"MainMenu1"};
  MenuItem* ProjectMenu = nullptr;
  MenuItem* configCom = nullptr;  // "C&onfigure COM Port...": shows the COM port window
  MenuItem* GetLocal = nullptr;   // "&Get Local Radio Parameters"
  MenuItem* projectClose = nullptr;
  MenuItem* projectLoad = nullptr;
  MenuItem* projectNew = nullptr;
  MenuItem* siteReport = nullptr;  // "Site &Report...": the site report of the open project
  // "Change Network Settings...": a shared setting changed on every radio, the master last.
  MenuItem* changeNetwork = nullptr;
  MenuItem* projectExit = nullptr;
  MenuItem* EmulateGroup1 = nullptr;
  MenuItem* autoDiscover = nullptr;   // "&Online Monitor": the monitoring menu
  MenuItem* autoDiscovery = nullptr;  // "&Monitor": starts and stops monitoring
  MenuItem* SetPollInterval = nullptr;
  // The network's health while monitoring, and the search for radios the project lacks.
  MenuItem* scanNetwork = nullptr;    // "Scan &Network...": dials every free ID once
  MenuItem* radioHistory = nullptr;   // "Radio &History...": the current radio's plots
  MenuItem* rssiOverview = nullptr;   // "RSSI &Overview...": every radio's RSSI over time
  MenuItem* healthLimits = nullptr;   // "Health &Limits...": the limits dialog
  MenuItem* exportHistory = nullptr;  // "&Export Monitoring History..."
  MenuItem* appendPolls = nullptr;    // "&Append Polls to CSV File...": ticked while it does
  MenuItem* publish = nullptr;        // "&Publish...": MQTT and metrics of the runs
  // Under the list and tree while monitoring: "43 of 45 radios answered in the last cycle".
  Label healthSummary{"healthSummary"};
  MenuItem* Help1 = nullptr;
  MenuItem* LogFile = nullptr;
  MenuItem* terminalWindow = nullptr;
  MenuItem* About1 = nullptr;
  MenuItem groupRadios{"groupRadios"};  // the radio list's popup menu
  MenuItem* Delete1 = nullptr;          // "&Delete": deletes the highlighted radio, after asking
  MenuItem* getRemote = nullptr;        // "Get Radio Parameters" of the current radio
  MenuItem* setRemote = nullptr;        // "Set Parameters": Set Radio for the current radio
  MenuItem* ResetRadio = nullptr;       // "&Reset" of the current radio
  MenuItem* compareRadios = nullptr;    // "Compare Radios...": the selected radios side by side
  MenuItem* copySettings = nullptr;     // "Copy Settings to Radios...": current to the others

  // ---- Handlers
  void FormCreate();
  void FormActivate();
  void FormClose();
  void About1Click();
  void projectExitClick();
  void configComClick();
  void terminalWindowClick();
  void LogFileClick();
  void EmulateGroup1Click();
  // Opens the Site Report dialog on the open project file and this monitoring run's polls.
  void siteReportClick();
  // "Change Network Se&ttings...": the network change of the open project.
  void changeNetworkClick();
  // The radio list popup's "&Compare Radios..." and "Cop&y Settings to Radios..." on the
  // selected radios.
  void compareRadiosItemClick();
  void copySettingsItemClick();

  // ---- Layouts
  // Applies the layout of mode m (0: the local layout), then registers with the COM port
  // window.
  void FormMode(std::uint8_t m) override;
  void FormResize();
  // The splitter was moved: its position is stored.
  void groupSplitterMoved();
  // Enables or disables together "&Monitor", "C&onfigure COM Port...", "&Get Local Radio
  // Parameters" and "Set Radio".
  void mainFormProcsEnable(bool enable) override;
  // A get or set runs: done of total registers (total 0: not known yet).
  void showTransferProgress(std::int32_t done, std::int32_t total);
  // The transfer has ended, however it ended.
  void hideTransferProgress();
  void transferCancelClick();
  TformLayout& layout() { return layout_; }

  // ---- The project and the parameter panel
  // Creation step 13: the untitled project replaces the current one.
  void createUntitledProject();
  // The one project the window works on (the untitled project or a project file).
  Tproject* currentProject() const { return projectCommands_.currentProject(); }
  TradioList& radioList() { return radioList_; }
  TprojectCommands& projectCommands() { return projectCommands_; }
  TnetworkMonitor& networkMonitor() { return networkMonitor_; }
  TmonitorHealth& monitorHealth() { return monitorHealth_; }
  TmonitorPublish& monitorPublish() { return monitorPublish_; }
  TnetworkScan& networkScan() { return networkScan_; }
  TparmEditor& parmEditor() { return parmEditor_; }
  TformValues& formValues() { return formValues_; }
  TradioParms& radioParms() { return radioParms_; }
  // The I/O expansion settings of the radio the panel shows; the I/O expansion dialog edits
  // these controls.
  TioExpansionValues& ioValues() { return ioValues_; }
  // The value callbacks the poll executor reaches through the COM port window.
  void setFormValue(std::int32_t parmNo, std::int32_t value, const std::string& text);
  // What a write of radioId sends, taken now (see TformValues::settingsToWrite).
  TradioSettings settingsToWrite(std::int32_t radioId);

  // The geometry every layout shares, derived from the design: the option groups' boxes end 5
  // pixels below their last control, radio mode sits beside data bits above auto-routing, the
  // radio box follows the group box, and the buttons follow the radio box, 5 pixels apart.
  // Applied at construction and again by every layout change.
  void applyFixedGeometry() override;

  // The toolkit's alignment: the banner spans the client width, the parameter box and the list
  // and tree fill the height below it, the status bar sits at the parameter box's bottom and
  // the group tree takes the remaining width. The view reports the client area, then calls it.
  void alignControls() override;

  // The name a screen reader gives a control: its caption, or the text of the label that names
  // it, or a fixed description for the few unlabelled controls. Accelerator marks removed.
  std::string accessibleName(const Control& c) const;

  // Centred on the screen; shows hints (the view applies both).
  const bool screenCentre = true;
  const bool showHints = true;

 private:
  // Builds the controls and the menus, so that they exist before the parts that hold them.
  bool build();
  void buildControls();
  void buildMenus();
  // The seven poll interval items under "Set Poll Interval...".
  void buildPollIntervals(MenuItem& menu);
  void wireControls();
  void captionMenus();
  // The faces of the window each part is given.
  TformLayout::Window layoutFace();
  TradioList::Window listFace();
  TprojectCommands::Window projectFace();
  TmonitorHealth::Window healthFace();
  TmonitorPublish::Window publishFace();
  TnetworkMonitor::Window monitorFace();
  TnetworkScan::Window scanFace();
  void applyProfile();
  void readSettings();
  void addRecentProject(int n, const std::string& path);
  void attachParameterPanel();
  void registerWithPortWindow();
  void placeTransferProgress();

  AppContext& ctx_;
  TradioTransfers* transfers_ = nullptr;
  Peers peers_;
  TbrandProfile brand_;
  bool activatedOnce_ = false;
  class LinkFace;
  std::unique_ptr<LinkFace> linkFace_;
  // After every control and menu item above, before the parts.
  const bool built_ = build();
  TformLayout layout_{layoutFace()};
  TioExpansionValues ioValues_;
  TradioParms radioParms_{panel};
  TparmEditor parmEditor_;
  TformValues formValues_;
  TradioList radioList_{listFace()};
  TprojectCommands projectCommands_{projectFace(), radioList_};
  TmonitorHealth monitorHealth_{healthFace(), radioList_};
  TmonitorPublish monitorPublish_{publishFace(), radioList_};
  TnetworkMonitor networkMonitor_{monitorFace(), radioList_, projectCommands_, monitorHealth_,
                                  monitorPublish_};
  TnetworkScan networkScan_{scanFace(), radioList_};
};

}  // namespace z70
