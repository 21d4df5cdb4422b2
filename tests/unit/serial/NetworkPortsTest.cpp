// Network ports: the list kept in the settings, the window that edits it, and the port box
// that offers its ports after the COM ports and opens them by their URL.

#include <gtest/gtest.h>

#include "serial/NetworkPortList.h"
#include "serial/NetworkPortsWindow.h"
#include "tests/unit/serial/SerialTestSupport.h"

namespace z70::test {
namespace {

using K = NetworkEndpoint::Kind;

const NetworkPort kPump{"Pump station 3", {K::Rfc2217, "10.1.2.3", 2217}};
const NetworkPort kTank{"Tank farm", {K::RawTcp, "tank.plant.example", 4001}};

TEST(NetworkPortList, KeepsPortsInTheSettingsAndReadsThemBack) {
  MemorySettingsStore store;
  NetworkPortList list(store, kTestKey);
  EXPECT_EQ(list.put(kPump), "");
  EXPECT_EQ(list.put(kTank), "");
  auto& v = store.user(kTestKey);
  EXPECT_EQ(v.integers["NetPorts"], 2);
  EXPECT_EQ(v.strings["NetPort1"], "Pump station 3");
  EXPECT_EQ(v.strings["NetPort1Url"], "rfc2217://10.1.2.3:2217");
  EXPECT_EQ(v.strings["NetPort2Url"], "tcp://tank.plant.example:4001");

  NetworkPortList again(store, kTestKey);
  again.load();
  EXPECT_EQ(again.ports(), (std::vector<NetworkPort>{kPump, kTank}));
  EXPECT_EQ(again.deviceNameFor("Tank farm"), "tcp://tank.plant.example:4001");
  EXPECT_EQ(again.deviceNameFor("COM2"), "COM2");

  // Replacing keeps the place; removing closes the gap in the settings.
  NetworkPort moved = kPump;
  moved.endpoint.port = 3001;
  EXPECT_EQ(again.put(moved), "");
  EXPECT_TRUE(again.remove("Tank farm"));
  EXPECT_FALSE(again.remove("Tank farm"));
  EXPECT_EQ(v.integers["NetPorts"], 1);
  EXPECT_EQ(v.strings["NetPort1Url"], "rfc2217://10.1.2.3:3001");
  EXPECT_EQ(v.strings.count("NetPort2Url"), 0u);
}

TEST(NetworkPortList, RefusesWhatCouldBeMistakenOrCannotBeReached) {
  MemorySettingsStore store;
  NetworkPortList list(store, kTestKey);
  struct Case {
    NetworkPort port;
    const char* why;
  };
  const Case cases[] = {
      {{"", {K::Rfc2217, "h", 1}}, "needs a name"},
      {{"com4", {K::Rfc2217, "h", 1}}, "name a local port"},
      {{"tcp://h:1", {K::RawTcp, "h", 1}}, "not its address"},
      {{" Pump", {K::RawTcp, "h", 1}}, "begin or end with a blank"},
      {{"Pump\t", {K::RawTcp, "h", 1}}, "printable"},
      {{std::string(41, 'x'), {K::RawTcp, "h", 1}}, "at most 40"},
      {{"Pump", {K::RawTcp, "", 1}}, "needs a host"},
      {{"Pump", {K::RawTcp, "h;reboot", 1}}, "only letters, digits"},
      {{"Pump", {K::RawTcp, "h", 0}}, "from 1 to 65535"},
  };
  for (const Case& c : cases) {
    std::string why = list.put(c.port);
    EXPECT_NE(why.find(c.why), std::string::npos) << c.port.name << ": " << why;
  }
  EXPECT_TRUE(list.ports().empty());
  for (int i = 0; i < NetworkPortList::kMaxPorts; ++i)
    EXPECT_EQ(list.put({"P" + std::to_string(i), {K::RawTcp, "h", 1000 + i}}), "");
  EXPECT_NE(list.put({"One more", {K::RawTcp, "h", 1}}).find("At most 16"), std::string::npos);
}

TEST(NetworkPortList, LeavesOutStoredEntriesThatAreNotValid) {
  MemorySettingsStore store;
  auto& v = store.user(kTestKey);
  v.integers["NetPorts"] = 3;
  v.strings = {{"NetPort1", "Good"},  {"NetPort1Url", "tcp://h:1"},
               {"NetPort2", "Creds"}, {"NetPort2Url", "tcp://u:p@h:1"},
               {"NetPort3", "COM1"},  {"NetPort3Url", "tcp://h:2"}};
  NetworkPortList list(store, kTestKey);
  list.load();
  ASSERT_EQ(list.ports().size(), 1u);
  EXPECT_EQ(list.ports()[0].name, "Good");
}

// The port window with two COM ports and the network ports stored before start-up.
struct NetRig : PortRig {
  NetRig() : PortRig({"COM1", "COM2"}) {
    NetworkPortList list(store, kTestKey);
    list.put(kPump);
    list.put(kTank);
  }
};

TEST(NetworkPorts, ThePortBoxOffersThemAfterTheComPortsAndOpensThemByUrl) {
  NetRig rig;
  TPort& port = rig.start();
  EXPECT_EQ(port.comPortNumber.items(),
            (std::vector<std::string>{"COM1", "COM2", "Pump station 3", "Tank farm"}));
  EXPECT_EQ(port.comPortNumber.details()[2], "rfc2217://10.1.2.3:2217");
  port.comPortNumber.setText("Tank farm");
  EXPECT_EQ(rig.device.deviceName(), "tcp://tank.plant.example:4001");
  EXPECT_TRUE(rig.device.isOpen());
  // The summary carries the user's name, not the address.
  EXPECT_EQ(rig.statusBar.panelText(0).rfind("Tank farm:", 0), 0u);
  port.FormDestroy();
  EXPECT_EQ(rig.stored().strings["ComPort"], "Tank farm");
}

TEST(NetworkPorts, AStoredNetworkPortIsOpenedAgainAtStartUp) {
  NetRig rig;
  rig.stored().strings["ComPort"] = "Pump station 3";
  rig.stored().strings["Baud rate"] = "  1200";
  rig.stored().integers["Data Bits"] = 7;
  rig.stored().integers["Stop Bits"] = 1;
  rig.stored().strings["Parity"] = "Odd";
  TPort& port = rig.start();
  EXPECT_EQ(port.comPortNumber.text(), "Pump station 3");
  EXPECT_EQ(rig.device.opened.back(), "rfc2217://10.1.2.3:2217");
  EXPECT_EQ(rig.statusBar.panelText(0), "Pump station 3:1200,7,o,1");
}

TEST(NetworkPorts, TheWindowAddsChangesAndRemovesPortsAndThePortBoxFollows) {
  PortRig rig({"COM1"});
  TPort& port = rig.start();
  TnetPorts& w = port.networkPortsWindow();
  port.netPorts.click();
  EXPECT_TRUE(w.visible());

  w.portName.setText("Cabinet 7");
  w.hostName.setText("192.168.7.20");
  w.tcpPort.setText("2217");
  w.portKind.setItemIndex(0);
  w.savePort.click();
  EXPECT_TRUE(rig.dialogs.shown.empty());
  EXPECT_EQ(port.comPortNumber.items(), (std::vector<std::string>{"COM1", "Cabinet 7"}));
  EXPECT_EQ(w.portList.text(), "Cabinet 7");

  // The same name again changes the port.
  w.portKind.setItemIndex(1);
  w.tcpPort.setText("4001");
  w.savePort.click();
  EXPECT_EQ(port.networkPorts().deviceNameFor("Cabinet 7"), "tcp://192.168.7.20:4001");

  // A bad TCP port or host is refused with the reason.
  w.tcpPort.setText("70000");
  w.savePort.click();
  w.tcpPort.setText("4001");
  w.hostName.setText("host with blanks");
  w.savePort.click();
  ASSERT_EQ(rig.dialogs.shown.size(), 2u);
  EXPECT_EQ(rig.dialogs.shown[0].second, "The TCP port must be a number from 1 to 65535.");
  EXPECT_EQ(rig.dialogs.shown[1].second,
            "The host may hold only letters, digits, '.', '-' and '_'.");

  // Typing into the TCP port takes digits only.
  char key = 'a';
  w.tcpPort.onKeyPress(key);
  EXPECT_EQ(key, 0);

  w.portList.setText("Cabinet 7");
  w.removePort.click();
  EXPECT_TRUE(port.networkPorts().ports().empty());
  EXPECT_EQ(port.comPortNumber.items(), (std::vector<std::string>{"COM1"}));
  w.closeWindow.click();
  EXPECT_FALSE(w.visible());
}

// The window opens over the COM port window that opened it, centred on it and wholly on the
// screen that holds it; an open window is not moved again.
struct PortsPlacementCase {
  const char* name;
  Bounds screen;  // the COM port window's screen; all zero: the view has not said
  Bounds comWindow;
  int left, top;  // where the Network Ports window opens
};

class NetworkPortsPlacement : public ::testing::TestWithParam<PortsPlacementCase> {};

TEST_P(NetworkPortsPlacement, OpensCentredOverTheComPortWindowOnItsScreen) {
  const PortsPlacementCase& c = GetParam();
  PortRig rig({"COM1"});
  TPort& port = rig.start();
  port.setBounds(c.comWindow.left, c.comWindow.top, c.comWindow.width, c.comWindow.height);
  port.setScreenArea(c.screen);
  TnetPorts& w = port.networkPortsWindow();
  const int width = w.width(), height = w.height();
  port.netPorts.click();
  ASSERT_TRUE(w.visible());
  EXPECT_EQ(w.bounds(), (Bounds{c.left, c.top, width, height}));
  if (c.screen.width >= width && c.screen.height >= height) {
    EXPECT_GE(w.left(), c.screen.left);
    EXPECT_GE(w.top(), c.screen.top);
    EXPECT_LE(w.left() + width, c.screen.left + c.screen.width);
    EXPECT_LE(w.top() + height, c.screen.top + c.screen.height);
  }
  // Opened again while open, it stays where the user may have moved it.
  w.setBounds(w.left() + 30, w.top() + 20, width, height);
  port.netPorts.click();
  EXPECT_EQ(w.left(), c.left + 30);
  EXPECT_EQ(w.top(), c.top + 20);
}

// The window is 256 x 274, the COM port window 201 x 444.
INSTANTIATE_TEST_SUITE_P(
    Screens, NetworkPortsPlacement,
    ::testing::Values(
        PortsPlacementCase{"ScreenUnknown", {}, {400, 200, 201, 444}, 400 - 27, 200 + 85},
        PortsPlacementCase{"MidScreen", {0, 0, 1280, 900}, {400, 200, 201, 444}, 373, 285},
        // The COM port window at the left edge: the window moves right onto the screen.
        PortsPlacementCase{"AtTheLeftEdge", {0, 0, 1280, 900}, {0, 200, 201, 444}, 0, 285},
        PortsPlacementCase{
            "AtTheBottomRight", {0, 0, 1280, 900}, {1079, 600, 201, 444}, 1280 - 256, 900 - 274},
        // On a second screen right of the first, below a panel: it stays on that screen.
        PortsPlacementCase{
            "OnTheSecondScreen", {1280, 30, 1920, 1050}, {1270, 10, 201, 444}, 1280, 95},
        // A screen lower than the window: its top-left corner shows.
        PortsPlacementCase{
            "ScreenSmallerThanTheWindow", {0, 0, 640, 200}, {100, 0, 201, 444}, 73, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace z70::test
