// "&Auto Configure" in the COM port window: the window on a fake device, driven by its button,
// its other buttons and RxTimer's ticks. A radio on the fake line answers the way a serial line
// carries a reply between ends that disagree on parity or word length.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SerialTestSupport.h"
#include "serial/SettingsIndex.h"

using namespace z70;
using namespace z70::test;
using fakes::CharFrame;

namespace {

using Box = std::pair<std::string, std::string>;
const Box kFound{"info", "Communication parameters found!"};
const Box kNotFound{"error", "Unable to Contact Radio, check power and cables"};
const Box kCancelled{"info", "Auto-Configure cancelled by user!"};

bool searchControlsEnabled(const TPort& p) {
  return p.comPortNumber.enabled() && p.baudRate.enabled() && p.parity.enabled() &&
         p.dataBits.enabled() && p.stopBits.enabled();
}
bool searchControlsDisabled(const TPort& p) {
  return !p.comPortNumber.enabled() && !p.baudRate.enabled() && !p.parity.enabled() &&
         !p.dataBits.enabled() && !p.stopBits.enabled();
}

// Ticks RxTimer until the search ends (at most `limit` ticks); returns the ticks fired.
int tickToEnd(TPort& port, int limit = 48 * 30) {
  int ticks = 0;
  while (port.autoConfigSearch().running() && ticks < limit) {
    port.RxTimer.fire();
    ++ticks;
  }
  return ticks;
}
void tickProbes(TPort& port, int timeouts) {
  for (int t = 0; t < timeouts * 26; ++t) port.RxTimer.fire();
}

int probes(const fakes::FakeSerialDevice& d) {
  int n = 0;
  for (const auto& w : d.writes) n += w == "+++\r";
  return n;
}

// Sets the settings by hand, as a user does in the window.
void setByHand(TPort& port, const std::string& baudText, int parity, int dataBits) {
  port.baudRate.userEdited(baudText);
  port.parity.setItemIndex(parity);
  port.dataBits.setItemIndex(dataBits);
}

// ---- Starting

TEST(AutoConfigure, StartingProbesAt9600WithTheButtonReadingCancel) {
  PortRig rig({"COM1"});
  TPort& port = rig.start();
  port.show();
  setByHand(port, "  4800", 1, 0);
  rig.device.writes.clear();
  port.autoConfigure.click();
  EXPECT_EQ(port.autoConfigure.caption(), "Cancel");
  EXPECT_TRUE(searchControlsDisabled(port));
  EXPECT_TRUE(port.defaults.enabled());
  EXPECT_TRUE(port.Ok.enabled());
  EXPECT_TRUE(port.autoConfigure.enabled());
  // The first probe under index 0, although index 0 was applied last before the change by hand.
  EXPECT_EQ(rig.device.writes, std::vector<std::string>{"+++\r"});
  EXPECT_EQ(port.settingsSummary(), "COM1:9600,8,n,1");
  EXPECT_EQ(port.baudRate.text(), "  9600");
  EXPECT_EQ(rig.echo.lines.back(), " < +++");
  EXPECT_EQ(port.statusText(), "Sending: +++");
  EXPECT_TRUE(port.autoConfigSearch().running());
  EXPECT_TRUE(rig.dialogs.shown.empty());
}

// ---- Finding the radio: parity and word length through the fake line

struct RadioCase {
  const char* name;
  int baud;
  CharFrame frame;
  int index;  // where the search finds it; -1: nowhere
  const char* summary;
};

const RadioCase kRadios[] = {
    {"At9600_8N1FirstProbe", 9600, {8, Parity::None, 1}, 0, "COM1:9600,8,n,1"},
    {"At1200_8N1SixthProbe", 1200, {8, Parity::None, 1}, 5, "COM1:1200,8,n,1"},
    {"At4800_8E1", 4800, {8, Parity::Even, 1}, 11, "COM1:4800,8,e,1"},
    {"At38400_8O1", 38400, {8, Parity::Odd, 1}, 18, "COM1:38400,8,o,1"},
    {"At9600_7N1", 9600, {7, Parity::None, 1}, 32, "COM1:9600,7,n,1"},
    {"At2400_7E1", 2400, {7, Parity::Even, 1}, 44, "COM1:2400,7,e,1"},
    {"At300_7O1LastProbe", 300, {7, Parity::Odd, 1}, 55, "COM1:300,7,o,1"},
    {"At115200Nowhere", 115200, {8, Parity::None, 1}, -1, "COM1:19200,8,o,1"},
};

void PrintTo(const RadioCase& c, std::ostream* os) {
  *os << c.name;
}

class FindsTheRadio : public ::testing::TestWithParam<RadioCase> {};

TEST_P(FindsTheRadio, AtItsIndexOrPutsTheStartSettingsBack) {
  const auto& c = GetParam();
  PortRig rig({"COM1"});
  TPort& port = rig.start();
  setByHand(port, "19200", 2, 1);
  rig.device.radio = fakes::FakeSerialDevice::LineRadio{c.baud, c.frame, "ERROR\r\n"};
  rig.device.writes.clear();
  port.autoConfigure.click();
  tickToEnd(port);
  ASSERT_FALSE(port.autoConfigSearch().running());
  // One probe per index of the order up to the radio's.
  const int expectedProbes = c.index < 0 ? 48 : c.index < 32 ? c.index + 1 : c.index - 7;
  EXPECT_EQ(probes(rig.device), expectedProbes);
  EXPECT_EQ(port.settingsSummary(), c.summary);
  EXPECT_EQ(rig.statusBar.panelText(0), c.summary);
  ASSERT_EQ(rig.dialogs.shown.size(), 1u);
  EXPECT_EQ(rig.dialogs.shown[0], c.index < 0 ? kNotFound : kFound);
  EXPECT_EQ(port.autoConfigure.caption(), "&Auto Configure");
  EXPECT_TRUE(searchControlsEnabled(port));
  EXPECT_EQ(port.statusText(), "Idle");
  // The index found is stored at program end.
  port.FormDestroy();
  EXPECT_EQ(rig.stored().integers["autoConfig"], c.index < 0 ? 17 : c.index);
}

INSTANTIATE_TEST_SUITE_P(Cases, FindsTheRadio, ::testing::ValuesIn(kRadios),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AutoConfigure, AReplyWhoseTextCameThroughWithParityErrorsIsRejected) {
  // 7 data bits with the wrong parity: every character arrives intact and flagged.
  auto [text, errors] = fakes::uartCarry("ERROR\r\n", {7, Parity::Odd, 1}, {7, Parity::Even, 1});
  ASSERT_EQ(text, "ERROR\r\n");
  ASSERT_EQ(errors, unsigned{leParity});

  PortRig rig({"COM1"});
  TPort& port = rig.start();
  rig.device.radio = fakes::FakeSerialDevice::LineRadio{9600, {7, Parity::Odd, 1}, "ERROR\r\n"};
  port.autoConfigure.click();
  // Up to 9600 7E1 (index 40), where the text came through: rejected at once, on to 38400.
  for (int t = 0; t < 48 * 30 && port.autoConfigSearch().running() &&
                  port.autoConfigSearch().autoConfig() != 40;
       ++t)
    port.RxTimer.fire();
  ASSERT_TRUE(port.autoConfigSearch().running());
  ASSERT_EQ(port.autoConfigSearch().autoConfig(), 40);
  ASSERT_EQ(port.link().receivePath().rxQueueCount(), 1);
  port.RxTimer.fire();
  EXPECT_EQ(port.autoConfigSearch().autoConfig(), 41);
  tickToEnd(port);
  EXPECT_EQ(port.settingsSummary(), "COM1:9600,7,o,1");
  EXPECT_EQ(rig.dialogs.shown, std::vector<Box>{kFound});
}

// ---- Cancel

struct CancelCase {
  const char* how;  // "button" or "close"
  std::string baudText;
  int parity, dataBits;
  const char* summary;
  const char* baudShown;
};

TEST(AutoConfigure, CancelPutsTheStartSettingsBack) {
  const CancelCase cases[] = {
      {"button", "  4800", 1, 1, "COM1:4800,8,e,1", "  4800"},
      {"button", "19200", 2, 0, "COM1:19200,7,o,1", "19200"},
      {"close", "    300", 1, 0, "COM1:300,7,e,1", "    300"},
      {"close", "38400", 2, 1, "COM1:38400,8,o,1", "38400"},
      // A rate typed without the list's blanks is back as the list shows it.
      {"button", "4800", 2, 1, "COM1:4800,8,o,1", "  4800"},
  };
  for (const auto& c : cases) {
    PortRig rig({"COM1"});
    TPort& port = rig.start();
    port.show();
    setByHand(port, c.baudText, c.parity, c.dataBits);
    port.autoConfigure.click();
    tickProbes(port, 11);  // probing index 11: 4800, even parity
    ASSERT_EQ(port.settingsSummary(), "COM1:4800,8,e,1");
    if (std::string(c.how) == "button") {
      port.autoConfigure.click();
      EXPECT_TRUE(port.visible());
    } else {
      port.close();
      EXPECT_FALSE(port.visible());
    }
    EXPECT_FALSE(port.autoConfigSearch().running()) << c.summary;
    EXPECT_EQ(port.settingsSummary(), c.summary);
    EXPECT_EQ(port.baudRate.text(), c.baudShown) << c.summary;
    EXPECT_EQ(port.parity.itemIndex(), c.parity) << c.summary;
    EXPECT_EQ(port.dataBits.itemIndex(), c.dataBits) << c.summary;
    EXPECT_EQ(rig.device.parity(), c.parity == 1 ? Parity::Even : Parity::Odd) << c.summary;
    EXPECT_EQ(rig.dialogs.shown, std::vector<Box>{kCancelled}) << c.summary;
    EXPECT_EQ(port.autoConfigure.caption(), "&Auto Configure");
    EXPECT_TRUE(searchControlsEnabled(port));
    EXPECT_EQ(port.statusText(), "Idle");
    // Nothing more is sent.
    const auto writes = rig.device.writes.size();
    tickProbes(port, 2);
    EXPECT_EQ(rig.device.writes.size(), writes);
  }
}

// ---- OK and Defaults during a search

// The search goes on hidden, so the main window's commands (which use the port) stay off until
// it ends.
TEST(AutoConfigure, OkHidesTheWindowAndTheSearchGoesOnWithTheCommandsOffUntilItEnds) {
  PortRig rig({"COM1"});
  TPort& port = rig.make();
  std::vector<bool> procsEnable;
  port.mainFormProcsEnable = [&](bool on) { procsEnable.push_back(on); };
  port.create();
  port.show();
  rig.device.radio = fakes::FakeSerialDevice::LineRadio{2400, {8, Parity::None, 1}, "OK\r\n"};
  port.autoConfigure.click();
  tickProbes(port, 1);
  port.Ok.click();
  EXPECT_FALSE(port.visible());
  EXPECT_EQ(port.autoConfigure.caption(), "&Auto Configure");
  EXPECT_EQ(procsEnable, (std::vector<bool>{false}));
  EXPECT_TRUE(port.autoConfigSearch().running());
  tickProbes(port, 1);
  EXPECT_EQ(probes(rig.device), 3);
  // Shown again, its button leaves the running search alone.
  port.show();
  port.autoConfigure.click();
  EXPECT_TRUE(port.autoConfigSearch().running());
  EXPECT_EQ(probes(rig.device), 3);
  EXPECT_EQ(port.autoConfigSearch().savedAutoConfig(), 0);
  port.hide();
  EXPECT_EQ(procsEnable, (std::vector<bool>{false, false}));
  tickToEnd(port);
  EXPECT_EQ(port.settingsSummary(), "COM1:2400,8,n,1");
  EXPECT_EQ(rig.dialogs.shown, std::vector<Box>{kFound});
  // The search's end gives the commands back, once.
  EXPECT_EQ(procsEnable, (std::vector<bool>{false, false, true}));
}

TEST(AutoConfigure, DefaultsChangesTheProbeUnderWayAndTheSearchGoesOnFromItsIndex) {
  PortRig rig({"COM1"});
  TPort& port = rig.start();
  port.autoConfigure.click();
  tickProbes(port, 3);
  ASSERT_EQ(port.settingsSummary(), "COM1:4800,8,n,1");
  port.defaults.click();
  EXPECT_EQ(port.settingsSummary(), "COM1:9600,8,n,1");
  EXPECT_EQ(port.lastAutoConfig(), 0);
  EXPECT_EQ(port.autoConfig(), 3);
  EXPECT_TRUE(port.autoConfigSearch().running());
  tickProbes(port, 1);
  EXPECT_EQ(port.settingsSummary(), "COM1:2400,8,n,1");
  EXPECT_EQ(port.autoConfig(), 4);
  EXPECT_EQ(probes(rig.device), 5);
}

// ---- The settings index of the window

TEST(SettingsIndexOfTheWindow, ComPortSetupOfItGivesBackTheSameSettings) {
  PortRig rig({"COM1"});
  TPort& port = rig.start();
  for (int index = 0; index < 128; ++index) {
    if (settingsindex::parityItem(index) == 3) continue;  // no such parity
    port.comPortSetup(index);
    EXPECT_EQ(port.xfrmCommFormToVar(), index);
    const std::string summary = port.settingsSummary();
    port.comPortSetup(port.xfrmCommFormToVar());
    EXPECT_EQ(port.settingsSummary(), summary);
  }
  port.baudRate.userEdited("1200");
  port.parity.setItemIndex(1);
  port.dataBits.setItemIndex(1);
  port.stopBits.setItemIndex(0);
  EXPECT_EQ(port.xfrmCommFormToVar(), 13);
}

// ---- A port that fails

TEST(AutoConfigure, APortThatRefusesTheFirstProbeEndsTheSearchAtOnce) {
  PortRig rig({"COM1"});
  rig.device.openErrors["COM1"] = 16;
  TPort& port = rig.start();
  ASSERT_FALSE(rig.device.isOpen());
  setByHand(port, "  4800", 1, 1);
  rig.commErrors.codes.clear();
  port.autoConfigure.click();
  EXPECT_FALSE(port.autoConfigSearch().running());
  EXPECT_EQ(port.autoConfigure.caption(), "&Auto Configure");
  EXPECT_TRUE(searchControlsEnabled(port));
  EXPECT_EQ(port.settingsSummary(), "COM1:4800,8,e,1");
  EXPECT_EQ(rig.dialogs.shown, std::vector<Box>{kNotFound});
  // The port's own fault went to the monitor thread's record, which reports it.
  EXPECT_EQ(rig.commErrors.codes, std::vector<int>{0});
  EXPECT_EQ(port.statusText(), "Idle");
  // And, the port open again, a new search starts.
  rig.device.openErrors.clear();
  port.show();
  ASSERT_TRUE(rig.device.isOpen());
  port.autoConfigure.click();
  EXPECT_EQ(port.autoConfigure.caption(), "Cancel");
  EXPECT_TRUE(port.autoConfigSearch().running());
}

TEST(AutoConfigure, APortThatFailsMidSearchEndsItAtTheNextProbe) {
  PortRig rig({"COM1"});
  TPort& port = rig.start();
  port.autoConfigure.click();
  tickProbes(port, 2);
  rig.device.raiseError(5);  // the device goes away
  rig.device.close();
  tickProbes(port, 1);
  EXPECT_FALSE(port.autoConfigSearch().running());
  EXPECT_EQ(probes(rig.device), 3);
  EXPECT_EQ(rig.dialogs.shown, std::vector<Box>{kNotFound});
  EXPECT_EQ(port.settingsSummary(), "COM1:9600,8,n,1");
  EXPECT_EQ(port.autoConfigure.caption(), "&Auto Configure");
}

}  // namespace
