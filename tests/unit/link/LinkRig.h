#pragma once

// A poll executor wired to fakes, with an unstarted monitor thread whose steps the test runs
// itself on the UI thread (hand-offs then run inline), or with the real thread and the test
// pumping the UI queue.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "fakes/FakeMainWindowLink.h"
#include "fakes/ScriptedDialogs.h"
#include "fakes/SimLinkPort.h"
#include "link/PollExec.h"
#include "platform/QueueUiDispatcher.h"
#include "tools/radiosim/Network.h"
#include "tools/radiosim/RadioSim.h"

namespace z70::test {

// Records boxes into the shared event log as well.
class LoggingDialogs : public ScriptedDialogs {
 public:
  std::function<void(const std::string&)> log;
  void info(const std::string& text) override {
    ScriptedDialogs::info(text);
    if (log) log("info:" + text);
  }
  void error(const std::string& text) override {
    ScriptedDialogs::error(text);
    if (log) log("error:" + text);
  }
};

// The simulator's network of a rig: a local master of type 1 on the port.
inline radiosim::Network localMaster(int type = 1, const std::string& mode = "MSTR") {
  radiosim::Network n;
  n.add(0, type).preset(3, mode);
  n.setLocalSlot(0);
  return n;
}

class LinkRig {
 public:
  explicit LinkRig(bool startThread = false, radiosim::Network network = localMaster())
      : sim(std::move(network)) {
    auto log = [this](const std::string& e) { event(e); };
    port.setEventLog(log);
    main.setEventLog(log);
    dialogs.log = log;
    exec = std::make_unique<PollExec>(
        ui, dialogs, port, main,
        TlinkTiming{std::chrono::milliseconds(startThread ? 1 : 0), std::chrono::milliseconds(0),
                    &port.clock()});
    exec->createMonitor(startThread);
  }
  ~LinkRig() { exec.reset(); }

  TMonThread& mon() { return *exec->monitor(); }

  // ---- the radios
  // The local radio becomes a factory-fresh radio of this type and mode.
  void setLocal(int type, const std::string& mode = "MSTR") {
    sim.withNetwork([&](radiosim::Network& n) {
      n.add(0, type).preset(3, mode);
      n.setLocalSlot(0);
    });
  }
  void setLocalValue(int reg, const std::string& text) {
    sim.withNetwork([&](radiosim::Network& n) { n.local()->preset(reg, text); });
  }
  void setLocalIdent(const std::string& line) {
    sim.withNetwork([&](radiosim::Network& n) { n.local()->setIdent(line); });
  }
  void setLocalFault(radiosim::Fault fault) {
    sim.withNetwork([&](radiosim::Network& n) { n.local()->fault = fault; });
  }
  // A remote radio the local master reaches; its radio ID is id.
  void addRemote(int id, int type, radiosim::Fault fault = radiosim::Fault::None) {
    sim.withNetwork([&](radiosim::Network& n) { n.add(id, type).fault = fault; });
  }

  void steps(int n) {
    for (int i = 0; i < n; ++i) mon().runStep();
  }
  // Runs steps until pred holds; false when it did not within maxSteps.
  bool stepUntil(const std::function<bool()>& pred, int maxSteps = 400) {
    for (int i = 0; i < maxSteps; ++i) {
      if (pred()) return true;
      mon().runStep();
    }
    return pred();
  }

  void event(const std::string& e) {
    std::lock_guard g(m_);
    events_.push_back(e);
  }
  std::vector<std::string> events() const {
    std::lock_guard g(m_);
    return events_;
  }
  void clearEvents() {
    std::lock_guard g(m_);
    events_.clear();
  }
  // Events of one kind ("wire:", "info:", ...), prefix removed.
  std::vector<std::string> events(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& e : events())
      if (e.rfind(prefix, 0) == 0) out.push_back(e.substr(prefix.size()));
    return out;
  }
  // The radio IDs dialled, in order; the repeated attempts of one dial count once.
  std::vector<int> dialled() const {
    std::vector<int> ids;
    std::string previous;
    for (const auto& c : events("wire:")) {
      if (c.size() > 3 && c.rfind("ATD", 0) == 0 && c != previous)
        ids.push_back(std::stoi(c.substr(3)));
      previous = c;
    }
    return ids;
  }

  QueueUiDispatcher ui;
  LoggingDialogs dialogs;
  radiosim::RadioSim sim;
  SimLinkPort port{sim};
  FakeMainWindowLink main;
  std::unique_ptr<PollExec> exec;

 private:
  mutable std::mutex m_;
  std::vector<std::string> events_;
};

}  // namespace z70::test
