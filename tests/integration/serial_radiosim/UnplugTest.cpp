// The port unplugged under the whole radio path, and a flood of unsolicited lines: the real
// serial device on a pseudo-terminal, the serial link (receive path and the link's port) with
// the COM port window over it, and the real monitor thread, against the simulator in this process (so that a new
// simulator can take the same COM name). The test thread is the UI thread and pumps.

#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fakes/FakeMainWindowLink.h"
#include "fakes/ScriptedDialogs.h"
#include "integration/serial_device/PosixTestSupport.h"
#include "link/LinkTexts.h"
#include "link/PollExec.h"
#include "platform/QueueUiDispatcher.h"
#include "platform/SettingsStore.h"
#include "platform/posix/PosixPortPresence.h"
#include "platform/posix/PosixSerialDevice.h"
#include "serial/MonitorErrorRecord.h"
#include "serial/PortWindow.h"
#include "serial/SerialLink.h"
#include "support/PtySim.h"
#include "tools/radiosim/Network.h"

namespace z70 {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

constexpr const char* kKey = "\\Software\\Test\\Unplug";
constexpr const char* kGone = "The communication port is no longer available.";

double processCpuSeconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

radiosim::Network localRadio(int replyDelayMs) {
  radiosim::Network n;
  auto& local = n.add(0, 1);
  local.preset(3, "MSTR");
  local.delayMs = replyDelayMs;
  n.setLocalSlot(0);
  return n;
}

// One simulator serving COM1 of a folder; a new one may take the name after the old vanished.
std::unique_ptr<test::PtySim> simIn(const std::string& dir, int replyDelayMs) {
  test::PtySim::Options o;
  o.comDir = dir;
  return std::make_unique<test::PtySim>(localRadio(replyDelayMs), o);
}

class Rig {
 public:
  explicit Rig(int replyDelayMs = 0) {
    sim = simIn(com.path(), replyDelayMs);
    ComPortResolver::Options where;
    where.comDir = com.path();
    presence = std::make_unique<PosixPortPresence>(ComPortResolver(where));
    device = std::make_unique<PosixSerialDevice>(ui, ComPortResolver(where), locks.path());
    auto& stored = settings.user(kKey);
    stored.strings["ComPort"] = "COM1";
    stored.strings["Baud rate"] = "  9600";
    stored.strings["Parity"] = "None";
    stored.integers["Data Bits"] = 8;
    stored.integers["Stop Bits"] = 1;
    link = std::make_unique<SerialLink>(*device, &dialogs);
    port = std::make_unique<TPort>(*link, *presence, settings, kKey, ui, dialogs);
    exec = std::make_unique<PollExec>(ui, dialogs, *link, main,
                                      TlinkTiming{std::chrono::milliseconds(2), 5000ms});
    exec->createMonitor();
    record = std::make_unique<MonitorErrorRecord>(*exec);  // as the program wires it
    link->setCommErrorRecord(record.get());
    port->create();
  }
  ~Rig() {
    exec->terminateMonitor();
    exec.reset();
    link->setCommErrorRecord(nullptr);
    device->close();
    ui.processEvents();
  }

  bool ready() const { return sim->started() && device->isOpen(); }
  bool pumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = 20s) {
    return ui.pumpUntil(pred, limit);
  }
  // Runs a get of the local radio to its end; true when it completed.
  bool getLocal() {
    const std::size_t boxes = dialogs.count();
    exec->startGetLocalParamsTask({{0, 1}});
    if (!pumpUntil([&] { return dialogs.count() > boxes && exec->monitor()->isIdle(); }))
      return false;
    return dialogs.texts().back() == linktext::kGetLocalComplete;
  }
  // The port goes; the thread tells the user and closes it.
  void unplugAndSettle() {
    sim->server().vanish();
    ASSERT_TRUE(pumpUntil([&] { return dialogs.count() > 0 && !device->isOpen(); }));
    ASSERT_TRUE(pumpUntil([&] { return exec->monitor()->isIdle(); }));
    ui.pumpFor(200ms);  // and nothing more follows
  }
  // A new simulator on the same name, and the user opens the COM port window again.
  void replugAndReopen() {
    sim.reset();
    sim = simIn(com.path(), 0);
    ASSERT_TRUE(sim->started());
    port->show();
    port->Ok.click();
    ASSERT_TRUE(device->isOpen());
  }

  QueueUiDispatcher ui;  // first: the creating thread is the UI thread
  test::TempDir com;
  test::TempDir locks;
  std::unique_ptr<test::PtySim> sim;
  MemorySettingsStore settings;
  test::ScriptedDialogs dialogs;
  test::FakeMainWindowLink main;
  std::unique_ptr<PosixPortPresence> presence;
  std::unique_ptr<PosixSerialDevice> device;
  std::unique_ptr<SerialLink> link;
  std::unique_ptr<TPort> port;
  std::unique_ptr<PollExec> exec;
  std::unique_ptr<MonitorErrorRecord> record;
};

enum class When { DuringGet, DuringSet, Idle };

class Unplug : public ::testing::TestWithParam<When> {};

TEST_P(Unplug, OneMessageThenAReopenedPortServesTheNextGetInTheSameProcess) {
  Rig rig(/*replyDelayMs=*/20);
  ASSERT_TRUE(rig.ready());
  switch (GetParam()) {
    case When::DuringGet:
      rig.exec->startGetLocalParamsTask({{0, 1}});
      ASSERT_TRUE(rig.pumpUntil([&] { return rig.sim->received("ATS5?"); }));
      break;
    case When::DuringSet:
      rig.exec->startSetRadioTask({{0, 1}}, rig.main.settings());
      ASSERT_TRUE(rig.pumpUntil([&] {
        for (const auto& c : rig.sim->commands())
          if (c.find('=') != std::string::npos) return true;
        return false;
      }));
      break;
    case When::Idle:
      break;
  }
  rig.unplugAndSettle();
  EXPECT_EQ(rig.dialogs.texts(), Lines{kGone});
  EXPECT_FALSE(rig.device->isOpen());

  // Nothing spins afterwards: no reader, no stream of notifications, an idle thread. A spin
  // would use much of the second even on a loaded machine.
  double before = processCpuSeconds();
  rig.ui.pumpFor(1s);
  EXPECT_LT(processCpuSeconds() - before, 0.1) << "CPU seconds used while idle";

  rig.replugAndReopen();
  ASSERT_TRUE(rig.getLocal()) << rig.dialogs.texts().back();
  // The hang-up may still be on its way when the completion box shows.
  EXPECT_TRUE(rig.pumpUntil([&] { return rig.sim->received("ATH"); }));
  const Lines got = rig.sim->commands();
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(Lines(got.begin(), got.begin() + 3), (Lines{"+++", "ATI", "ATS3?"}));
  EXPECT_EQ(got.back(), "ATH");
  EXPECT_EQ(rig.dialogs.texts(), (Lines{kGone, linktext::kGetLocalComplete}));
}

INSTANTIATE_TEST_SUITE_P(Cases, Unplug,
                         ::testing::Values(When::DuringGet, When::DuringSet, When::Idle),
                         [](const auto& info) {
                           switch (info.param) {
                             case When::DuringGet:
                               return std::string("DuringGet");
                             case When::DuringSet:
                               return std::string("DuringSet");
                             default:
                               return std::string("Idle");
                           }
                         });

TEST(Unplug, TwoUnplugsGiveTwoMessages) {
  Rig rig;
  ASSERT_TRUE(rig.ready());
  rig.unplugAndSettle();
  rig.replugAndReopen();
  rig.unplugAndSettle();
  EXPECT_EQ(rig.dialogs.texts(), (Lines{kGone, kGone}));
}

TEST(Unplug, ATerminalWriteToTheVanishedPortGivesOneTrueMessage) {
  Rig rig;
  ASSERT_TRUE(rig.ready());
  rig.sim->server().vanish();
  // Typed before anyone noticed: the write and the reader both see the device gone.
  rig.link->sendCommand("ATI");
  ASSERT_TRUE(rig.pumpUntil([&] { return rig.dialogs.count() > 0 && !rig.device->isOpen(); }));
  rig.ui.pumpFor(300ms);
  EXPECT_EQ(rig.dialogs.texts(), Lines{kGone});
  // Typed once the port is closed: that is a fault of its own, told as it is.
  rig.link->sendCommand("ATI");
  ASSERT_TRUE(rig.pumpUntil([&] { return rig.dialogs.count() > 1; }));
  rig.ui.pumpFor(200ms);
  EXPECT_EQ(rig.dialogs.texts(), (Lines{kGone, "The communication port is not open."}));
}

TEST(Flood, TheQueueStaysBoundedWhileIdleAndTheNextGetIsExact) {
  Rig rig;
  ASSERT_TRUE(rig.ready());
  ReceivePath& rx = rig.link->receivePath();
  rig.sim->server().setFlooding(true);
  const long wanted = 20 * static_cast<long>(ReceivePath::kQueueLimit);
  int highest = 0;
  ASSERT_TRUE(rig.pumpUntil([&] {
    highest = std::max(highest, rx.rxQueueCount());
    return rig.sim->server().floodLines() > wanted && rx.rxLineCount() > wanted;
  }));
  EXPECT_LE(highest, static_cast<int>(ReceivePath::kQueueLimit));
  EXPECT_EQ(rx.rxQueueCount(), static_cast<int>(ReceivePath::kQueueLimit));
  EXPECT_GT(rx.droppedLines(), 0u);
  rig.sim->server().setFlooding(false);
  // The last flood lines arrive: the count of lines stands still for a whole second.
  long lastCount = -1;
  auto lastChange = std::chrono::steady_clock::now();
  ASSERT_TRUE(rig.pumpUntil([&] {
    const auto now = std::chrono::steady_clock::now();
    if (rx.rxLineCount() != lastCount) {
      lastCount = rx.rxLineCount();
      lastChange = now;
    }
    return now - lastChange >= 1s;
  }));

  ASSERT_TRUE(rig.getLocal());
  const auto readings = rig.main.readings();
  ASSERT_FALSE(readings.empty());
  // The identification came from the radio, not from a queued flood line.
  EXPECT_EQ(readings[0].parmNo, -1);
  EXPECT_EQ(readings[0].value, 1);
  for (const auto& r : readings) EXPECT_EQ(r.text.find("FLOOD"), std::string::npos);
  EXPECT_EQ(rig.dialogs.texts(), Lines{linktext::kGetLocalComplete});
}

}  // namespace
}  // namespace z70
