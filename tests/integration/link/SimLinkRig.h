#pragma once

// The radio link against the radio simulator on a real pseudo-terminal: the real serial device,
// the program's serial link (receive path and the link's port) with the real COM port window
// over it, the real monitor thread. The test thread is the UI thread and pumps the UI queue.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fakes/FakeMainWindowLink.h"
#include "fakes/ScriptedDialogs.h"
#include "link/MonThread.h"
#include "link/PollExec.h"
#include "platform/QueueUiDispatcher.h"
#include "platform/SettingsStore.h"
#include "platform/posix/PosixPortPresence.h"
#include "platform/posix/PosixSerialDevice.h"
#include "serial/MonitorErrorRecord.h"
#include "serial/PortWindow.h"
#include "serial/SerialLink.h"
#include "support/PtySim.h"

namespace z70::test {

inline constexpr const char* kSettingsKey = "\\Software\\Test\\LinkTest";

// The steady clock sped up as the rig's receive waits are shortened, so the link's measured
// response times keep the scale of its receive steps (one step stands for 100 ms).
class ScaledClock : public Clock {
 public:
  explicit ScaledClock(std::chrono::milliseconds rxWait)
      : factor_(rxWait.count() > 0 ? 100.0 / static_cast<double>(rxWait.count()) : 1.0) {}
  std::chrono::system_clock::time_point now() const override {
    return std::chrono::system_clock::now();
  }
  std::chrono::steady_clock::time_point steadyNow() const override {
    const auto real = std::chrono::steady_clock::now() - start_;
    return start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(real * factor_);
  }
  void sleepFor(std::chrono::milliseconds d) const override { std::this_thread::sleep_for(d); }

 private:
  double factor_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

class SimLinkRig {
 public:
  struct Config {
    int baud = 9600;
    bool wireSpeed = false;
    // One receive wait of the consumer; the program's is 100 ms.
    std::chrono::milliseconds rxWait{5};
    TlinkTiming timing{std::chrono::milliseconds(2), std::chrono::milliseconds(5000)};
    radiosim::RadioSim::Options simOptions{};
  };

  SimLinkRig(radiosim::Network network, Config config)
      : config_(config),
        scaledClock_(config.rxWait),
        sim_(std::move(network), PtySim::Options{config.wireSpeed, config.simOptions}) {
    if (!config_.timing.clock) config_.timing.clock = &scaledClock_;
    presetPort(settings_, kSettingsKey, config.baud);

    ComPortResolver::Options where;
    where.comDir = sim_.comDir().string();
    presence_ = std::make_unique<PosixPortPresence>(ComPortResolver(where));
    device_ =
        std::make_unique<PosixSerialDevice>(ui, ComPortResolver(where), sim_.comDir().string());
    link_ = std::make_unique<SerialLink>(*device_, &dialogs);
    link_->receivePath().setRxWait([this](std::chrono::milliseconds) {
      return link_->receivePath().serialRxEvent().wait(config_.rxWait);
    });
    port_ = std::make_unique<TPort>(*link_, *presence_, settings_, kSettingsKey, ui, dialogs);
    exec = std::make_unique<PollExec>(ui, dialogs, *link_, main, config_.timing);
    exec->createMonitor();
    record_ = std::make_unique<MonitorErrorRecord>(*exec);
    link_->setCommErrorRecord(record_.get());
    port_->FormCreate();
  }

  ~SimLinkRig() {
    exec->terminateMonitor();
    exec->monitor()->waitForEnd();
    exec.reset();
    link_->setCommErrorRecord(nullptr);
    device_->close();
    ui.processEvents();
  }

  bool ready() const { return sim_.started() && device_->isOpen(); }
  std::string why() const {
    std::string s = sim_.started() ? "" : "sim not started; ";
    for (const auto& t : dialogs.texts()) s += t + "; ";
    return s + port_->statusText();
  }
  bool pumpUntil(const std::function<bool()>& pred,
                 std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    return ui.pumpUntil(pred, limit);
  }
  // Commands the simulator received, in order.
  std::vector<std::string> received() const { return sim_.commands(); }
  // The last command may still be on its way to the simulator when the program is done.
  void awaitReceived(std::size_t count) {
    pumpUntil([&] { return received().size() >= count; }, std::chrono::seconds(5));
    ui.pumpFor(std::chrono::milliseconds(20));  // and nothing more follows
  }
  std::vector<std::string> simLog() const { return sim_.log(); }
  void clearSimLog() { sim_.clearLog(); }
  radiosim::RadioSim& sim() { return sim_.sim(); }
  radiosim::PtyServer& server() { return sim_.server(); }
  TPort& port() { return *port_; }
  SerialLink& link() { return *link_; }
  PosixSerialDevice& device() { return *device_; }

  QueueUiDispatcher ui;
  ScriptedDialogs dialogs;
  FakeMainWindowLink main;
  std::unique_ptr<PollExec> exec;

 private:
  Config config_;
  ScaledClock scaledClock_;
  PtySim sim_;
  MemorySettingsStore settings_;
  std::unique_ptr<PosixPortPresence> presence_;
  std::unique_ptr<PosixSerialDevice> device_;
  std::unique_ptr<SerialLink> link_;
  std::unique_ptr<TPort> port_;
  std::unique_ptr<MonitorErrorRecord> record_;
};

}  // namespace z70::test
