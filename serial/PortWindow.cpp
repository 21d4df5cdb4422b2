#include "serial/PortWindow.h"

#include <tuple>

#include "platform/BaudRates.h"
#include "platform/Trace.h"
#include "serial/SettingsIndex.h"

namespace z70 {

namespace {

constexpr const char* kClass = "TPort";

// The texts of this window, as the user sees them.
constexpr const char* kCaption = "Com Port";
constexpr const char* kPortBoxCaption = "Comm Port";
constexpr const char* kBaudLabel = "Baud Rate";
constexpr const char* kParityCaption = "Parity";
constexpr const char* kDataBitsCaption = "Data Bits";
constexpr const char* kStopBitsCaption = "Stop Bits";
constexpr const char* kAutoConfigureCaption = "&Auto Configure";
constexpr const char* kDefaultsCaption = "Defaults";
constexpr const char* kOkCaption = "OK";
constexpr const char* kCancelButtonCaption = "Cancel";
constexpr const char* kNetPortsCaption = "&Network Ports...";
constexpr const char* kNeedsValue = " needs a value.";
constexpr const char* kIdle = "Idle";
constexpr const char* kError = "Error";
constexpr const char* kLocalOnly = "Local Only";
// After the port's name: the chosen port is not open, and it is back.
constexpr const char* kNotConnected = " is not connected";
constexpr const char* kConnectedAgain = " is connected again.";
constexpr const char* kCancelCaption = "Cancel";
constexpr const char* kFound = "Communication parameters found!";
constexpr const char* kNotFound = "Unable to Contact Radio, check power and cables";
constexpr const char* kCancelled = "Auto-Configure cancelled by user!";

// The baud list with its leading blanks.
const std::vector<std::string> kBaudItems = baudRateItems();
constexpr int kBaud19200Item = 6;

const std::vector<std::string> kParityItems = {"None", "Even", "Odd"};
const std::vector<std::string> kDataBitsItems = {"7", "8"};
const std::vector<std::string> kStopBitsItems = {"1", "2"};

constexpr std::size_t kSummaryLimit = 255;

// Keys of the stored settings.
constexpr const char* kKeyComPort = "ComPort";
// The device's persistent identity beside its COM name: a re-plug may renumber it.
constexpr const char* kKeyComPortId = "ComPortId";
constexpr const char* kKeyBaudRate = "Baud rate";
constexpr const char* kKeyDataBits = "Data Bits";
constexpr const char* kKeyStopBits = "Stop Bits";
constexpr const char* kKeyParity = "Parity";
constexpr const char* kKeyAutoConfig = "autoConfig";

// A decimal integer with optional leading blanks and nothing after it.
bool parseDecimal(const std::string& text, int& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  long long v = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    if (v > 0x7fffffffLL) return false;
  }
  value = static_cast<int>(negative ? -v : v);
  return true;
}

}  // namespace

TPort::TPort(SerialLink& link, PortPresence& presence, SettingsStore& settings,
             std::string settingsKey, UiDispatcher& ui, Dialogs& dialogs)
    : Form("Port"),
      link_(link),
      serial_(link.device()),
      presence_(presence),
      settings_(settings),
      settingsKey_(std::move(settingsKey)),
      ui_(ui),
      dialogs_(dialogs),
      networkPorts_(settings_, settingsKey_),
      netPortsWindow_(networkPorts_, dialogs_, *this) {
  setCaption(kCaption);
  for (Control* c : std::initializer_list<Control*>{&pcPort, &comPortNumber, &lBitRate, &baudRate,
                                                    &parity, &dataBits, &stopBits, &autoConfigure,
                                                    &defaults, &Ok, &cancel, &netPorts,
                                                    &RxTimer, &portWatch})
    add(*c);

  // Geometry inside the group box; the window fits the box.
  pcPort.setCaption(kPortBoxCaption);
  comPortNumber.setBounds(16, 24, 153, 24);
  lBitRate.setCaption(kBaudLabel);
  lBitRate.setBounds(16, 56, 153, 16);
  lBitRate.focusControl = &baudRate;
  baudRate.setBounds(16, 74, 153, 24);
  baudRate.setItems(kBaudItems);
  parity.setItems(kParityItems);
  parity.setBounds(16, 106, 153, 88);
  dataBits.setItems(kDataBitsItems);
  dataBits.columns = 2;
  dataBits.setBounds(16, 200, 153, 44);
  stopBits.setItems(kStopBitsItems);
  stopBits.columns = 2;
  stopBits.setBounds(16, 250, 153, 44);
  autoConfigure.setBounds(16, 302, 153, 25);
  netPorts.setCaption(kNetPortsCaption);
  netPorts.setBounds(16, 332, 153, 25);
  defaults.setBounds(16, 362, 153, 25);
  // OK and Cancel side by side at the bottom, as in every other box.
  Ok.setBounds(16, 396, 72, 25);
  Ok.isDefault = true;
  cancel.setCaption(kCancelButtonCaption);
  cancel.setBounds(97, 396, 72, 25);
  cancel.isCancel = true;
  pcPort.setBounds(8, 8, 185, 428);
  setBounds(0, 0, 201, 444);
  RxTimer.setEnabled(false);
  RxTimer.setInterval(100);
  portWatch.setEnabled(false);
  portWatch.setInterval(1000);

  comPortNumber.onChange = [this] {
    if (!quietChange_) comPortNumberChange();
  };
  comPortNumber.onExit = [this] { comPortNumberExit(); };
  baudRate.onChange = [this] {
    if (!quietChange_) baudRateChange();
  };
  parity.onClick = [this] {
    if (!quietChange_) parityClick();
  };
  dataBits.onClick = [this] {
    if (!quietChange_) dataBitsClick();
  };
  stopBits.onClick = [this] {
    if (!quietChange_) stopBitsClick();
  };
  autoConfigure.onClick = [this] { autoConfigureClick(); };
  defaults.onClick = [this] { defaultsClick(); };
  Ok.onClick = [this] { OkClick(); };
  cancel.onClick = [this] { cancelClick(); };
  netPorts.onClick = [this] { netPortsWindow_.showOver(*this); };
  RxTimer.onTimer = [this] { RxTmrEngine(); };
  portWatch.onTimer = [this] { watchChosenPort(); };

  onCreate = [this] { FormCreate(); };
  onShow = [this] { formShow(); };
  onHide = [this] { FormHide(); };
  onClose = [this] { FormStop(); };
  onDestroy = [this] { FormDestroy(); };

  link_.setStatusLine(this);
}

TPort::~TPort() {
  link_.setStatusLine(nullptr);
}

// ---- Start-up and window events

void TPort::FormCreate() {
  Trace::write(kClass, "FormCreate", "entry");
  link_.receivePath().reset();

  setBaudText(kBaudItems[kBaud19200Item]);
  selectItem(parity, 0, &TPort::parityClick);
  selectItem(dataBits, 1, &TPort::dataBitsClick);
  selectItem(stopBits, 0, &TPort::stopBitsClick);

  dataBits.setCaption(kDataBitsCaption);
  parity.setCaption(kParityCaption);
  stopBits.setCaption(kStopBitsCaption);
  autoConfigure.setCaption(kAutoConfigureCaption);
  defaults.setCaption(kDefaultsCaption);
  Ok.setCaption(kOkCaption);
  int w = pcPort.left() * 2 + pcPort.width();
  setConstraints(w, 0, w, pcPort.top() + pcPort.height() + 2 * Ok.height());

  lastAutoConfig_ = -1;
  netPortsWindow_.create();
  networkPorts_.load();
  // The stored choice first: the scan opens it when it is there and no other port when it is
  // not (another port may hold another radio); only a first run takes the first port listed.
  std::tie(currentPort_, currentPortId_) = storedChoice();
  checkAvailableComPorts();
  loadPortSettings();
  currentPort_ = comPortNumber.text();
  comPortNumberChange();

  statusText_ = kIdle;
  // The open's error, if any, is with the monitor thread's record by now; the flag is for
  // exchanges, and none has run yet.
  link_.receivePath().reset();
  RxTimer.setEnabled(true);
  portWatch.setEnabled(true);
  showStatus();
}

void TPort::formShow() {
  if (mainFormProcsEnable) mainFormProcsEnable(false);
  shownAtOpen_ = {comPortNumber.text(), baudRate.text(), parity.itemIndex(), dataBits.itemIndex(),
                  stopBits.itemIndex()};
  comPortNumber.setFocus();
  checkAvailableComPorts();
}

void TPort::FormHide() {
  autoConfigure.setCaption(kAutoConfigureCaption);
  // A search hidden by OK goes on changing the port's settings: the main window's commands stay
  // off until it ends.
  if (mainFormProcsEnable && !search_.running()) mainFormProcsEnable(true);
}

void TPort::FormStop() {
  // Closing the window while a search runs cancels it, as the button would.
  if (autoConfigure.caption().find(kCancelCaption) != std::string::npos) autoConfigureClick();
}

void TPort::FormDestroy() {
  savePortSettings();
  serial_.close();
}

void TPort::OkClick() {
  showStatus();
  hide();
}

void TPort::cancelClick() {
  // A search started in this window is cancelled first: its probes change the settings.
  FormStop();
  const Choice& was = shownAtOpen_;
  if (comPortNumber.text() != was.port && comPortNumber.indexOf(was.port) >= 0)
    setPortText(was.port);
  if (baudRate.text() != was.baud) setBaudText(was.baud);
  if (parity.itemIndex() != was.parity) selectItem(parity, was.parity, &TPort::parityClick);
  if (dataBits.itemIndex() != was.dataBits) selectItem(dataBits, was.dataBits, &TPort::dataBitsClick);
  if (stopBits.itemIndex() != was.stopBits) selectItem(stopBits, was.stopBits, &TPort::stopBitsClick);
  showStatus();
  hide();
}

// ---- Auto-configure

void TPort::autoConfigureClick() {
  if (autoConfigure.caption().find(kAutoConfigureCaption) == std::string::npos) {
    finishSearch(search_.cancel());
    return;
  }
  // Shown again after OK hid it mid-search, the window's button leaves that search alone.
  if (search_.running()) return;
  Trace::write(kClass, "autoConfigureClick", "start");
  autoConfigure.setCaption(kCancelCaption);
  setSearchControlsEnabled(false);
  finishSearch(search_.start());
}

void TPort::RxTmrEngine() {
  finishSearch(search_.tick());
}

void TPort::watchChosenPort() {
  if (serial_.isOpen() || currentPort_.empty() || visible() || search_.running()) return;
  // A device server's port connects again by itself at the next write.
  if (networkPorts_.deviceNameFor(currentPort_) != currentPort_) return;
  const std::string now =
      currentPortId_.empty() ? currentPort_ : presence_.findIdentity(currentPortId_);
  if (now.empty() || !presence_.exists(now)) return;
  link_.setRetrying(true);
  checkAvailableComPorts();
  link_.setRetrying(false);
  if (!serial_.isOpen()) return;
  updateStatus(currentPort_ + kConnectedAgain, kStatusKindInfo);
  if (portBack) portBack();
}

void TPort::finishSearch(TautoConfigEnd end) {
  if (end == TautoConfigEnd::None) return;
  updateStatus("", kStatusKindInfo);
  autoConfigure.setCaption(kAutoConfigureCaption);
  setSearchControlsEnabled(true);
  // A hidden search gives the port back now; a shown window gives it back when it hides.
  if (!visible() && mainFormProcsEnable) mainFormProcsEnable(true);
  switch (end) {
    case TautoConfigEnd::Found:
      dialogs_.info(kFound);
      break;
    case TautoConfigEnd::NotFound:
      dialogs_.error(kNotFound);
      break;
    case TautoConfigEnd::Cancelled:
      dialogs_.info(kCancelled);
      break;
    case TautoConfigEnd::None:
      break;
  }
}

void TPort::setSearchControlsEnabled(bool on) {
  for (Control* c :
       std::initializer_list<Control*>{&comPortNumber, &baudRate, &parity, &dataBits, &stopBits})
    c->setEnabled(on);
}

void TPort::setAutoConfigTiming(AutoConfigTiming timing) {
  search_.setTiming(timing);
  RxTimer.setInterval(static_cast<int>(timing.tick.count()));
}

// ---- Port choice

bool TPort::checkAvailableComPorts() {
  comPortNumber.clearItems();
  for (int n = 1; n <= 9; ++n) {
    std::string name = "COM" + std::to_string(n);
    if (presence_.exists(name)) comPortNumber.addItem(name, presence_.describe(name));
  }
  // Ports on device servers are offered as entered; nothing connects to find out.
  for (const NetworkPort& p : networkPorts_.ports())
    comPortNumber.addItem(p.name, formatPortUrl(p.endpoint));
  // The device opened last, wherever it is now.
  if (!currentPortId_.empty()) {
    std::string now = presence_.findIdentity(currentPortId_);
    if (!now.empty()) currentPort_ = now;
  }
  if (!currentPort_.empty() && comPortNumber.indexOf(currentPort_) >= 0) {
    setPortText(currentPort_);
    return true;
  }
  if (!currentPort_.empty()) {
    // The chosen port is not there: it stays the choice, and no other port is opened in its
    // place; the status bar says it is not connected.
    quietChange_ = true;
    comPortNumber.setText(currentPort_);
    quietChange_ = false;
    setControlsEnabled(false);
    showStatus();
    return false;
  }
  if (comPortNumber.items().empty()) return false;
  selectPortItem(0);
  return true;
}

void TPort::setControlsEnabled(bool on) {
  for (Control* c : std::initializer_list<Control*>{&baudRate, &dataBits, &parity, &stopBits,
                                                    &autoConfigure, &Ok})
    c->setEnabled(on);
}

void TPort::comPortNumberChange() {
  setControlsEnabled(false);
  const std::string name = comPortNumber.text();
  if (!name.empty() && comPortNumber.indexOf(name) >= 0) {
    setBusyCursor(true);
    // A failing open raises the error notification and leaves the port closed.
    serial_.close();
    serial_.setDeviceName(networkPorts_.deviceNameFor(name));
    currentPort_ = name;
    currentPortId_ = presence_.identity(name);
    serial_.open();
    setControlsEnabled(true);
    setBusyCursor(false);
  }
  showStatus();
}

void TPort::networkPortsChanged() {
  checkAvailableComPorts();
}

void TPort::comPortNumberExit() {
  if (comPortNumber.text().empty()) dialogs_.error(pcPort.caption() + kNeedsValue);
}

void TPort::setPortText(const std::string& text) {
  quietChange_ = true;
  comPortNumber.setText(text);
  quietChange_ = false;
  comPortNumberChange();
}

void TPort::selectPortItem(int index) {
  quietChange_ = true;
  comPortNumber.setItemIndex(index);
  quietChange_ = false;
  comPortNumberChange();
}

// ---- Serial settings

void TPort::setBaudText(const std::string& text) {
  quietChange_ = true;
  baudRate.setText(text);
  quietChange_ = false;
  baudRateChange();
}

void TPort::selectItem(RadioGroup& group, int index, void (TPort::*handler)()) {
  quietChange_ = true;
  group.setItemIndex(index);
  quietChange_ = false;
  (this->*handler)();
}

void TPort::baudRateChange() {
  lastAutoConfigInForce_ = false;
  int rate = 0;
  if (parseDecimal(baudRate.text(), rate) && isKnownBaudRate(rate)) serial_.setBaudRate(rate);
  showStatus();
}

void TPort::parityClick() {
  lastAutoConfigInForce_ = false;
  switch (parity.itemIndex()) {
    case 1:
      serial_.setParity(Parity::Even);
      break;
    case 2:
      serial_.setParity(Parity::Odd);
      break;
    default:
      serial_.setParity(Parity::None);
      break;
  }
  showStatus();
}

void TPort::dataBitsClick() {
  lastAutoConfigInForce_ = false;
  serial_.setDataBits(dataBits.itemIndex() == 0 ? 7 : 8);
  showStatus();
}

void TPort::stopBitsClick() {
  lastAutoConfigInForce_ = false;
  serial_.setStopBits(stopBits.itemIndex() == 1 ? 2 : 1);
  showStatus();
}

void TPort::defaultsClick() {
  // A running search goes on from its own index; the defaults only change its probe's settings.
  search_.setAutoConfig(settingsindex::kDefaults);
  comPortSetup(settingsindex::kDefaults);
}

void TPort::comPortSetup(int index) {
  // The skip saves a search from re-setting what is in force; after a change by hand the
  // index's settings are not in force, whatever index was applied last.
  if (index < 0 || (index == lastAutoConfig_ && lastAutoConfigInForce_)) return;
  Trace::write(kClass, "comPortSetup", "entry -> autoConfig: " + std::to_string(index));
  setBaudText(kBaudItems[static_cast<size_t>(settingsindex::baudListPosition(index))]);
  selectItem(parity, settingsindex::parityItem(index), &TPort::parityClick);
  selectItem(dataBits, settingsindex::dataBits(index) == 7 ? 0 : 1, &TPort::dataBitsClick);
  selectItem(stopBits, settingsindex::stopBits(index) == 2 ? 1 : 0, &TPort::stopBitsClick);
  lastAutoConfig_ = index;
  lastAutoConfigInForce_ = true;
  showStatus();
  Trace::write(kClass, "comPortSetup", "exit -> lastAutoConfig: " + std::to_string(index));
}

int TPort::xfrmCommFormToVar() const {
  // The rate in force rather than the box's text: a rate typed without the list's blanks
  // ("4800") is in force all the same and must come back after a search.
  return settingsindex::make(getBaudRate(), parity.itemIndex(), dataBits.itemIndex() == 0 ? 7 : 8,
                             stopBits.itemIndex() == 1 ? 2 : 1);
}

// ---- Status

void TPort::updateStatus(const std::string& text, int kind) {
  if (kind == kStatusKindInfo) {
    statusText_ = text.empty() ? std::string(kIdle) : text;
    statusFontColour_.clear();
  } else {
    statusText_ = kError;
    statusFontColour_ = "red";
  }
  showStatus();
}

std::string TPort::settingsSummary() const {
  std::string s = comPortNumber.text();
  s += ':';
  s += std::to_string(getBaudRate());
  s += serial_.dataBits() == 7 ? ",7" : ",8";
  switch (serial_.parity()) {
    case Parity::Even:
      s += ",e";
      break;
    case Parity::Odd:
      s += ",o";
      break;
    default:
      s += ",n";
      break;
  }
  s += serial_.stopBits() == 1 ? ",1" : ",2";
  if (s.size() > kSummaryLimit) s.resize(kSummaryLimit);
  return s;
}

void TPort::showStatus() {
  if (!comPortStatus_) return;
  StatusBar& bar = *comPortStatus_;
  if (bar.panels.size() < 3) bar.panels.resize(3);
  const std::string mode = monitorMode ? monitorMode() : std::string();
  bar.setPanelText(1, mode.empty() ? std::string(kLocalOnly) : mode);
  bar.panels[2].ownerDraw = false;
  bar.setPanelText(2, statusText_);
  // The port actually open, or the chosen one that is not there (a port that is there but
  // failed to open keeps its summary: its message named the reason).
  const std::string& chosen = comPortNumber.text();
  const bool chosenAbsent = !serial_.isOpen() && !chosen.empty() &&
                            networkPorts_.deviceNameFor(chosen) == chosen &&
                            !presence_.exists(chosen);
  bar.setPanelText(0, chosenAbsent ? chosen + kNotConnected : settingsSummary());
  int third = bar.width() / 3;
  bar.panels[0].width = third + 14;
  bar.panels[1].width = third;
  bar.notifyChanged();
}

void TPort::registerMainWindow(StatusBar& statusBar) {
  comPortStatus_ = &statusBar;
  statusBar.panelFontColour = [this](size_t) { return statusFontColour_; };
}

// ---- Stored settings

std::pair<std::string, std::string> TPort::storedChoice() const {
  auto key = settings_.openUserKey(settingsKey_, false);
  if (!key) return {};
  std::string stored = key->readString(kKeyComPort);
  // The stored device, found again by its identity after a re-plug renumbered it.
  const std::string id = key->readString(kKeyComPortId);
  if (!id.empty()) {
    std::string now = presence_.findIdentity(id);
    if (!now.empty()) stored = now;
  }
  return {stored, id};
}

void TPort::loadPortSettings() {
  auto key = settings_.openUserKey(settingsKey_, false);
  if (!key) return;
  const std::string stored = storedChoice().first;
  comPortNumber.setText(stored);
  if (comPortNumber.text().empty()) {
    key.reset();
    comPortNumber.setItemIndex(comPortNumber.items().empty() ? -1 : 0);
    defaultsClick();
    return;
  }
  setBaudText(key->readString(kKeyBaudRate));
  // A missing or damaged value ends the loading there; what was read before it stays.
  auto bits = key->readInteger(kKeyDataBits);
  if (!bits) return;
  dataBits.setItemIndex(*bits == 8 ? 1 : 0);
  auto stops = key->readInteger(kKeyStopBits);
  if (!stops) return;
  stopBits.setItemIndex(*stops == 1 ? 0 : 1);
  std::string p = key->readString(kKeyParity);
  parity.setItemIndex(p == "None" ? 0 : p == "Even" ? 1 : 2);
  auto index = key->readInteger(kKeyAutoConfig);
  if (!index) return;
  search_.setAutoConfig(*index);
}

void TPort::savePortSettings() {
  auto key = settings_.openUserKey(settingsKey_, true);
  if (!key) return;
  key->writeString(kKeyComPort, comPortNumber.text());
  key->writeString(kKeyComPortId, presence_.identity(comPortNumber.text()));
  key->writeString(kKeyBaudRate, baudRate.text());
  key->writeInteger(kKeyDataBits, dataBits.itemIndex() == 1 ? 8 : 7);
  key->writeInteger(kKeyStopBits, stopBits.itemIndex() == 1 ? 2 : 1);
  int p = parity.itemIndex();
  key->writeString(kKeyParity, p >= 0 && p < 3 ? kParityItems[static_cast<size_t>(p)] : "");
  key->writeInteger(kKeyAutoConfig, lastAutoConfig_);
}

}  // namespace z70
