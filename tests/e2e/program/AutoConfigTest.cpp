// "&Auto Configure" through the whole program, its Qt views and the radio simulator on a
// pseudo-terminal. The terminal carries the baud rate and the stop bits to the simulator, so
// the search is checked by what the simulator saw under each probe and by the terminal's own
// settings; parity and word length are the unit tests' (a fake line). Over the simulator's
// RFC 2217 server the whole frame reaches the radio, so there the search is checked through
// parity and word length too.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "app/BrandProfile.h"
#include "fakes/FakePortPresence.h"
#include "platform/SerialDeviceSwitch.h"
#include "platform/posix/NetSerialDevice.h"
#include "platform/posix/PosixSerialDevice.h"
#include "platform/qt/QtUiDispatcher.h"
#include "serial/SettingsIndex.h"
#include "tests/support/ProgramRig.h"

namespace z70::test {
namespace {

using namespace std::chrono_literals;

const std::string kFound = "Communication parameters found!";
const std::string kNotFound = "Unable to Contact Radio, check power and cables";
const std::string kGetComplete = "Get Local Radio Parameters complete";

// The baud rate of each probe that the radio's serial settings did not match, in order, from
// the simulator's log ("! serial settings mismatch: port 9600/1, radio 1200/1").
std::vector<int> mismatchedProbes(const SimProcess& sim) {
  const std::string tag = "! serial settings mismatch: port ";
  std::vector<int> rates;
  for (const auto& line : sim.log())
    if (line.rfind(tag, 0) == 0) rates.push_back(std::stoi(line.substr(tag.size())));
  return rates;
}

// The settings in force on the terminal itself, read beside the program: the rate and the
// stop bits (a pseudo-terminal keeps no parity or word length).
struct LineSettings {
  speed_t speed = 0;
  bool twoStopBits = false;
};
LineSettings lineSettings(const std::string& slave) {
  LineSettings s;
  int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  EXPECT_GE(fd, 0) << slave;
  if (fd < 0) return s;
  termios t{};
  EXPECT_EQ(::tcgetattr(fd, &t), 0);
  ::close(fd);
  s.speed = ::cfgetospeed(&t);
  s.twoStopBits = (t.c_cflag & CSTOPB) != 0;
  return s;
}

TEST(AutoConfigureProgram, FindsA1200BaudRadioAtTheSixthProbeAndAGetLocalThenWorks) {
  QTemporaryDir dir;
  const auto network =
      writeNetworkFile(dir.path().toStdString(), "[Local]\nid=7\n\n[Radio 7]\ntype=1\nbaud=1200\n");
  ProgramRig rig({"--network", network.string()});
  ASSERT_TRUE(rig.sim.started());
  TTopoConfig& w = rig.program->mainWindow();
  TPort& port = rig.program->comPortWindow();
  ASSERT_TRUE(rig.waitFor([&] { return port.link().device().isOpen(); }));
  // Probes of half a second instead of 2.5 s; nothing else changes.
  port.setAutoConfigTiming({50ms, 500ms});

  w.configCom->click();
  ASSERT_TRUE(port.visible());
  ASSERT_TRUE(rig.press(port.autoConfigure));
  EXPECT_EQ(port.autoConfigure.caption(), "Cancel");
  ASSERT_TRUE(rig.waitFor([&] { return rig.shown(kFound); }, 30s))
      << ::testing::PrintToString(rig.dialogs.texts());
  EXPECT_EQ(rig.dialogs.texts(), std::vector<std::string>{kFound});
  EXPECT_EQ(rig.dialogs.shown().front().kind, ScriptedDialogs::Kind::Info);

  // Six probes reached the radio; the first five at rates it does not listen at.
  EXPECT_EQ(rig.sim.commands(), std::vector<std::string>(6, "+++"));
  EXPECT_EQ(mismatchedProbes(rig.sim), (std::vector<int>{9600, 19200, 38400, 4800, 2400}));
  EXPECT_EQ(port.settingsSummary(), "COM1:1200,8,n,1");
  EXPECT_EQ(port.baudRate.text(), "  1200");
  EXPECT_EQ(port.autoConfigure.caption(), "&Auto Configure");
  EXPECT_EQ(lineSettings(rig.sim.slavePath()).speed, speed_t{B1200});

  // The found settings serve the radio commands.
  ASSERT_TRUE(rig.press(port.Ok));
  ASSERT_TRUE(rig.waitFor([&] { return !port.visible() && w.GetLocal->enabled(); }));
  rig.dialogs.clear();
  const size_t before = rig.sim.commands().size();
  w.GetLocal->click();
  ASSERT_TRUE(rig.waitFor([&] { return rig.shown(kGetComplete); }, 30s))
      << ::testing::PrintToString(rig.dialogs.texts());
  EXPECT_EQ(rig.dialogs.texts(), std::vector<std::string>{kGetComplete});
  const std::vector<std::string> commands = rig.sim.commands();
  ASSERT_GT(commands.size(), before + 3);
  EXPECT_EQ(std::vector<std::string>(commands.begin() + static_cast<std::ptrdiff_t>(before),
                                     commands.begin() + static_cast<std::ptrdiff_t>(before) + 3),
            (std::vector<std::string>{"+++", "ATI", "ATS3?"}));
  EXPECT_EQ(mismatchedProbes(rig.sim).size(), 5u);
  // The radio's own baud rate register, read by the get.
  std::string shownRate = w.panel.baudRate.text();
  shownRate.erase(0, shownRate.find_first_not_of(' '));
  EXPECT_EQ(shownRate, "1200");

  // The index found is the one stored at the end.
  rig.views.reset();
  rig.program.reset();
  auto key = rig.settings->openUserKey(
      TbrandProfile::forExecutablePath("/opt/z70/bin/z70config").settingsKey, false);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->readInteger("autoConfig"), std::optional<int32_t>(5));
  EXPECT_EQ(key->readString("Baud rate"), "  1200");
  ASSERT_EQ(rig.sim.stop(), 0);
}

// OK while the search runs hides the window and the search goes on changing the port: the
// main window's commands stay off until it has found the radio, and then a get works.
TEST(AutoConfigureProgram, OkDuringTheSearchKeepsTheRadioCommandsOffUntilItEnds) {
  QTemporaryDir dir;
  const auto network =
      writeNetworkFile(dir.path().toStdString(), "[Local]\nid=7\n\n[Radio 7]\ntype=1\nbaud=1200\n");
  ProgramRig rig({"--network", network.string()});
  ASSERT_TRUE(rig.sim.started());
  TTopoConfig& w = rig.program->mainWindow();
  TPort& port = rig.program->comPortWindow();
  ASSERT_TRUE(rig.waitFor([&] { return port.link().device().isOpen(); }));
  port.setAutoConfigTiming({50ms, 500ms});

  w.configCom->click();
  ASSERT_TRUE(rig.press(port.autoConfigure));
  ASSERT_TRUE(rig.waitFor([&] { return rig.sim.commands().size() >= 2; }, 30s));
  ASSERT_TRUE(rig.press(port.Ok));
  ASSERT_TRUE(rig.waitFor([&] { return !port.visible(); }));
  ASSERT_TRUE(port.autoConfigSearch().running());
  const auto commandsOff = [&] {
    return !w.GetLocal->enabled() && !w.panel.ok.enabled() && !w.autoDiscovery->enabled() &&
           !w.configCom->enabled();
  };
  EXPECT_TRUE(commandsOff());
  // Off for as long as the search runs, looked at whenever events were processed.
  bool cameOnDuringTheSearch = false;
  ASSERT_TRUE(rig.waitFor(
      [&] {
        const bool running = port.autoConfigSearch().running();
        if (running && !commandsOff()) cameOnDuringTheSearch = true;
        return !running;
      },
      30s));
  EXPECT_FALSE(cameOnDuringTheSearch);
  ASSERT_TRUE(rig.waitFor([&] { return rig.shown(kFound); }, 30s))
      << ::testing::PrintToString(rig.dialogs.texts());
  EXPECT_TRUE(w.GetLocal->enabled());
  EXPECT_TRUE(w.autoDiscovery->enabled());
  EXPECT_EQ(port.settingsSummary(), "COM1:1200,8,n,1");

  rig.dialogs.clear();
  w.GetLocal->click();
  ASSERT_TRUE(rig.waitFor([&] { return rig.shown(kGetComplete); }, 30s))
      << ::testing::PrintToString(rig.dialogs.texts());
  EXPECT_EQ(rig.dialogs.texts(), std::vector<std::string>{kGetComplete});
  EXPECT_EQ(mismatchedProbes(rig.sim), (std::vector<int>{9600, 19200, 38400, 4800, 2400}));
  ASSERT_EQ(rig.sim.stop(), 0);
}

TEST(AutoConfigureProgram, ARadioOnNoTriedSettingEndsWithTheMessageAndTheStartSettingsBack) {
  QTemporaryDir dir;
  // Two stop bits, which the search never tries.
  const auto network = writeNetworkFile(dir.path().toStdString(),
                                        "[Local]\nid=7\n\n[Radio 7]\ntype=1\nstopbits=2\n");
  ProgramRig rig({"--network", network.string()});
  ASSERT_TRUE(rig.sim.started());
  TTopoConfig& w = rig.program->mainWindow();
  TPort& port = rig.program->comPortWindow();
  ASSERT_TRUE(rig.waitFor([&] { return port.link().device().isOpen(); }));
  // Nothing answers, so the probe time only sets how long the test takes.
  port.setAutoConfigTiming({10ms, 60ms});

  w.configCom->click();
  // The start settings, set in the window: 4800 baud typed (without the list's blanks), even
  // parity, 7 data bits.
  auto* baud = qobject_cast<QComboBox*>(rig.widget(port.baudRate));
  ASSERT_TRUE(baud && baud->lineEdit());
  baud->lineEdit()->setFocus();
  baud->lineEdit()->selectAll();
  QTest::keyClicks(baud->lineEdit(), "4800");
  ASSERT_EQ(port.baudRate.text(), "4800");
  ASSERT_TRUE(rig.choose(port.parity, 1));
  ASSERT_TRUE(rig.choose(port.dataBits, 0));
  ASSERT_EQ(port.settingsSummary(), "COM1:4800,7,e,1");

  ASSERT_TRUE(rig.press(port.autoConfigure));
  ASSERT_TRUE(rig.waitFor([&] { return rig.shown(kNotFound); }, 60s))
      << ::testing::PrintToString(rig.dialogs.texts());
  EXPECT_EQ(rig.dialogs.texts(), std::vector<std::string>{kNotFound});
  EXPECT_EQ(rig.dialogs.shown().front().kind, ScriptedDialogs::Kind::Error);

  // 48 probes: the eight rates in the search order, six times over (no, even, odd parity with
  // 8 and then 7 data bits); none answered.
  std::vector<int> order;
  for (int round = 0; round < 6; ++round)
    for (int rate : {9600, 19200, 38400, 4800, 2400, 1200, 600, 300}) order.push_back(rate);
  EXPECT_EQ(mismatchedProbes(rig.sim), order);
  EXPECT_EQ(rig.sim.commands(), std::vector<std::string>(48, "+++"));

  // The start settings are back, in the window and on the line.
  EXPECT_EQ(port.settingsSummary(), "COM1:4800,7,e,1");
  EXPECT_EQ(port.baudRate.text(), "  4800");
  EXPECT_EQ(port.autoConfigure.caption(), "&Auto Configure");
  EXPECT_TRUE(port.baudRate.enabled());
  EXPECT_EQ(port.statusText(), "Idle");
  // The terminal keeps the rate and the stop bits; parity and word length are the device's.
  const LineSettings line = lineSettings(rig.sim.slavePath());
  EXPECT_EQ(line.speed, speed_t{B4800});
  EXPECT_FALSE(line.twoStopBits);
  EXPECT_EQ(port.link().device().parity(), Parity::Even);
  EXPECT_EQ(port.link().device().dataBits(), 7);
  ASSERT_EQ(rig.sim.stop(), 0);
}

// A radio at 1200 baud, 7 data bits, odd parity behind the simulator's RFC 2217 server: every
// probe's frame is negotiated with the server, so the search passes the 45 combinations before
// that one (each seen by the radio as a mismatch) and stops at the 46th.
TEST(AutoConfigureProgram, OverRfc2217FindsA1200Baud7OddRadioAtItsProbeAndAGetLocalThenWorks) {
  namespace si = settingsindex;
  const int target = si::make(1200, 2, 7, 1);
  std::vector<int> probes;  // the search order up to and including the target
  for (int i = si::kDefaults; !si::pastTheLast(i); i = si::next(i)) {
    probes.push_back(i);
    if (i == target) break;
  }
  ASSERT_EQ(probes.back(), target);
  ASSERT_EQ(probes.size(), 46u);  // 24 with 8 data bits, then 22 with 7

  QTemporaryDir dir;
  const auto network = writeNetworkFile(dir.path().toStdString(),
                                        "[Local]\nid=7\n\n[Radio 7]\ntype=1\nS0=12\n"
                                        "S20=1200\nS21=7\nS23=O\n");
  ensureApplication();
  qt::QtUiDispatcher ui;
  ComPortResolver resolver;
  PosixSerialDevice local(ui, resolver);
  NetSerialDevice net(ui);
  SerialDeviceSwitch serial(local, net);
  fakes::FakePortPresence noComPorts;
  ProgramRig rig({"--network", network.string(), "--rfc2217-port", "0"},
                 DeviceLayer{&serial, &noComPorts});
  ASSERT_TRUE(rig.sim.started());
  const auto url = parsePortUrl(rig.sim.url("rfc2217"));
  ASSERT_TRUE(url) << rig.sim.url("rfc2217");

  TTopoConfig& w = rig.program->mainWindow();
  TPort& port = rig.program->comPortWindow();
  port.show();
  ASSERT_TRUE(port.visible());
  TnetPorts& ports = port.networkPortsWindow();
  ports.portName.setText("Sim");
  ports.hostName.setText(url->host);
  ports.tcpPort.setText(std::to_string(url->port));
  ports.savePort.click();
  port.comPortNumber.setText("Sim");
  ASSERT_TRUE(rig.waitFor([&] { return serial.isOpen(); }));
  ASSERT_TRUE(serial.usesNetwork());
  port.setAutoConfigTiming({50ms, 500ms});

  ASSERT_TRUE(rig.press(port.autoConfigure));
  ASSERT_TRUE(rig.waitFor([&] { return rig.shown(kFound); }, 120s))
      << ::testing::PrintToString(rig.dialogs.texts());
  EXPECT_EQ(rig.dialogs.texts(), std::vector<std::string>{kFound});
  EXPECT_EQ(port.autoConfig(), target);

  // The radio saw each earlier probe's frame, in the search order, as a mismatch; then the
  // wake-up of the one that matched.
  std::vector<std::string> expected;
  for (size_t n = 0; n + 1 < probes.size(); ++n) {
    const int i = probes[n];
    expected.push_back("! serial settings mismatch: port " + std::to_string(si::baudRate(i)) +
                       "/1/" + std::to_string(si::dataBits(i)) + "NEO"[si::parityItem(i)] +
                       ", radio 1200/1/7O");
  }
  std::vector<std::string> mismatches;
  for (const auto& line : rig.sim.log())
    if (line.rfind("! serial settings mismatch: ", 0) == 0) mismatches.push_back(line);
  EXPECT_EQ(mismatches, expected);
  EXPECT_EQ(rig.sim.commands(), std::vector<std::string>(46, "+++"));
  EXPECT_EQ(port.settingsSummary(), "Sim:1200,7,o,1");
  EXPECT_EQ(net.confirmed(), (NetSerialDevice::Confirmed{1200, 7, Parity::Odd, 1}));

  // The found settings serve the radio commands.
  ASSERT_TRUE(rig.press(port.Ok));
  ASSERT_TRUE(rig.waitFor([&] { return !port.visible() && w.GetLocal->enabled(); }));
  rig.dialogs.clear();
  w.GetLocal->click();
  ASSERT_TRUE(rig.waitFor([&] { return rig.shown(kGetComplete); }, 30s))
      << ::testing::PrintToString(rig.dialogs.texts());
  EXPECT_EQ(rig.dialogs.texts(), std::vector<std::string>{kGetComplete});
  ASSERT_TRUE(rig.waitFor([&] { return w.panel.ok.enabled(); }));
  EXPECT_EQ(w.panel.groupID.text(), "12");
  const auto commands = rig.sim.commands();
  EXPECT_NE(std::find(commands.begin(), commands.end(), "ATS0?"), commands.end());
  ASSERT_EQ(rig.sim.stop(), 0);
}

// "Unable to Contact Radio" right after the user changed the port settings blames the change,
// not power and cables alone: the advice names both settings and the two ways back. With the
// settings that worked, the message stays as it was.
TEST(UnableToContactProgram, AfterTheUserChangedThePortSettingsTheMessageNamesThemAndAutoConfigure) {
  QTemporaryDir dir;
  const auto network =
      writeNetworkFile(dir.path().toStdString(), "[Local]\nid=7\n\n[Radio 7]\ntype=1\n");
  ProgramRig rig({"--network", network.string()});
  ASSERT_TRUE(rig.sim.started());
  TTopoConfig& w = rig.program->mainWindow();
  TPort& port = rig.program->comPortWindow();
  ASSERT_TRUE(rig.waitFor([&] { return port.link().device().isOpen(); }));
  const std::string plain = "Unable to Contact Radio, check power and cables";
  const std::string advised =
      plain +
      ".\nThe port settings were changed since the radio last answered (now COM1:19200,8,n,1, "
      "then COM1:9600,8,n,1): set them back in Configure COM Port, or let Auto Configure find "
      "the radio's settings.";

  // Nothing has worked yet: no settings to compare with.
  w.configCom->click();
  auto* baud = qobject_cast<QComboBox*>(rig.widget(port.baudRate));
  ASSERT_TRUE(baud && baud->lineEdit());
  const auto typeBaud = [&](const char* rate) {
    baud->lineEdit()->setFocus();
    baud->lineEdit()->selectAll();
    QTest::keyClicks(baud->lineEdit(), rate);
    ASSERT_TRUE(rig.press(port.Ok));
    ASSERT_FALSE(port.visible());
  };
  typeBaud("9600");
  w.GetLocal->click();
  ASSERT_TRUE(rig.waitFor([&] { return rig.shown(kGetComplete); }, 30s))
      << ::testing::PrintToString(rig.dialogs.texts());

  struct Step {
    const char* rate;
    std::string message;  // the last box after a Get Local
  };
  const Step steps[] = {{"19200", advised}, {"9600", kGetComplete}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.rate);
    w.configCom->click();
    typeBaud(step.rate);
    rig.dialogs.clear();
    w.GetLocal->click();
    ASSERT_TRUE(rig.waitFor([&] { return !rig.dialogs.texts().empty(); }, 30s));
    ASSERT_TRUE(rig.waitFor([&] { return w.GetLocal->enabled(); }));
    EXPECT_EQ(rig.dialogs.texts(), std::vector<std::string>{step.message});
  }
}

}  // namespace
}  // namespace z70::test
