#pragma once

#include <atomic>

#include "platform/UiDispatcher.h"

namespace z70::qt {

// Runs work on the Qt GUI thread. After shutdown() a blocking hand-off from another thread
// returns without running, so a worker can never wait on an event loop that has ended.
class QtUiDispatcher : public UiDispatcher {
 public:
  void runBlocking(const std::function<void()>& fn) override;
  void post(std::function<void()> fn) override;
  void processEvents() override;
  bool isUiThread() const override;
  void shutdown() { down_.store(true); }

 private:
  std::atomic<bool> down_{false};
};

}  // namespace z70::qt
