#pragma once

// The poll executor as the main window sees it: the commands started are recorded, the
// busy and monitoring answers are set by the test.

#include <string>
#include <utility>
#include <vector>

#include "link/RadioTransfers.h"

namespace z70::test {

class FakeRadioTransfers : public TradioTransfers {
 public:
  bool busy = false;
  bool monitoring = false;
  // (command, radios) in call order: "get", "set", "monitor", "stopMonitor", "getRemote",
  // "setRemote", "resetRemote", "cancel", "scan" (with no radios).
  std::vector<std::pair<std::string, TpollArray>> calls;
  // The IDs of each scan started, in order.
  std::vector<std::vector<int32_t>> scans;
  // The values each set and remote set was given, in order.
  std::vector<TradioSettings> written;

  bool monitorBusy() const override { return busy; }
  bool isMonitoring() const override { return monitoring; }
  void startGetLocalParamsTask(const TpollArray& r) override { calls.emplace_back("get", r); }
  void startSetRadioTask(const TpollArray& r, const TradioSettings& s) override {
    calls.emplace_back("set", r);
    written.push_back(s);
  }
  void startMonitorTask(const TpollArray& r) override { calls.emplace_back("monitor", r); }
  void stopMonitorTask() override { calls.emplace_back("stopMonitor", TpollArray{}); }
  void startGetRemoteTask(const TpollArray& r) override { calls.emplace_back("getRemote", r); }
  void startSetRemoteTask(const TpollArray& r, const TradioSettings& s) override {
    calls.emplace_back("setRemote", r);
    written.push_back(s);
  }
  void startResetRemoteTask(const TpollArray& r) override { calls.emplace_back("resetRemote", r); }
  void cancelTransfer() override { calls.emplace_back("cancel", TpollArray{}); }
  void startScanTask(const std::vector<int32_t>& ids) override {
    calls.emplace_back("scan", TpollArray{});
    scans.push_back(ids);
  }

  std::vector<std::string> names() const {
    std::vector<std::string> n;
    for (const auto& c : calls) n.push_back(c.first);
    return n;
  }
  std::vector<TpollArray> radiosOf(const std::string& name) const {
    std::vector<TpollArray> r;
    for (const auto& c : calls)
      if (c.first == name) r.push_back(c.second);
    return r;
  }
};

}  // namespace z70::test
