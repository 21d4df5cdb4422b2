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

#include "fakes/FakeLinkPort.h"
#include "fakes/FakeMainWindowLink.h"
#include "fakes/ScriptedDialogs.h"
#include "link/PollExec.h"
#include "platform/QueueUiDispatcher.h"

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

// A local radio and the remote radios it reaches, answering like the real ones.
struct FakeRadioNet {
  int localType = 1;
  std::string localMode = "MSTR";
  std::map<int, int> remotes;         // reachable remote radios: ID -> type
  std::set<int> silentAti;            // remotes that connect but do not answer "ATI"
  std::map<int, std::string> values;  // register -> reply text (default: the number)
  bool answersPlus = true;
  std::string plusReply = "OK";
  std::string identOverride;  // non-empty: the local "ATI" line
  int connected = -1;         // -1: the local radio

  static std::string identLine(int type) {
    switch (type) {
      case 0:
        return "QVE Z70 V3.10";
      case 1:
        return "QV Z70 V2.05";
      default:
        return "QV Z70 1.12";
    }
  }

  std::vector<std::string> reply(const std::string& cmd) {
    if (cmd == "+++")
      return answersPlus ? std::vector<std::string>{plusReply} : std::vector<std::string>{};
    if (cmd == "ATI") {
      if (connected >= 0) {
        if (silentAti.count(connected)) return {};
        return {identLine(remotes[connected]), "OK"};
      }
      return {identOverride.empty() ? identLine(localType) : identOverride, "OK"};
    }
    if (cmd == "ATS3?") return {localMode, "OK"};
    if (cmd == "AT&W") return {"OK"};
    if (cmd == "AT&R") return {};
    if (cmd == "ATH") {
      connected = -1;
      return {};
    }
    if (cmd == "ATD") {
      connected = -1;
      return {"OK"};
    }
    if (cmd.rfind("ATD", 0) == 0) {
      const int id = std::stoi(cmd.substr(3));
      if (!remotes.count(id)) return {};
      connected = id;
      return {"OK"};
    }
    if (cmd.rfind("ATS", 0) == 0 && cmd.back() == '?') {
      const int reg = std::stoi(cmd.substr(3));
      if (reg == 1 && connected >= 0) return {std::to_string(connected), "OK"};
      auto it = values.find(reg);
      return {it == values.end() ? std::to_string(reg) : it->second, "OK"};
    }
    if (cmd.rfind("ATS", 0) == 0 && cmd.find('=') != std::string::npos) return {"OK"};
    return {"ERROR"};
  }
};

class LinkRig {
 public:
  explicit LinkRig(bool startThread = false) {
    auto log = [this](const std::string& e) { event(e); };
    port.setEventLog(log);
    main.setEventLog(log);
    dialogs.log = log;
    port.setResponder([this](const std::string& cmd) { return net.reply(cmd); });
    exec = std::make_unique<PollExec>(
        ui, dialogs, port, main,
        TlinkTiming{std::chrono::milliseconds(startThread ? 1 : 0), std::chrono::milliseconds(0)});
    exec->createMonitor(startThread);
  }
  ~LinkRig() { exec.reset(); }

  TMonThread& mon() { return *exec->monitor(); }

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
  FakeLinkPort port;
  FakeMainWindowLink main;
  FakeRadioNet net;
  std::unique_ptr<PollExec> exec;

 private:
  mutable std::mutex m_;
  std::vector<std::string> events_;
};

}  // namespace z70::test
