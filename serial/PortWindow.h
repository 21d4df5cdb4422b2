#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/SerialDevice.h"
#include "platform/SettingsStore.h"
#include "platform/UiDispatcher.h"
#include "serial/AutoConfig.h"
#include "serial/NetworkPortList.h"
#include "serial/NetworkPortsWindow.h"
#include "serial/PortStatusLine.h"
#include "serial/SerialLink.h"

namespace z70 {

// The COM port window: the settings window over the serial link. It chooses the port and its
// serial settings and puts them in force on the link's device, keeps them in the stored
// settings, shows the port's status line (the status bar summary and status text), and runs the
// auto-configure search on the link, driven by RxTimer. The device, its receive path, its faults
// and the writes belong to the link (serial/SerialLink).
//
// Threads: UI thread only.
class TPort : public Form,
              public PortStatusLine,
              private AutoConfigPort,
              private NetworkPortsListener {
 public:
  static constexpr int kStatusKindInfo = PortStatusLine::kStatusKindInfo;

  // settingsKey: the per-user settings key of the brand, e.g. "\Software\Maker\Product".
  // The window is the link's status line while it lives.
  TPort(SerialLink& link, PortPresence& presence, SettingsStore& settings,
        std::string settingsKey, UiDispatcher& ui, Dialogs& dialogs);
  ~TPort() override;

  // ---- Controls
  GroupBox pcPort{"pcPort"};
  ComboBox comPortNumber{"comPortNumber"};
  Label lBitRate{"lBitRate"};
  ComboBox baudRate{"baudRate"};
  RadioGroup parity{"parity"};
  RadioGroup dataBits{"dataBits"};
  RadioGroup stopBits{"stopBits"};
  Button autoConfigure{"autoConfigure"};
  Button defaults{"defaults"};
  Button Ok{"Ok"};
  // "Cancel" (and Esc): hides the window and puts back the port and settings it showed when it
  // opened, which the window's changes had put in force at once.
  Button cancel{"cancel"};
  Button netPorts{"netPorts"};  // opens the window of the network ports
  Timer RxTimer{"RxTimer"};
  // While the chosen port is not open (unplugged, not there at start): looks for its device
  // each second and opens it again when it is back.
  Timer portWatch{"portWatch"};

  // ---- Fields shared with the main window
  // The main window's poll interval (ms); it sets 1000 after registering when still 0.
  int pollInterval = 0;

  // ---- Links to the other windows (UI thread). All are optional.
  // While the main window's Discover (monitoring) command is on, what its run does, for the
  // status bar ("Monitoring", "Publishing"); empty while it is off ("Local Only").
  std::function<std::string()> monitorMode;
  // The main window's mainFormProcsEnable: its transfer commands, off while this window shows.
  std::function<void(bool)> mainFormProcsEnable;
  // The chosen port was opened again by portWatch after it had gone.
  std::function<void()> portBack;

  // ---- Window events and handlers (5.1)
  void FormCreate();
  void formShow();
  void FormHide();
  void FormStop();
  void FormDestroy();
  bool checkAvailableComPorts();
  void comPortNumberChange();
  void comPortNumberExit();
  void baudRateChange();
  void parityClick();
  void dataBitsClick();
  void stopBitsClick();
  void defaultsClick();
  void OkClick();
  void cancelClick();
  // Starts the search, or cancels it while the button reads "Cancel".
  void autoConfigureClick();
  // Each tick of RxTimer: one step of the search.
  void RxTmrEngine();
  // Each tick of portWatch: the chosen device opened again when it is back, said once. Never
  // another device under the chosen name, and nothing while the window is open (the user is
  // choosing) or a search runs.
  void watchChosenPort();
  // Applies the settings of a search index to the controls and the port, unless they are in
  // force already: the index applied last, not changed by hand since.
  void comPortSetup(int index);
  // The search index of the settings in force.
  int xfrmCommFormToVar() const;

  // The rate in force on the link's device, as the link gives it to the radio link.
  int getBaudRate() const { return link_.retrieveBaudRate(); }
  // kind 2: information (empty text shows "Idle"); any other kind: "Error" in red.
  void updateStatus(const std::string& text, int kind) override;
  void showStatus() override;
  // The main window's status bar, where showStatus writes.
  void registerMainWindow(StatusBar& statusBar);
  void loadPortSettings();
  void savePortSettings();

  UiDispatcher& ui() { return ui_; }
  Dialogs& dialogs() { return dialogs_; }
  const std::string& statusText() const { return statusText_; }
  // "" for the normal colour, "red" after an error status.
  const std::string& statusFontColour() const { return statusFontColour_; }
  const std::string& currentPort() const { return currentPort_; }
  // The settings summary of the status bar's first panel, e.g. "COM1:19200,8,n,1".
  std::string settingsSummary() const override;
  int autoConfig() const { return search_.autoConfig(); }
  int lastAutoConfig() const { return lastAutoConfig_; }
  const TautoConfigSearch& autoConfigSearch() const { return search_; }
  // The search's tick (RxTimer's interval) and probe time.
  void setAutoConfigTiming(AutoConfigTiming timing);

  // The serial link these settings are for: its device, receive path and writes.
  SerialLink& link() { return link_; }
  // The ports on serial device servers, offered after COM1 to COM9, and their window.
  NetworkPortList& networkPorts() { return networkPorts_; }
  TnetPorts& networkPortsWindow() { return netPortsWindow_; }

 private:
  // ---- AutoConfigPort: the search on this window's port
  int settingsIndex() override { return xfrmCommFormToVar(); }
  void applySettings(int index) override { comPortSetup(index); }
  void flushReceived() override { link_.receivePath().FlushSerialRx(); }
  int receivedLineCount() override { return link_.receivePath().rxQueueCount(); }
  bool takeReceivedLine(std::string& line) override { return link_.receivePath().popRxLine(line); }
  bool lineErrorSeen() override { return link_.receivePath().GetCommErrFlag(); }
  bool sendLine(const std::string& text) override { return link_.sendLine(text); }

  // The end of a search: status, button and controls back, and the message.
  void finishSearch(TautoConfigEnd end);
  // The controls a search keeps the user's hands off.
  void setSearchControlsEnabled(bool on);
  void setControlsEnabled(bool on);
  // Sets the text/position and runs the handler exactly once, also when nothing changed.
  void setPortText(const std::string& text);
  void selectPortItem(int index);
  void setBaudText(const std::string& text);
  void selectItem(RadioGroup& group, int index, void (TPort::*handler)());
  // The port box offers the changed list at once.
  void networkPortsChanged() override;
  // The stored port choice: its COM name (where its device is now, by identity) and identity.
  std::pair<std::string, std::string> storedChoice() const;

  SerialLink& link_;
  // The link's device, which these settings are put on.
  SerialDevice& serial_;
  PortPresence& presence_;
  SettingsStore& settings_;
  std::string settingsKey_;
  UiDispatcher& ui_;
  Dialogs& dialogs_;

  std::string statusText_ = "Idle";
  std::string statusFontColour_;
  std::string currentPort_;
  // The persistent identity of the device currentPort_ stood for when opened; may be empty.
  std::string currentPortId_;
  StatusBar* comPortStatus_ = nullptr;
  int lastAutoConfig_ = -1;
  // The settings in force are those of lastAutoConfig_: no settings handler ran since
  // comPortSetup applied it (its own runs of them come before it sets this).
  bool lastAutoConfigInForce_ = false;
  // Set while a handler is run by hand after a programmatic change, so it runs only once.
  bool quietChange_ = false;

  // The choice the window showed when it opened: what Cancel returns to.
  struct Choice {
    std::string port;
    std::string baud;
    int parity = 0;
    int dataBits = 1;
    int stopBits = 0;
  };
  Choice shownAtOpen_;

  TautoConfigSearch search_{*this};
  NetworkPortList networkPorts_;
  TnetPorts netPortsWindow_;
};

}  // namespace z70
