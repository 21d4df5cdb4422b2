/*
 * Lets the user edit the list of network ports through one set of fields. Choosing a name copies
 * that port into the fields; saving checks them, builds a port and hands it to the list, which may
 * still refuse it with a reason. After a successful save or removal the name box is refilled and
 * the listener is told, in that order. A refused save leaves the fields as typed and the listener
 * uninformed.
 */
#include "serial/NetworkPortsWindow.h"

#include <algorithm>
#include <cctype>

namespace z70 {

namespace {

constexpr const char* kCaption = "Network Ports";
constexpr const char* kNameLabel = "Name";
constexpr const char* kHostLabel = "Host";
constexpr const char* kPortLabel = "TCP Port";
constexpr const char* kKindCaption = "Kind";
// The order matters: portListChange() and savePortClick() take item 1 as raw TCP and item 0 as RFC
// 2217.
const std::vector<std::string> kKinds = {"RFC 2217", "Raw TCP"};
constexpr const char* kSaveCaption = "&Save";
constexpr const char* kRemoveCaption = "&Remove";
constexpr const char* kCloseCaption = "Close";
constexpr const char* kBadPort = "The TCP port must be a number from 1 to 65535.";

// Strips blanks only, not tabs. Text of nothing but blanks becomes empty, so such a name is
// refused as missing.
std::string trimmed(const std::string& s) {
  auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

TnetPorts::TnetPorts(NetworkPortList& list, Dialogs& dialogs, NetworkPortsListener& listener)
    : Form("NetPorts"), list_(list), dialogs_(dialogs), listener_(listener) {
  setCaption(kCaption);
  for (Control* c : std::initializer_list<Control*>{&portList, &lPortName, &portName, &lHostName,
                                                    &hostName, &lTcpPort, &tcpPort, &portKind,
                                                    &savePort, &removePort, &closeWindow})
    add(*c);
  portList.setBounds(8, 8, 240, 24);
  lPortName.setCaption(kNameLabel);
  lPortName.setBounds(8, 40, 240, 16);
  portName.setBounds(8, 58, 240, 24);
  lHostName.setCaption(kHostLabel);
  lHostName.setBounds(8, 88, 240, 16);
  hostName.setBounds(8, 106, 240, 24);
  lTcpPort.setCaption(kPortLabel);
  lTcpPort.setBounds(8, 136, 240, 16);
  tcpPort.setBounds(8, 154, 100, 24);
  portKind.setCaption(kKindCaption);
  portKind.setItems(kKinds);
  portKind.columns = 2;
  portKind.setBounds(8, 186, 240, 44);
  savePort.setCaption(kSaveCaption);
  savePort.setBounds(8, 240, 76, 25);
  removePort.setCaption(kRemoveCaption);
  removePort.setBounds(90, 240, 76, 25);
  closeWindow.setCaption(kCloseCaption);
  closeWindow.setBounds(172, 240, 76, 25);
  setBounds(0, 0, 256, 274);

  // Digits only in the TCP port.
  tcpPort.onKeyPress = [](char& key) {
    // Codes below 0x20, such as backspace, pass so that editing keys keep working. This only
    // filters typing; savePortClick() checks the finished text.
    if (key >= 0x20 && !std::isdigit(static_cast<unsigned char>(key))) key = 0;
  };
  portList.onChange = [this] { portListChange(); };
  savePort.onClick = [this] { savePortClick(); };
  removePort.onClick = [this] { removePortClick(); };
  closeWindow.onClick = [this] { hide(); };
  onCreate = [this] { FormCreate(); };
  onShow = [this] { formShow(); };
}

void TnetPorts::FormCreate() {
  portKind.setItemIndex(0);
}

void TnetPorts::showOver(const Form& owner) {
  // Placed only while hidden, so that calling this again does not move a window the user has
  // dragged.
  if (!visible()) {
    const Bounds b = centredOver(owner.bounds(), width(), height(), owner.screenArea());
    setBounds(b.left, b.top, b.width, b.height);
  }
  show();
}

void TnetPorts::formShow() {
  // The name still in the field is selected again if the list has it, otherwise nothing is.
  fillList(portName.text());
}

// Rebuilds the name box from the list and selects the given name, or nothing (-1) when it is
// absent. Remove is enabled only while there is a port to remove.
void TnetPorts::fillList(const std::string& select) {
  std::vector<std::string> names;
  for (const NetworkPort& p : list_.ports()) names.push_back(p.name);
  portList.setItems(names);
  auto at = std::find(names.begin(), names.end(), select);
  portList.setItemIndex(at == names.end() ? -1 : static_cast<int>(at - names.begin()));
  removePort.setEnabled(!names.empty());
}

void TnetPorts::portListChange() {
  const NetworkPort* p = list_.find(portList.text());
  // A text that names no stored port leaves the fields alone, so half-entered values are not lost.
  if (!p) return;
  portName.setText(p->name);
  hostName.setText(p->endpoint.host);
  tcpPort.setText(std::to_string(p->endpoint.port));
  portKind.setItemIndex(p->endpoint.kind == NetworkEndpoint::Kind::RawTcp ? 1 : 0);
}

void TnetPorts::savePortClick() {
  NetworkPort p;
  p.name = trimmed(portName.text());
  p.endpoint.host = trimmed(hostName.text());
  p.endpoint.kind =
      portKind.itemIndex() == 1 ? NetworkEndpoint::Kind::RawTcp : NetworkEndpoint::Kind::Rfc2217;
  const std::string port = trimmed(tcpPort.text());
  // The order protects std::stoi(), which throws on empty, non-numeric or too large text. With at
  // most five digits the value cannot pass 99999; "70000" gets as far as the range test and fails
  // there, while "00080" is taken as 80.
  if (port.empty() || port.size() > 5 ||
      !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }) ||
      std::stoi(port) < 1 || std::stoi(port) > 65535) {
    dialogs_.error(kBadPort);
    return;
  }
  p.endpoint.port = std::stoi(port);
  if (std::string why = list_.put(p); !why.empty()) {
    dialogs_.error(why);
    return;
  }
  // Selects the trimmed name, the form in which the list stored it.
  fillList(p.name);
  listener_.networkPortsChanged();
}

void TnetPorts::removePortClick() {
  // Removes the port chosen in the box, not the one typed in the name field.
  if (!list_.remove(portList.text())) return;
  portName.setText("");
  hostName.setText("");
  tcpPort.setText("");
  // No stored name is empty, so this leaves nothing selected, in step with the cleared fields.
  fillList("");
  listener_.networkPortsChanged();
}

}  // namespace z70
