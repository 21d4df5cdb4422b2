#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/UiDispatcher.h"

namespace z70 {

// A UI dispatcher without a toolkit: the thread that creates it is the UI thread and pumps the
// queue itself. Used by tests and by the toolkit-free builds.
class QueueUiDispatcher : public UiDispatcher {
 public:
  QueueUiDispatcher();
  void runBlocking(const std::function<void()>& fn) override;
  void post(std::function<void()> fn) override;
  void processEvents() override;
  bool isUiThread() const override;

  // Runs queued work until pred() holds or the time runs out; true when pred() held.
  bool pumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout);
  // Runs queued work for the given time.
  void pumpFor(std::chrono::milliseconds d);
  // Makes the calling thread the UI thread (a test fixture created on another thread).
  void adoptCurrentThread();

 private:
  bool runOne(std::unique_lock<std::mutex>& g);
  std::thread::id uiThread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace z70
