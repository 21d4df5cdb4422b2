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
#include "serial/CommErrorRecord.h"
#include "serial/PortWindow.h"
#include "serial/SerialLink.h"
#include "tools/radiosim/PtyServer.h"
#include "tools/radiosim/RadioSim.h"

namespace z70::test {

inline constexpr const char* kSettingsKey = "\\Software\\Test\\LinkTest";

// The monitor thread as the port's comm-error record.
class MonitorErrorRecord : public CommErrorRecord {
 public:
  explicit MonitorErrorRecord(TMonThread& thread) : thread_(thread) {}
  void setCommError(int errorNumber) override { thread_.setCommError(errorNumber); }

 private:
  TMonThread& thread_;
};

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
      : config_(config), scaledClock_(config.rxWait), sim_(std::move(network), config.simOptions) {
    if (!config_.timing.clock) config_.timing.clock = &scaledClock_;
    dir_ = std::filesystem::temp_directory_path() /
           ("z70-link-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    std::filesystem::create_directories(dir_);
    sim_.setLog([this](const std::string& line) {
      std::lock_guard g(m_);
      simLog_.push_back(line);
    });
    server_ = std::make_unique<radiosim::PtyServer>(
        sim_, radiosim::PtyServer::Options{dir_, "COM1", config.wireSpeed});
    std::string error;
    started_ = server_->start(&error);

    auto& values = settings_.user(kSettingsKey);
    values.strings["ComPort"] = "COM1";
    values.strings["Baud rate"] = std::to_string(config.baud);
    values.strings["Parity"] = "None";
    values.integers["Data Bits"] = 8;
    values.integers["Stop Bits"] = 1;
    values.integers["autoConfig"] = 0;

    ComPortResolver::Options where;
    where.comDir = dir_.string();
    presence_ = std::make_unique<PosixPortPresence>(ComPortResolver(where));
    device_ = std::make_unique<PosixSerialDevice>(ui, ComPortResolver(where), dir_.string());
    link_ = std::make_unique<SerialLink>(*device_, &dialogs);
    link_->receivePath().setRxWait([this](std::chrono::milliseconds) {
      return link_->receivePath().serialRxEvent().wait(config_.rxWait);
    });
    port_ = std::make_unique<TPort>(*link_, *presence_, settings_, kSettingsKey, ui, dialogs);
    exec = std::make_unique<PollExec>(ui, dialogs, *link_, main, config_.timing);
    exec->createMonitor();
    record_ = std::make_unique<MonitorErrorRecord>(*exec->monitor());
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
    server_->stop();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  bool ready() const { return started_ && device_->isOpen(); }
  std::string why() const {
    std::string s = started_ ? "" : "sim not started; ";
    for (const auto& t : dialogs.texts()) s += t + "; ";
    return s + port_->statusText();
  }
  bool pumpUntil(const std::function<bool()>& pred,
                 std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    return ui.pumpUntil(pred, limit);
  }
  // Commands the simulator received, in order.
  std::vector<std::string> received() const {
    std::vector<std::string> out;
    for (const auto& l : simLog())
      if (l.rfind("< ", 0) == 0) out.push_back(l.substr(2));
    return out;
  }
  // The last command may still be on its way to the simulator when the program is done.
  void awaitReceived(std::size_t count) {
    pumpUntil([&] { return received().size() >= count; }, std::chrono::seconds(5));
    ui.pumpFor(std::chrono::milliseconds(20));  // and nothing more follows
  }
  std::vector<std::string> simLog() const {
    std::lock_guard g(m_);
    return simLog_;
  }
  void clearSimLog() {
    std::lock_guard g(m_);
    simLog_.clear();
  }
  radiosim::RadioSim& sim() { return sim_; }
  radiosim::PtyServer& server() { return *server_; }
  TPort& port() { return *port_; }
  SerialLink& link() { return *link_; }
  PosixSerialDevice& device() { return *device_; }

  QueueUiDispatcher ui;
  ScriptedDialogs dialogs;
  FakeMainWindowLink main;
  std::unique_ptr<PollExec> exec;

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
  Config config_;
  ScaledClock scaledClock_;
  std::filesystem::path dir_;
  radiosim::RadioSim sim_;
  std::unique_ptr<radiosim::PtyServer> server_;
  bool started_ = false;
  MemorySettingsStore settings_;
  std::unique_ptr<PosixPortPresence> presence_;
  std::unique_ptr<PosixSerialDevice> device_;
  std::unique_ptr<SerialLink> link_;
  std::unique_ptr<TPort> port_;
  std::unique_ptr<MonitorErrorRecord> record_;
  mutable std::mutex m_;
  std::vector<std::string> simLog_;
};

}  // namespace z70::test
