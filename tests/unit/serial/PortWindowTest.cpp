/*
 * Drives a TPort window through a PortRig of fakes and checks the result on the serial device, the
 * status bar, the dialogs and the settings store. A test sets the present ports, identities and
 * stored values first, because start() scans, loads and opens in one go. It then acts on the
 * controls or fires the timers by hand, and reads back the device state and the panels. Panel 0
 * carries the port summary, panel 1 the mode and panel 2 the status text. Where a hook has to be
 * in place during creation, make() and create() are called separately.
 */
#include <gtest/gtest.h>

#include <optional>

#include "SerialTestSupport.h"

using namespace z70;
using namespace z70::test;

namespace {

// The controls that follow the choice of a listed port.
bool settingsControlsEnabled(const TPort& p) {
  // One disabled control makes this false. A mixed state fails both this helper and its
  // counterpart, so a test that asks both of them also catches a window that is half enabled.
  return p.baudRate.enabled() && p.dataBits.enabled() && p.parity.enabled() &&
         p.stopBits.enabled() && p.autoConfigure.enabled() && p.Ok.enabled();
}
// Not the negation of the helper above: all six controls have to be off. The Defaults button is
// left out because it stays enabled without a port, which the start-up test checks separately.
bool settingsControlsDisabled(const TPort& p) {
  return !p.baudRate.enabled() && !p.dataBits.enabled() && !p.parity.enabled() &&
         !p.stopBits.enabled() && !p.autoConfigure.enabled() && !p.Ok.enabled();
}

// Values as the settings store holds them. The baud text carries the leading blanks of the
// matching list entry, so "  9600" and "9600" are different strings here. A case overrides the
// leading members and takes the rest from these defaults.
struct Stored {
  std::string comPort;
  std::string baud = "  9600";
  int dataBits = 8;
  int stopBits = 1;
  std::string parity = "None";
  int autoConfig = 0;
};

// Writes the whole set of values into the rig's store. It has to run before start() or create(),
// since loading happens there and values written later would not be seen by that window.
void store(PortRig& rig, const Stored& s) {
  auto& v = rig.stored();
  v.strings["ComPort"] = s.comPort;
  v.strings["Baud rate"] = s.baud;
  v.integers["Data Bits"] = s.dataBits;
  v.integers["Stop Bits"] = s.stopBits;
  v.strings["Parity"] = s.parity;
  v.integers["autoConfig"] = s.autoConfig;
}

// ---- Start-up: scan, stored settings, opening

struct StartCase {
  const char* name;
  std::vector<std::string> ports;
  // False makes the rig begin without a settings key. The window then keeps its start-up rate of
  // 19200, while an existing key without values leads to the 9600 defaults.
  bool keyExists;
  // Without a value nothing is written to the store, which together with an existing key stands
  // for a first run.
  std::optional<Stored> stored;
  std::vector<std::string> listed;
  // May name a port that is not in the list: a stored COM4 stays in the box although only COM1 and
  // COM2 were found.
  std::string boxText;
  std::string openPort;  // "" when no port is open
  bool controlsEnabled;
  // Expected text of panel 0. It joins port, rate, data bits, parity letter and stop bits, so COM2
  // at 38400 with 7 bits, odd parity and 2 stop bits reads "COM2:38400,7,o,2". With no port at all
  // the part before the colon is empty.
  std::string summary;
};

void PrintTo(const StartCase& c, std::ostream* os) {
  *os << c.name;
}

// The rows vary three inputs: which ports are present, whether the key exists and what is stored.
// A stored port wins over the first listed one, and if it is absent nothing is opened in its
// place. COM10 is left out of the list even though the fake reports it.
const StartCase kStartCases[] = {
    {"NoPortsNoStoredPort", {}, true, std::nullopt, {}, "", "", false, ":9600,8,n,1"},
    {"NoPortsStoredPort",
     {},
     true,
     Stored{"COM3", "  4800"},
     {},
     "COM3",
     "",
     false,
     "COM3 is not connected"},
    {"FirstRunOpensFirstListedPortWithDefaults",
     {"COM2", "COM5"},
     true,
     std::nullopt,
     {"COM2", "COM5"},
     "COM2",
     "COM2",
     true,
     "COM2:9600,8,n,1"},
    {"WithoutSettingsKeyStartUpSettingsStay",
     {"COM1"},
     false,
     std::nullopt,
     {"COM1"},
     "COM1",
     "COM1",
     true,
     "COM1:19200,8,n,1"},
    {"StoredPortPresentIsOpened",
     {"COM1", "COM2"},
     true,
     Stored{"COM2", "38400", 7, 2, "Odd"},
     {"COM1", "COM2"},
     "COM2",
     "COM2",
     true,
     "COM2:38400,7,o,2"},
    // Another port may hold another radio: the chosen one stays the choice.
    {"StoredPortGoneNoOtherPortIsOpened",
     {"COM1", "COM2"},
     true,
     Stored{"COM4", "19200"},
     {"COM1", "COM2"},
     "COM4",
     "",
     false,
     "COM4 is not connected"},
    {"PortsAboveNineAreNotLookedFor",
     {"COM9", "COM10"},
     true,
     std::nullopt,
     {"COM9"},
     "COM9",
     "COM9",
     true,
     "COM9:9600,8,n,1"},
};

class StartUp : public ::testing::TestWithParam<StartCase> {};

// Runs one row from scan to opened port. The rig is built without ports and filled from the row
// before start(), which does the scanning, loading and opening that the checks look at.
TEST_P(StartUp, ScansLoadsAndOpens) {
  const auto& c = GetParam();
  PortRig rig({}, c.keyExists);
  for (const auto& p : c.ports) rig.presence.ports.insert(p);
  if (c.stored) store(rig, *c.stored);
  TPort& port = rig.start();
  EXPECT_EQ(port.comPortNumber.items(), c.listed);
  EXPECT_EQ(port.comPortNumber.text(), c.boxText);
  EXPECT_EQ(rig.device.isOpen(), !c.openPort.empty());
  if (!c.openPort.empty()) {
    EXPECT_EQ(rig.device.deviceName(), c.openPort);
  }
  // Both helpers are asked because a partly enabled window would return false from each of them
  // and would otherwise pass the rows that expect disabled controls.
  EXPECT_EQ(settingsControlsEnabled(port), c.controlsEnabled);
  EXPECT_EQ(settingsControlsDisabled(port), !c.controlsEnabled);
  EXPECT_TRUE(port.defaults.enabled());
  EXPECT_EQ(rig.statusBar.panelText(0), c.summary);
  EXPECT_EQ(rig.statusBar.panelText(2), "Idle");
  EXPECT_FALSE(port.link().receivePath().GetCommErrFlag());
  EXPECT_TRUE(port.RxTimer.enabled());
  EXPECT_EQ(port.RxTimer.interval(), 100);
  // Only COM1..COM9 are asked for, in order.
  ASSERT_GE(rig.presence.asked.size(), 9u);
  // The record is zero-based, so n = 1 looks at asked[0] and expects "COM1", and n = 9 looks at
  // asked[8]. The size check before the loop keeps these accesses in range.
  for (int n = 1; n <= 9; ++n)
    EXPECT_EQ(rig.presence.asked[static_cast<size_t>(n - 1)], "COM" + std::to_string(n));
}

// The rows run under the suite name Cases/StartUp, so the plain StartUp tests below can share the
// name without a clash.
INSTANTIATE_TEST_SUITE_P(Cases, StartUp, ::testing::ValuesIn(kStartCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StartUp, AStoredPortThatIsGoneStaysTheChoiceUntilTheUserPicksAnother) {
  PortRig rig({"COM1", "COM2"});
  store(rig, Stored{"COM4", "19200"});
  std::vector<bool> procsEnable;
  // make() leaves creation to the test, so the hook is installed before create() and would also
  // record a call made during creation.
  TPort& port = rig.make();
  port.mainFormProcsEnable = [&](bool on) { procsEnable.push_back(on); };
  port.create();
  ASSERT_EQ(port.comPortNumber.text(), "COM4");
  port.show();
  EXPECT_EQ(port.comPortNumber.text(), "COM4");
  EXPECT_EQ(port.comPortNumber.items(), (std::vector<std::string>{"COM1", "COM2"}));
  // No open was even attempted: the list of opened names is empty, which is stronger than finding
  // the device closed afterwards.
  EXPECT_TRUE(rig.device.opened.empty());
  EXPECT_FALSE(rig.device.isOpen());
  EXPECT_TRUE(settingsControlsDisabled(port));
  EXPECT_TRUE(port.comPortNumber.focused());
  EXPECT_EQ(rig.statusBar.panelText(0), "COM4 is not connected");
  // The user's pick opens it, with the stored settings.
  port.comPortNumber.setItemIndex(0);
  // Position 0 is COM1. Selecting it opens the port at once with the 19200 that was stored
  // together with COM4, so the settings belong to the window and not to one port.
  EXPECT_EQ(rig.device.deviceName(), "COM1");
  EXPECT_TRUE(rig.device.isOpen());
  EXPECT_TRUE(settingsControlsEnabled(port));
  EXPECT_EQ(rig.statusBar.panelText(0), "COM1:19200,8,n,1");
  port.Ok.click();
  EXPECT_FALSE(port.visible());
  // Creating, showing and confirming together give exactly two calls: the main form's procedures
  // go off while the window is up and on again when it closes.
  EXPECT_EQ(procsEnable, (std::vector<bool>{false, true}));
}

TEST(StartUp, ShowingAgainReopensTheCurrentPort) {
  PortRig rig({"COM1", "COM2"});
  store(rig, Stored{"COM2"});
  TPort& port = rig.start();
  // Taken after start() so that closes during start-up do not count. Showing the window has to add
  // exactly one close, because the open port is closed and opened again.
  int closes = rig.device.closeCount;
  port.show();
  EXPECT_EQ(port.comPortNumber.text(), "COM2");
  EXPECT_EQ(rig.device.deviceName(), "COM2");
  EXPECT_TRUE(rig.device.isOpen());
  EXPECT_EQ(rig.device.closeCount, closes + 1);
}

// ---- Port identity: a COM name can change with a re-plug, the device cannot

constexpr const char* kAdapterA = "/dev/serial/by-id/usb-Maker_Adapter_A1-if00-port0";
// Differs from adapter A's identity only in the device part. The tests move these two strings
// between COM names to tell a renumbered adapter from a different one that took over its name.
constexpr const char* kAdapterB = "/dev/serial/by-id/usb-Maker_Adapter_B2-if00-port0";

// ---- A port that comes back: the chosen device opens again by itself

// What the monitor thread does when the device goes: the port is closed.
void unplug(PortRig& rig, const std::string& com) {
  // The error is raised while the device is still open, then the port is closed and its name
  // removed. Without the removal the next tick of portWatch would find the port present and could
  // open it again. The identities are left as they are, so a test that needs another adapter has
  // to replace them.
  rig.device.raiseError(ENODEV);
  rig.device.close();
  rig.presence.ports.erase(com);
}

// Follows one port through loss, absence and return. The timer is fired by hand, so each step is
// exactly one tick and no real second has to pass.
TEST(PortWatch, TheChosenDeviceOpensAgainWhenItIsBackAndItIsSaidOnce) {
  PortRig rig({"COM1", "COM2"});
  store(rig, Stored{"COM1", "38400"});
  TPort& port = rig.start();
  ASSERT_TRUE(rig.device.isOpen());
  EXPECT_TRUE(port.portWatch.enabled());
  EXPECT_EQ(port.portWatch.interval(), 1000);
  // Baseline after start-up. The later checks count opens from here: none while COM1 is away, one
  // when it returns and none on the tick after that.
  const size_t opens = rig.device.opened.size();
  unplug(rig, "COM1");
  port.showStatus();
  EXPECT_EQ(rig.statusBar.panelText(0), "COM1 is not connected");
  port.portWatch.fire();
  port.portWatch.fire();
  // Not back yet: COM2 is there, but it is not the chosen port.
  EXPECT_FALSE(rig.device.isOpen());
  EXPECT_EQ(rig.device.opened.size(), opens);

  rig.presence.ports.insert("COM1");
  // A single tick both notices the port and opens it. The stored rate of 38400 has to be in force
  // again afterwards, not the defaults.
  port.portWatch.fire();
  EXPECT_TRUE(rig.device.isOpen());
  ASSERT_EQ(rig.device.opened.size(), opens + 1);
  EXPECT_EQ(rig.device.opened.back(), "COM1");
  EXPECT_EQ(rig.device.baudRate(), 38400);
  EXPECT_EQ(rig.statusBar.panelText(0), "COM1:38400,8,n,1");
  EXPECT_EQ(port.statusText(), "COM1 is connected again.");
  // With the port open a further tick must leave it alone, otherwise the connection would be
  // reopened once per interval.
  port.portWatch.fire();
  EXPECT_EQ(rig.device.opened.size(), opens + 1);
  // No box on the way: the first error went to the link's record, which tells the user.
  EXPECT_TRUE(rig.dialogs.shown.empty());
}

// The identity decides, not the name. COM1 is present twice in this test, first as adapter A and
// later as adapter B, and only the first may be opened under that name.
TEST(PortWatch, AnotherDeviceUnderTheChosenNameIsNotOpenedTheChosenOneIsWhereverItIs) {
  PortRig rig({"COM1"});
  rig.presence.identities = {{"COM1", kAdapterA}};
  TPort& port = rig.start();
  ASSERT_EQ(rig.device.deviceName(), "COM1");
  unplug(rig, "COM1");
  // Another adapter takes the name.
  rig.presence.ports.insert("COM1");
  rig.presence.identities = {{"COM1", kAdapterB}};
  // COM1 exists again but belongs to adapter B, so the tick leaves the port closed although the
  // name matches the choice.
  port.portWatch.fire();
  EXPECT_FALSE(rig.device.isOpen());
  // The chosen adapter comes back as COM2.
  rig.presence.ports.insert("COM2");
  rig.presence.identities = {{"COM1", kAdapterB}, {"COM2", kAdapterA}};
  // Both names are present now. Adapter A is found under COM2, and the box, the device and the
  // status text all have to take over the new name.
  port.portWatch.fire();
  EXPECT_TRUE(rig.device.isOpen());
  EXPECT_EQ(rig.device.deviceName(), "COM2");
  EXPECT_EQ(port.comPortNumber.text(), "COM2");
  EXPECT_EQ(port.statusText(), "COM2 is connected again.");
}

// The watch also covers a port that was never open in this run. Here COM2 is present all along,
// and the list of opened names shows that it was not tried.
TEST(PortWatch, AStoredPortAbsentAtStartOpensWhenItAppears) {
  PortRig rig({"COM2"});
  store(rig, Stored{"COM1"});
  TPort& port = rig.start();
  EXPECT_FALSE(rig.device.isOpen());
  rig.presence.ports.insert("COM1");
  port.portWatch.fire();
  EXPECT_TRUE(rig.device.isOpen());
  EXPECT_EQ(rig.device.opened, (std::vector<std::string>{"COM1"}));
}

TEST(PortWatch, LeavesThePortAloneWhileTheWindowIsOpenOrAnOpenFailsQuietly) {
  PortRig rig({"COM1"});
  TPort& port = rig.start();
  unplug(rig, "COM1");
  // Counted after unplug(), because the error raised there is recorded too. From here on the
  // number must not grow.
  const auto errorsBefore = rig.commErrors.codes.size();
  port.show();
  rig.presence.ports.insert("COM1");
  // The same tick that would open the port with the window hidden does nothing while it is shown.
  // After hide() the ticks take effect again.
  port.portWatch.fire();
  EXPECT_FALSE(rig.device.isOpen()) << "the user is choosing in the window";
  port.hide();
  // Back, but it cannot be opened yet (the device node is not ready): tried again each tick,
  // without a message each time.
  rig.device.openErrors["COM1"] = EACCES;
  // Two ticks in a row, so that an error recorded once per attempt would show up in the count
  // below.
  port.portWatch.fire();
  port.portWatch.fire();
  EXPECT_FALSE(rig.device.isOpen());
  EXPECT_EQ(rig.commErrors.codes.size(), errorsBefore);
  EXPECT_TRUE(rig.dialogs.shown.empty());
  rig.device.openErrors.clear();
  // Once the open error is gone the next tick succeeds, which shows that the failed attempts did
  // not end the watch.
  port.portWatch.fire();
  EXPECT_TRUE(rig.device.isOpen());
}

TEST(PortIdentity, TheListShowsEachDevicesNameBesideItsComName) {
  PortRig rig({"COM1", "COM2", "COM3"});
  rig.presence.descriptions = {{"COM1", "Maker Adapter (A1)"}, {"COM3", "/dev/ttyS0"}};
  TPort& port = rig.start();
  EXPECT_EQ(port.comPortNumber.items(), (std::vector<std::string>{"COM1", "COM2", "COM3"}));
  // The details run parallel to the items. COM2 has no description and gets an empty entry;
  // leaving it out would shift the text of COM3 to the wrong row.
  EXPECT_EQ(port.comPortNumber.details(),
            (std::vector<std::string>{"Maker Adapter (A1)", "", "/dev/ttyS0"}));
  // The box's text is the COM name alone.
  EXPECT_EQ(port.comPortNumber.text(), "COM1");
}

TEST(PortIdentity, TheStoredDeviceIsOpenedUnderItsNewComName) {
  PortRig rig({"COM1", "COM2"});
  store(rig, Stored{"COM1"});
  // The stored identity takes precedence over the stored name. The name alone would lead to COM1,
  // which is adapter B by now.
  rig.stored().strings["ComPortId"] = kAdapterA;
  // Re-plugged: adapter A is COM2 now, and another adapter took COM1.
  rig.presence.identities = {{"COM1", kAdapterB}, {"COM2", kAdapterA}};
  TPort& port = rig.start();
  EXPECT_EQ(port.comPortNumber.text(), "COM2");
  EXPECT_EQ(rig.device.deviceName(), "COM2");
  EXPECT_TRUE(rig.device.isOpen());
}

// Adapter A is on none of the present ports, so the search by identity finds nothing and the
// stored name COM2 is used. That COM2 has no identity of its own does not keep it from being
// opened.
TEST(PortIdentity, AStoredDeviceThatIsAbsentLeavesTheStoredName) {
  PortRig rig({"COM1", "COM2"});
  store(rig, Stored{"COM2"});
  rig.stored().strings["ComPortId"] = kAdapterA;
  rig.presence.identities = {{"COM1", kAdapterB}};
  TPort& port = rig.start();
  EXPECT_EQ(port.comPortNumber.text(), "COM2");
  EXPECT_EQ(rig.device.deviceName(), "COM2");
}

TEST(PortIdentity, IsStoredBesideTheComName) {
  PortRig rig({"COM1", "COM2"});
  rig.presence.identities = {{"COM2", kAdapterA}};
  TPort& port = rig.start();
  // Position 1 is COM2, the one port with an identity here, so both values have to be stored.
  port.comPortNumber.userSelect(1);
  port.savePortSettings();
  EXPECT_EQ(rig.stored().strings["ComPort"], "COM2");
  EXPECT_EQ(rig.stored().strings["ComPortId"], kAdapterA);
  // A device without a persistent identity stores none.
  port.comPortNumber.userSelect(0);
  port.savePortSettings();
  // The old identity has to go. If adapter A's string stayed beside "COM1", the next start would
  // follow it to COM2 and ignore the user's choice.
  EXPECT_EQ(rig.stored().strings["ComPortId"], "");
}

TEST(PortIdentity, ShowingTheWindowFollowsTheOpenDeviceToItsNewNumber) {
  PortRig rig({"COM1", "COM2"});
  rig.presence.identities = {{"COM1", kAdapterA}, {"COM2", kAdapterB}};
  TPort& port = rig.start();
  ASSERT_EQ(rig.device.deviceName(), "COM1");
  // Unplugged and back: adapter A now answers as COM3.
  rig.presence.ports = {"COM2", "COM3"};
  rig.presence.identities = {{"COM2", kAdapterB}, {"COM3", kAdapterA}};
  // show() scans again and looks for the device that was open, not for its old name. COM1 is gone
  // and COM2 is adapter B, so COM3 is the right answer.
  port.show();
  EXPECT_EQ(port.comPortNumber.text(), "COM3");
  EXPECT_EQ(rig.device.deviceName(), "COM3");
  EXPECT_TRUE(rig.device.isOpen());
}

TEST(PortScan, ReturnsWhetherAPortIsSelected) {
  PortRig rig({});
  TPort& port = rig.start();
  // The result is false while nothing is listed. The second call finds COM7, selects it and opens
  // it as well, so the scan has an effect beyond its return value.
  EXPECT_FALSE(port.checkAvailableComPorts());
  rig.presence.ports = {"COM7"};
  EXPECT_TRUE(port.checkAvailableComPorts());
  EXPECT_EQ(port.comPortNumber.text(), "COM7");
  EXPECT_EQ(rig.device.deviceName(), "COM7");
  EXPECT_TRUE(rig.device.isOpen());
}

// ---- Typing in the port box

TEST(PortBox, TypingCom1LetterByLetterOpensItAtTheLastLetter) {
  PortRig rig({"COM1", "COM2"});
  store(rig, Stored{"COM2"});
  TPort& port = rig.start();
  ASSERT_EQ(rig.device.deviceName(), "COM2");
  // The partial texts must not cause an open, so the count has to be the same after the loop.
  auto opensBefore = rig.device.opened.size();
  for (const char* typed : {"", "C", "CO", "COM"}) {
    port.comPortNumber.userEdited(typed);
    EXPECT_TRUE(settingsControlsDisabled(port)) << typed;
    EXPECT_TRUE(port.defaults.enabled()) << typed;
    // The port that was open stays open.
    EXPECT_TRUE(rig.device.isOpen()) << typed;
    EXPECT_EQ(rig.device.deviceName(), "COM2") << typed;
    // The summary follows the box, not the device: after "C" it reads "C:9600,8,n,1" while COM2 is
    // still the open port.
    EXPECT_EQ(rig.statusBar.panelText(0), std::string(typed) + ":9600,8,n,1");
  }
  EXPECT_EQ(rig.device.opened.size(), opensBefore);
  // The last letter makes the text equal to a listed name, and that is when the port changes and
  // the controls come back.
  port.comPortNumber.userEdited("COM1");
  EXPECT_TRUE(settingsControlsEnabled(port));
  EXPECT_EQ(rig.device.deviceName(), "COM1");
  EXPECT_TRUE(rig.device.isOpen());
  EXPECT_EQ(port.currentPort(), "COM1");
  EXPECT_EQ(rig.statusBar.panelText(0), "COM1:9600,8,n,1");
  EXPECT_FALSE(port.busyCursor());
}

TEST(PortBox, LeavingItEmptyShowsTheMessage) {
  PortRig rig({"COM1"});
  TPort& port = rig.start();
  // The check for an empty box runs when the focus leaves it, so the box needs the focus first.
  // Moving on to the baud box then triggers the message.
  port.comPortNumber.setFocus();
  port.comPortNumber.userEdited("");
  port.baudRate.setFocus();
  ASSERT_EQ(rig.dialogs.shown.size(), 1u);
  EXPECT_EQ(rig.dialogs.shown[0],
            (std::pair<std::string, std::string>{"error", "Comm Port needs a value."}));
  port.comPortNumber.setFocus();
  port.comPortNumber.userEdited("COM1");
  port.baudRate.setFocus();
  // Leaving the box with a value adds no message, so the count is still the one from the empty
  // box.
  EXPECT_EQ(rig.dialogs.shown.size(), 1u);
}

// ---- Settings controls

struct BaudCase {
  std::string typed;
  // The rate the device has after the edit. For a text that is not a known rate this is the rate
  // of an earlier row.
  int rate;
};

// The rows share one port and their order matters. "5000" is expected to leave the 4800 of the row
// before it, "38400x" leaves 38400, and "115200" leaves the 9600 set by "  9600".
TEST(BaudBox, KnownRatesSetThePortOthersChangeNothing) {
  const BaudCase cases[] = {{"4800", 4800},   {"5000", 4800},   {"abc", 4800},     {"", 4800},
                            {"    300", 300}, {"38400", 38400}, {"38400x", 38400}, {"  9600", 9600},
                            {"-9600", 9600},  {"115200", 9600}};
  PortRig rig({"COM1"});
  TPort& port = rig.start();
  for (const auto& c : cases) {
    port.baudRate.userEdited(c.typed);
    EXPECT_EQ(rig.device.baudRate(), c.rate) << c.typed;
    EXPECT_EQ(rig.statusBar.panelText(0), "COM1:" + std::to_string(c.rate) + ",8,n,1") << c.typed;
  }
}

TEST(BaudRate, AnUnknownRateOfTheDeviceCountsAs9600) {
  PortRig rig({"COM1"});
  TPort& port = rig.start();
  // Sets the device directly, past the baud box, which does not accept this rate. Reading it twice
  // shows that the answer stays the same.
  rig.device.setBaudRate(115200);
  EXPECT_EQ(port.getBaudRate(), 9600);
  EXPECT_EQ(port.getBaudRate(), 9600);
}

struct SummaryCase {
  std::string baud;
  // Parity 0, 1 and 2 are None, Even and Odd. Position 0 means 7 data bits and 1 means 8; for stop
  // bits 0 means one and 1 means two. So 2, 0, 1 at 300 baud reads "COM1:300,7,o,2".
  int parity, dataBits, stopBits;  // item positions
  const char* summary;
};

TEST(StatusSummary, FollowsTheDevice) {
  const SummaryCase cases[] = {
      {"19200", 0, 1, 0, "COM1:19200,8,n,1"}, {"  9600", 1, 1, 0, "COM1:9600,8,e,1"},
      {"    300", 2, 0, 1, "COM1:300,7,o,2"}, {"38400", 0, 0, 0, "COM1:38400,7,n,1"},
      {"  1200", 1, 1, 1, "COM1:1200,8,e,2"},
  };
  PortRig rig({"COM1"});
  TPort& port = rig.start();
  for (const auto& c : cases) {
    // userSelect takes a position, so the text is looked up first. The lookup needs the entry's
    // leading blanks.
    port.baudRate.userSelect(port.baudRate.indexOf(c.baud));
    port.parity.setItemIndex(c.parity);
    port.dataBits.setItemIndex(c.dataBits);
    port.stopBits.setItemIndex(c.stopBits);
    EXPECT_EQ(port.settingsSummary(), c.summary);
    EXPECT_EQ(rig.statusBar.panelText(0), c.summary);
  }
  // The device still has the settings of the last row, positions 1, 1, 1, which are even parity, 8
  // data bits and 2 stop bits.
  EXPECT_EQ(rig.device.parity(), Parity::Even);
  EXPECT_EQ(rig.device.dataBits(), 8);
  EXPECT_EQ(rig.device.stopBits(), 2);
}

TEST(StatusBar, PanelsAndWidths) {
  PortRig rig({"COM1"}, false);
  TPort& port = rig.make();
  bool monitoring = false;
  // The hook is set before create(), which already fills the panels. An empty answer is shown as
  // "Local Only". The flag is captured by reference, so changing it later changes what the next
  // showStatus() displays.
  port.monitorMode = [&] { return monitoring ? std::string("Monitoring") : std::string(); };
  port.create();
  EXPECT_EQ(rig.statusBar.panelText(0), "COM1:19200,8,n,1");
  EXPECT_EQ(rig.statusBar.panelText(1), "Local Only");
  EXPECT_EQ(rig.statusBar.panelText(2), "Idle");
  EXPECT_EQ(rig.statusBar.panels[0].width, 114);
  EXPECT_EQ(rig.statusBar.panels[1].width, 100);
  monitoring = true;
  rig.statusBar.setBounds(0, 0, 451, 22);
  port.showStatus();
  EXPECT_EQ(rig.statusBar.panelText(1), "Monitoring");
  // In whole numbers 451 / 3 is 150, the width of panel 1, and panel 0 is 14 wider. The widths
  // before the resize, 114 and 100, differ by the same 14.
  EXPECT_EQ(rig.statusBar.panels[0].width, 164);
  EXPECT_EQ(rig.statusBar.panels[1].width, 150);
}

// The window is put together by hand so that no bar is registered when it is created. A status set
// in that time has to be kept and not lost.
TEST(StatusBar, NothingHappensWithoutARegisteredBar) {
  fakes::FakeSerialDevice device;
  fakes::FakePortPresence presence{"COM1"};
  MemorySettingsStore store;
  QueueUiDispatcher ui;
  RecordingDialogs dialogs;
  SerialLink link(device, &dialogs);
  TPort port(link, presence, store, kTestKey, ui, dialogs);
  port.create();
  port.updateStatus("Sending: ATI", 2);
  EXPECT_EQ(port.statusText(), "Sending: ATI");
  StatusBar bar;
  bar.setBounds(0, 0, 300, 22);
  port.registerMainWindow(bar);
  // Registering alone draws nothing. The next showStatus() creates the panels and brings out the
  // text that was set before the bar existed.
  EXPECT_TRUE(bar.panels.empty());
  port.showStatus();
  EXPECT_EQ(bar.panelText(2), "Sending: ATI");
}

struct StatusCase {
  std::string text;
  // Kind 2 shows the text itself, or "Idle" when it is empty. Kinds 0 and 1 show "Error" in red
  // whatever the text says.
  int kind;
  const char* shown;
  const char* colour;
};

TEST(UpdateStatus, KindsAndColours) {
  const StatusCase cases[] = {
      {"Sending: ATI", 2, "Sending: ATI", ""},
      {"", 2, "Idle", ""},
      {"Unable to Contact Radio, check power and cables", 0, "Error", "red"},
      {"anything", 1, "Error", "red"},
      {"Closing serial port", 2, "Closing serial port", ""},
  };
  PortRig rig({"COM1"});
  TPort& port = rig.start();
  // The rows run on one window, so the last one also shows that the red of the error before it is
  // taken back.
  for (const auto& c : cases) {
    port.updateStatus(c.text, c.kind);
    EXPECT_EQ(port.statusText(), c.shown) << c.text;
    EXPECT_EQ(rig.statusBar.panelText(2), c.shown) << c.text;
    ASSERT_TRUE(rig.statusBar.panelFontColour);
    EXPECT_EQ(rig.statusBar.panelFontColour(2), c.colour) << c.text;
  }
}

// ---- Defaults and comPortSetup

struct SetupCase {
  int index;
  const char* summary;
  const char* baudText;
};

// Index 0 comes second on purpose: start-up has already applied it, and applying the same index
// twice in a row sets nothing. With index 1 in between it has work to do again.
TEST(ComPortSetup, AppliesTheIndexToControlsAndPort) {
  const SetupCase cases[] = {
      {1, "COM1:19200,8,n,1", "19200"},  {0, "COM1:9600,8,n,1", "  9600"},
      {8, "COM1:9600,8,e,1", "  9600"},  {18, "COM1:38400,8,o,1", "38400"},
      {39, "COM1:300,7,n,1", "    300"}, {64, "COM1:9600,8,n,2", "  9600"},
      {51, "COM1:4800,7,o,1", "  4800"},
  };
  PortRig rig({"COM1"});
  TPort& port = rig.start();
  for (const auto& c : cases) {
    port.comPortSetup(c.index);
    EXPECT_EQ(rig.statusBar.panelText(0), c.summary) << c.index;
    EXPECT_EQ(port.baudRate.text(), c.baudText) << c.index;
    EXPECT_EQ(port.lastAutoConfig(), c.index);
  }
  // A negative index is ignored, so the last applied one is still 51 from the final row.
  port.comPortSetup(-1);
  EXPECT_EQ(port.lastAutoConfig(), 51);
}

// Repeating the index applied last normally sets nothing. A change through the controls has to
// lift that, or Defaults would leave 4800 and even parity in place.
TEST(Defaults, PutTheDefaultsInForceAfterAChangeByHandWhenIndexZeroWasAppliedLast) {
  PortRig rig({"COM1"});
  TPort& port = rig.start();  // first run: the defaults were applied
  ASSERT_EQ(port.lastAutoConfig(), 0);
  port.baudRate.userEdited("4800");
  port.parity.setItemIndex(1);
  port.defaults.click();
  EXPECT_EQ(rig.statusBar.panelText(0), "COM1:9600,8,n,1");
  // The second half covers the ordinary path: another index was applied last, so the defaults
  // differ from it and are set in full.
  port.comPortSetup(1);
  port.defaults.click();
  EXPECT_EQ(rig.statusBar.panelText(0), "COM1:9600,8,n,1");
  EXPECT_EQ(port.autoConfig(), 0);
}

TEST(Defaults, PutTheDefaultsInForceAfterEveryKindOfChangeByHand) {
  PortRig rig({"COM1"});
  TPort& port = rig.start();
  struct Change {
    std::string baud;
    int parity, dataBits, stopBits;
  };
  // Each row departs from the defaults in one setting. The last types an unknown rate, which
  // leaves the port at 9600 and changes just the text in the box, so the text has to be restored
  // too.
  const Change changes[] = {{"  4800", 0, 1, 0},
                            {"  9600", 1, 1, 0},
                            {"  9600", 0, 0, 0},
                            {"  9600", 0, 1, 1},
                            {"5000", 0, 1, 0}};
  for (const auto& c : changes) {
    port.baudRate.userEdited(c.baud);
    port.parity.setItemIndex(c.parity);
    port.dataBits.setItemIndex(c.dataBits);
    port.stopBits.setItemIndex(c.stopBits);
    port.defaults.click();
    EXPECT_EQ(port.settingsSummary(), "COM1:9600,8,n,1") << c.baud;
    EXPECT_EQ(port.baudRate.text(), "  9600") << c.baud;
    EXPECT_EQ(rig.device.baudRate(), 9600);
    EXPECT_EQ(rig.device.parity(), Parity::None);
    EXPECT_EQ(rig.device.dataBits(), 8);
    EXPECT_EQ(rig.device.stopBits(), 1);
  }
}

TEST(Defaults, ASecondPressSetsNothingAgain) {
  PortRig rig({"COM1"});
  TPort& port = rig.start();
  // Start-up has already applied the defaults, so this press has nothing to do. The rate is then
  // changed on the device itself, which does not count as a change by hand.
  port.defaults.click();
  // Behind the window's back: only a press that sets the port again would undo this.
  rig.device.setBaudRate(4800);
  port.defaults.click();
  port.comPortSetup(0);
  // The 4800 survives both the press and comPortSetup(0). Had either of them set the port again,
  // the rate would be 9600.
  EXPECT_EQ(rig.device.baudRate(), 4800);
}

// ---- Stored settings

TEST(StoredSettings, RoundTripKeepsTheBlanksOfTheBaudEntry) {
  PortRig rig({"COM1", "COM2"});
  {
    TPort& port = rig.start();
    port.comPortNumber.userSelect(1);
    port.baudRate.userSelect(port.baudRate.indexOf("  9600"));
    port.parity.setItemIndex(1);
    port.dataBits.setItemIndex(0);
    port.stopBits.setItemIndex(1);
    // Replaces the parity, data bits and stop bits chosen just before, so those choices must not
    // appear in the store. The baud rate is picked again afterwards to have an entry with leading
    // blanks.
    port.comPortSetup(2);
    port.baudRate.userSelect(port.baudRate.indexOf("  9600"));
    // Saves the settings and closes the port. The window object itself lives on in the rig and is
    // used again below.
    port.FormDestroy();
    EXPECT_FALSE(rig.device.isOpen());
  }
  auto& v = rig.stored();
  EXPECT_EQ(v.strings["ComPort"], "COM2");
  EXPECT_EQ(v.strings["Baud rate"], "  9600");
  EXPECT_EQ(v.integers["Data Bits"], 8);  // comPortSetup(2) chose 8 data bits, no parity
  EXPECT_EQ(v.integers["Stop Bits"], 1);
  EXPECT_EQ(v.strings["Parity"], "None");
  EXPECT_EQ(v.integers["autoConfig"], 2);

  // Change and store the other values, then read everything back in a new window.
  rig.port->parity.setItemIndex(2);
  // These values differ from what index 2 gave, so reading them back proves that they came from
  // the store and were not worked out from the stored index.
  rig.port->dataBits.setItemIndex(0);
  rig.port->stopBits.setItemIndex(1);
  rig.port->savePortSettings();
  EXPECT_EQ(v.integers["Data Bits"], 7);
  EXPECT_EQ(v.integers["Stop Bits"], 2);
  EXPECT_EQ(v.strings["Parity"], "Odd");

  // The old window goes first. The new one gets a device and a link of its own, so the settings it
  // shows can have come only from the shared store.
  rig.port.reset();
  fakes::FakeSerialDevice fresh;
  SerialLink freshLink(fresh, &rig.dialogs);
  TPort again(freshLink, rig.presence, rig.store, kTestKey, rig.ui, rig.dialogs);
  again.create();
  EXPECT_EQ(again.comPortNumber.text(), "COM2");
  EXPECT_EQ(again.baudRate.text(), "  9600");
  // Position 5 in the list that starts with 300, 600, 1200, 2400 and 4800 is the 9600 entry. The
  // stored text has to match it with its blanks.
  EXPECT_EQ(again.baudRate.itemIndex(), 5);
  EXPECT_EQ(again.parity.itemIndex(), 2);
  EXPECT_EQ(again.dataBits.itemIndex(), 0);
  EXPECT_EQ(again.stopBits.itemIndex(), 1);
  EXPECT_EQ(again.autoConfig(), 2);
  // A new run has applied no index yet.
  EXPECT_EQ(again.lastAutoConfig(), -1);
  EXPECT_EQ(fresh.deviceName(), "COM2");
  EXPECT_TRUE(fresh.isOpen());
  EXPECT_EQ(again.settingsSummary(), "COM2:9600,7,o,2");
}

// Unexpected values are mapped, not refused. Data bits 5 and 0 give 7, stop bits 3 and 0 give 2,
// and the parity texts "none" and "" give odd, so the comparison with "None" is case-sensitive.
TEST(StoredSettings, OtherValuesAreReadByTheirRules) {
  struct Case {
    int dataBits, stopBits;
    std::string parity;
    const char* summary;
  };
  const Case cases[] = {{8, 1, "None", "COM1:1200,8,n,1"},
                        {5, 3, "Even", "COM1:1200,7,e,2"},
                        {7, 2, "none", "COM1:1200,7,o,2"},
                        {0, 0, "", "COM1:1200,7,o,2"}};
  for (const auto& c : cases) {
    // A new rig for each row, so settings left by one row cannot pass for values loaded in the
    // next.
    PortRig rig({"COM1"});
    store(rig, Stored{"COM1", "  1200", c.dataBits, c.stopBits, c.parity});
    TPort& port = rig.start();
    EXPECT_EQ(port.settingsSummary(), c.summary) << c.parity;
  }
}

TEST(StoredSettings, AMissingValueEndsTheLoadingThere) {
  PortRig rig({"COM1"});
  store(rig, Stored{"COM1", "  4800", 7, 2, "Even"});
  // Loading goes through baud rate, data bits, stop bits and parity in that order and ends at the
  // first gap. The stored "Even" is therefore never reached and parity stays at none.
  rig.stored().integers.erase("Stop Bits");
  TPort& port = rig.start();
  // Baud rate and data bits were read; stop bits and parity keep the start-up values.
  EXPECT_EQ(port.settingsSummary(), "COM1:4800,7,n,1");
}

TEST(StoredSettings, SavingCreatesTheKey) {
  PortRig rig({"COM1"}, false);
  TPort& port = rig.start();
  // Starting the window without a key must not create one. That happens with the first save, here
  // in FormDestroy().
  EXPECT_FALSE(rig.store.hasUserKey(kTestKey));
  port.FormDestroy();
  ASSERT_TRUE(rig.store.hasUserKey(kTestKey));
  EXPECT_EQ(rig.stored().strings["ComPort"], "COM1");
  EXPECT_EQ(rig.stored().strings["Baud rate"], "19200");
  // Without a key no index was loaded and the defaults were not applied, so -1 is stored along
  // with the start-up rate of 19200.
  EXPECT_EQ(rig.stored().integers["autoConfig"], -1);
}

// ---- Window events and the auto-configure seam

TEST(WindowEvents, CloseHidesAndCancelsARunningSearch) {
  // Closes the window twice, first with no search running, which must stay silent, and then during
  // a search, which must end it and say so once.
  PortRig rig({"COM1"});
  TPort& port = rig.start();
  port.show();
  port.close();
  EXPECT_FALSE(port.visible());
  EXPECT_TRUE(rig.dialogs.shown.empty());
  port.show();
  port.autoConfigure.click();
  // The button changes its caption while a search runs. This check makes sure that there is a
  // search for close() to cancel.
  ASSERT_EQ(port.autoConfigure.caption(), "Cancel");
  port.close();
  EXPECT_FALSE(port.visible());
  EXPECT_FALSE(port.autoConfigSearch().running());
  EXPECT_EQ(rig.dialogs.shown, (std::vector<std::pair<std::string, std::string>>{
                                   {"info", "Auto-Configure cancelled by user!"}}));
  EXPECT_EQ(port.autoConfigure.caption(), "&Auto Configure");
}

// The window's changes are in force at once; Cancel puts back what it showed when it opened
// (the port reopened on the first device, its settings too) and ends a search it started.
TEST(WindowEvents, CancelPutsBackThePortAndSettingsTheWindowOpenedWith) {
  PortRig rig({"COM1", "COM2"});
  TPort& port = rig.start();
  // Remembered before show(), since the window itself takes its state to return to when it opens.
  const std::string before = port.settingsSummary();
  const std::string baudBefore = port.baudRate.text();
  ASSERT_EQ(rig.device.deviceName(), "COM1");
  port.show();
  port.comPortNumber.setText("COM2");
  port.baudRate.setText("38400");
  port.parity.setItemIndex(1);
  port.dataBits.setItemIndex(0);
  port.stopBits.setItemIndex(1);
  // The changes reach the device before the window is confirmed, so Cancel has to undo settings
  // that are already in force.
  EXPECT_EQ(rig.device.deviceName(), "COM2");
  EXPECT_EQ(port.settingsSummary(), "COM2:38400,7,e,2");
  port.autoConfigure.click();
  ASSERT_TRUE(port.autoConfigSearch().running());
  port.cancel.click();
  EXPECT_FALSE(port.visible());
  EXPECT_FALSE(port.autoConfigSearch().running());
  EXPECT_EQ(port.settingsSummary(), before);
  EXPECT_EQ(rig.device.deviceName(), "COM1");
  EXPECT_TRUE(rig.device.isOpen());
  // The summary alone is not enough: the device's own rate has to agree with what the window
  // reports, and the box has to show the old text.
  EXPECT_EQ(rig.device.baudRate(), port.getBaudRate());
  EXPECT_EQ(port.baudRate.text(), baudBefore);
  EXPECT_NE(rig.device.baudRate(), 38400);
  // Nothing changed: Cancel touches nothing.
  const int closes = rig.device.closeCount;
  port.show();
  port.cancel.click();
  EXPECT_EQ(rig.device.closeCount, closes + 1);  // showing reopens the port, Cancel does not
  EXPECT_EQ(port.settingsSummary(), before);
  EXPECT_TRUE(port.cancel.isCancel);
  EXPECT_EQ(port.cancel.caption(), "Cancel");
}

TEST(WindowEvents, TimerTicksDriveTheSearch) {
  PortRig rig({"COM1"});
  TPort& port = rig.start();
  port.autoConfigure.click();
  // The first 25 ticks hold one write, and the next tick brings the second. At the timer's 100 ms
  // that is 2.5 s for an attempt that gets no answer.
  for (int t = 0; t < 25; ++t) port.RxTimer.fire();
  EXPECT_EQ(rig.device.writes, std::vector<std::string>{"+++\r"});
  port.RxTimer.fire();
  EXPECT_EQ(rig.device.writes, (std::vector<std::string>{"+++\r", "+++\r"}));
  // By now the search has moved the port from the first-run rate of 9600 to 19200.
  EXPECT_EQ(port.settingsSummary(), "COM1:19200,8,n,1");
}

TEST(WindowEvents, TheTimersIntervalFollowsTheSearchsTiming) {
  PortRig rig({"COM1"});
  TPort& port = rig.start();
  // A tick of 20 ms and a wait of 100 ms give 100 / 20 = 5 ticks per attempt, so the second write
  // comes with the sixth tick. The timer takes over the new interval at once.
  port.setAutoConfigTiming({std::chrono::milliseconds(20), std::chrono::milliseconds(100)});
  EXPECT_EQ(port.RxTimer.interval(), 20);
  port.autoConfigure.click();
  for (int t = 0; t < 5; ++t) port.RxTimer.fire();
  EXPECT_EQ(rig.device.writes.size(), 1u);
  port.RxTimer.fire();
  EXPECT_EQ(rig.device.writes.size(), 2u);
}

TEST(WindowEvents, TextsOfTheWindow) {
  PortRig rig({"COM1"});
  TPort& port = rig.start();
  EXPECT_EQ(port.caption(), "Com Port");
  EXPECT_EQ(port.pcPort.caption(), "Comm Port");
  EXPECT_EQ(port.lBitRate.caption(), "Baud Rate");
  EXPECT_EQ(port.parity.caption(), "Parity");
  EXPECT_EQ(port.dataBits.caption(), "Data Bits");
  EXPECT_EQ(port.stopBits.caption(), "Stop Bits");
  EXPECT_EQ(port.autoConfigure.caption(), "&Auto Configure");
  EXPECT_EQ(port.defaults.caption(), "Defaults");
  EXPECT_EQ(port.Ok.caption(), "OK");
  // The blanks are part of the entries and go into the store with them. The order matters as well,
  // since the tests select by position.
  EXPECT_EQ(port.baudRate.items(),
            (std::vector<std::string>{"    300", "    600", "  1200", "  2400", "  4800", "  9600",
                                      "19200", "38400"}));
  EXPECT_EQ(port.parity.items(), (std::vector<std::string>{"None", "Even", "Odd"}));
}

}  // namespace
