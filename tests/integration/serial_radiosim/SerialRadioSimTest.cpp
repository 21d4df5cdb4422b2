// The real serial device on a pseudo-terminal against the radio simulator, through the COM port
// window's receive and send path. The simulator runs either in this process (its library) or as
// the executable; both must behave the same. The test thread is the UI thread and pumps.
//
// Covered elsewhere, not repeated here:
// - a line error becoming the comm error flag while the bytes still make lines, through the
//   fake device: tests/unit/serial (LineErrors.*, CommErrFlag.StaysSetAcrossExchangesUntilFlush);
// - a second open of a locked port failing with EBUSY: tests/integration/serial_device
//   (ASecondOpenOfALockedDeviceIsBusy, ALockOfARunningProgramKeepsThePortClosed).

#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fakes/ScriptedDialogs.h"
#include "integration/serial_device/PosixTestSupport.h"
#include "platform/QueueUiDispatcher.h"
#include "platform/SettingsStore.h"
#include "platform/posix/PosixPortPresence.h"
#include "platform/posix/PosixSerialDevice.h"
#include "serial/CommErrorRecord.h"
#include "serial/LineSink.h"
#include "serial/PortWindow.h"
#include "serial/SerialLink.h"
#include "tests/support/PtySim.h"
#include "tests/support/SimProcess.h"
#include "tools/radiosim/Network.h"

namespace z70 {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

constexpr auto kWait = 30s;
constexpr const char* kKey = "\\Software\\Test\\SerialRadioSim";
// The "no longer available" number of the error record: a vanished device reports EIO.
static_assert(EIO == 5);

bool contains(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

double processCpuSeconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// ---- The simulator behind COM1, in either form

enum class Sim { InProcess, Executable };

const char* simName(Sim s) {
  return s == Sim::InProcess ? "InProcess" : "Executable";
}

class SimBackend {
 public:
  virtual ~SimBackend() = default;
  virtual bool started() const = 0;
  virtual std::string comDir() const = 0;
  virtual std::string slavePath() const = 0;
  // Its log so far, one line per event.
  virtual Lines log() const = 0;
  // The master side closes under the program.
  virtual void vanish() = 0;
};

// The demo network (the local radio at 9600 baud, 1 stop bit) in this process.
class InProcessSim : public SimBackend {
 public:
  InProcessSim() : sim_(radiosim::Network::demo()) {}
  bool started() const override { return sim_.started(); }
  std::string comDir() const override { return sim_.comDir().string(); }
  std::string slavePath() const override { return sim_.server().slavePath(); }
  Lines log() const override { return sim_.log(); }
  void vanish() override { sim_.server().vanish(); }

 private:
  test::PtySim sim_;
};

// The radiosim executable with its built-in demo network.
class ExecutableSim : public SimBackend {
 public:
  bool started() const override { return proc_.started(); }
  std::string comDir() const override { return proc_.comDir().string(); }
  std::string slavePath() const override { return proc_.slavePath(); }
  Lines log() const override { return proc_.log(); }
  void vanish() override { proc_.vanish(); }

 private:
  test::SimProcess proc_;
};

// ---- What the port window reports to the rest of the program

class RecordingCommErrors : public CommErrorRecord {
 public:
  std::vector<int> codes;
  void setCommError(int errorNumber) override { codes.push_back(errorNumber); }
};

class RecordingEcho : public LineSink {
 public:
  Lines lines;
  void addLine(const std::string& text) override { lines.push_back(text); }
};

// The port window on the real device, with COM1 and the serial settings stored as a user
// left them, started the way the program starts it.
class PortRig {
 public:
  struct Settings {
    const char* baud = "  9600";
    int stopBits = 1;
  };

  PortRig(Sim which, Settings s) {
    if (which == Sim::InProcess) {
      sim = std::make_unique<InProcessSim>();
    } else {
      sim = std::make_unique<ExecutableSim>();
    }
    ComPortResolver::Options where;
    where.comDir = sim->comDir();
    presence = std::make_unique<PosixPortPresence>(ComPortResolver(where));
    device = std::make_unique<PosixSerialDevice>(ui, ComPortResolver(where), locks.path());

    auto& stored = settings.user(kKey);
    stored.strings["ComPort"] = "COM1";
    stored.strings["Baud rate"] = s.baud;
    stored.strings["Parity"] = "None";
    stored.integers["Data Bits"] = 8;
    stored.integers["Stop Bits"] = s.stopBits;
    stored.integers["autoConfig"] = 0;

    link = std::make_unique<SerialLink>(*device, &dialogs);
    link->setCommErrorRecord(&commErrors);
    link->setLineSink(&echo);
    port = std::make_unique<TPort>(*link, *presence, settings, kKey, ui, dialogs);
    port->FormCreate();
  }

  ~PortRig() {
    port.reset();
    link.reset();
    device.reset();
    ui.processEvents();
  }

  bool ready() const { return sim->started() && link->device().isOpen(); }
  std::string why() const {
    std::string s = sim->started() ? "" : "simulator not started; ";
    for (const auto& t : dialogs.texts()) s += t + "; ";
    return s + "status " + port->statusText() + ", errors " +
           std::to_string(commErrors.codes.size());
  }

  // The simulator's log once it holds `line` (or after the wait, as it stands).
  Lines awaitLog(const std::string& line) {
    ui.pumpUntil([&] { return contains(sim->log(), line); }, kWait);
    return sim->log();
  }

  // Takes one reply line the way the monitor thread does: on a thread of its own, with the
  // consumer protocol, while the UI thread runs the receive path. The consumer waits for the
  // line until a deadline, not for a number of attempts.
  bool takeLineOnAConsumerThread(std::string& line) {
    std::atomic<bool> done{false};
    bool got = false;
    std::thread consumer([&] {
      const auto deadline = std::chrono::steady_clock::now() + kWait;
      while (!got && std::chrono::steady_clock::now() < deadline)
        got = link->receivePath().takeReplyLine(line);
      done = true;
    });
    ui.pumpUntil([&] { return done.load(); }, 2 * kWait);
    consumer.join();
    return got;
  }

  QueueUiDispatcher ui;  // first: the creating thread is the UI thread
  std::unique_ptr<SimBackend> sim;
  test::TempDir locks;
  MemorySettingsStore settings;
  std::unique_ptr<PosixPortPresence> presence;
  std::unique_ptr<PosixSerialDevice> device;
  test::ScriptedDialogs dialogs;
  RecordingCommErrors commErrors;
  RecordingEcho echo;
  std::unique_ptr<SerialLink> link;
  std::unique_ptr<TPort> port;
};

// ---- "+++" gives "OK"

enum class SendBy { SendCommand, RawWrite };

struct EscapeCase {
  Sim sim;
  SendBy by;
};

class EscapeGivesOk : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeGivesOk, ThroughTheReceivePath) {
  const EscapeCase c = GetParam();
  PortRig rig(c.sim, {});
  ASSERT_TRUE(rig.ready()) << rig.why();
  EXPECT_EQ(rig.port->settingsSummary(), "COM1:9600,8,n,1");
  // COM1 is the simulator's terminal.
  EXPECT_EQ(rig.device->devicePath(), rig.sim->slavePath());
  rig.link->receivePath().FlushSerialRx();
  rig.link->resetRxEvent();
  if (c.by == SendBy::SendCommand) {
    rig.link->sendCommand("+++");
  } else {
    ASSERT_TRUE(rig.link->device().write("+++\r"));
  }

  std::string line;
  ASSERT_TRUE(rig.takeLineOnAConsumerThread(line)) << rig.why();
  EXPECT_EQ(line, "OK");
  EXPECT_EQ(rig.link->receivePath().rxLineCount(), 1);
  EXPECT_FALSE(rig.link->receivePath().GetCommErrFlag());
  EXPECT_TRUE(rig.commErrors.codes.empty());
  EXPECT_TRUE(rig.dialogs.texts().empty());

  // The radio received exactly the command and answered it once.
  EXPECT_EQ(rig.awaitLog("> OK"), (Lines{"< +++", "= local", "> OK"}));
  if (c.by == SendBy::SendCommand) {
    EXPECT_EQ(rig.echo.lines, (Lines{" < +++", " > OK"}));
    EXPECT_EQ(rig.port->statusText(), "Sending: +++");
  } else {
    EXPECT_EQ(rig.echo.lines, (Lines{" > OK"}));
  }

  // Nothing else follows: no second line, nothing half assembled.
  rig.ui.pumpFor(50ms);
  EXPECT_EQ(rig.link->receivePath().rxQueueCount(), 0);
  EXPECT_EQ(rig.link->receivePath().rxBuffer(), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, EscapeGivesOk,
                         ::testing::Values(EscapeCase{Sim::InProcess, SendBy::SendCommand},
                                           EscapeCase{Sim::InProcess, SendBy::RawWrite},
                                           EscapeCase{Sim::Executable, SendBy::SendCommand},
                                           EscapeCase{Sim::Executable, SendBy::RawWrite}),
                         [](const auto& info) {
                           return std::string(simName(info.param.sim)) +
                                  (info.param.by == SendBy::SendCommand ? "SendCommand"
                                                                        : "RawWrite");
                         });

// ---- Serial settings that do not match the radio's give silence

struct MismatchCase {
  const char* name;
  Sim sim;
  PortRig::Settings port;
  const char* radioSees;
};

class SettingsMismatch : public ::testing::TestWithParam<MismatchCase> {};

TEST_P(SettingsMismatch, GivesSilenceUntilTheSettingsMatch) {
  const MismatchCase& c = GetParam();
  PortRig rig(c.sim, c.port);
  ASSERT_TRUE(rig.ready()) << rig.why();
  rig.link->receivePath().FlushSerialRx();
  rig.link->sendCommand("+++");

  // The radio got the command but made nothing of it.
  Lines log = rig.awaitLog(c.radioSees);
  EXPECT_EQ(log, (Lines{"< +++", c.radioSees}));
  // And the program hears nothing.
  rig.ui.pumpFor(500ms);
  EXPECT_EQ(rig.link->receivePath().rxQueueCount(), 0);
  EXPECT_EQ(rig.link->receivePath().rxBuffer(), "");
  EXPECT_EQ(rig.link->receivePath().rxLineCount(), 0);
  EXPECT_EQ(rig.echo.lines, (Lines{" < +++"}));
  EXPECT_FALSE(rig.link->receivePath().GetCommErrFlag());
  EXPECT_TRUE(rig.commErrors.codes.empty());
  EXPECT_EQ(rig.sim->log(), log);

  // The same port with the radio's settings gets its answer: the silence was the mismatch.
  rig.port->baudRate.setText("  9600");
  rig.port->stopBits.setItemIndex(0);
  ASSERT_EQ(rig.device->baudRate(), 9600);
  ASSERT_EQ(rig.device->stopBits(), 1);
  rig.link->sendCommand("+++");
  std::string line;
  ASSERT_TRUE(rig.takeLineOnAConsumerThread(line)) << rig.why();
  EXPECT_EQ(line, "OK");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsMismatch,
    ::testing::Values(MismatchCase{"FasterPort",
                                   Sim::InProcess,
                                   {"19200", 1},
                                   "! serial settings mismatch: port 19200/1, radio 9600/1"},
                      MismatchCase{"SlowerPort",
                                   Sim::InProcess,
                                   {"  2400", 1},
                                   "! serial settings mismatch: port 2400/1, radio 9600/1"},
                      MismatchCase{"TwoStopBits",
                                   Sim::InProcess,
                                   {"  9600", 2},
                                   "! serial settings mismatch: port 9600/2, radio 9600/1"},
                      MismatchCase{"ExecutableFasterPort",
                                   Sim::Executable,
                                   {"19200", 1},
                                   "! serial settings mismatch: port 19200/1, radio 9600/1"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The port vanishing under the program

class PortVanishes : public ::testing::TestWithParam<Sim> {};

TEST_P(PortVanishes, GivesExactlyOneErrorFiveAndThenIdles) {
  PortRig rig(GetParam(), {});
  ASSERT_TRUE(rig.ready()) << rig.why();
  rig.link->receivePath().FlushSerialRx();
  rig.link->sendCommand("+++");
  ASSERT_TRUE(rig.ui.pumpUntil([&] { return rig.link->receivePath().rxQueueCount() == 1; }, kWait));

  rig.sim->vanish();
  ASSERT_TRUE(rig.ui.pumpUntil([&] { return !rig.commErrors.codes.empty(); }, kWait)) << rig.why();
  ASSERT_TRUE(rig.ui.pumpUntil([&] { return !rig.device->readerRunning(); }, kWait));

  // Nothing runs any more, neither the reader nor a stream of notifications to the UI thread:
  // a busy loop would use much of the second even on a loaded machine, idle threads next to
  // nothing.
  double before = processCpuSeconds();
  rig.ui.pumpFor(1s);
  double used = processCpuSeconds() - before;
  EXPECT_LT(used, 0.05) << "CPU seconds used while idle";

  EXPECT_EQ(rig.commErrors.codes, std::vector<int>{5});
  EXPECT_TRUE(rig.link->receivePath().GetCommErrFlag());
  EXPECT_TRUE(rig.dialogs.texts().empty());
  // The line that came before is still there for its consumer.
  std::string line;
  EXPECT_TRUE(rig.link->receivePath().popRxLine(line));
  EXPECT_EQ(line, "OK");

  // The port stays open until someone closes it; a command now fails, but the unplug was
  // reported already: no second report, no box of its own.
  EXPECT_TRUE(rig.link->device().isOpen());
  rig.link->sendCommand("ATI");
  EXPECT_EQ(rig.commErrors.codes, std::vector<int>{5});
  EXPECT_EQ(rig.device->lastError(), EIO);
  EXPECT_TRUE(rig.dialogs.texts().empty());
  rig.link->device().close();
  EXPECT_FALSE(rig.link->device().isOpen());
}

INSTANTIATE_TEST_SUITE_P(Cases, PortVanishes, ::testing::Values(Sim::InProcess, Sim::Executable),
                         [](const auto& info) { return std::string(simName(info.param)); });

}  // namespace
}  // namespace z70
