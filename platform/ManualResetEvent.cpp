/*
 * Two flags under one mutex drive a condition variable: set() and abandon() raise a flag and wake
 * all waiters, and wait() turns the flags into its result.
 */
#include "platform/ManualResetEvent.h"

namespace z70 {

void ManualResetEvent::set() {
  {
    std::lock_guard<std::mutex> g(mutex_);
    set_ = true;
  }
  cv_.notify_all();
}

void ManualResetEvent::reset() {
  std::lock_guard<std::mutex> g(mutex_);
  set_ = false;
}

bool ManualResetEvent::isSet() const {
  std::lock_guard<std::mutex> g(mutex_);
  return set_;
}

ManualResetEvent::WaitResult ManualResetEvent::wait(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> g(mutex_);
  bool done = cv_.wait_for(g, timeout, [this] { return set_ || abandoned_; });
  // Tested first, so abandonment wins even when set_ is also true; reset() does not clear it.
  if (abandoned_) return WaitResult::Failed;
  return done ? WaitResult::Signaled : WaitResult::Timeout;
}

void ManualResetEvent::abandon() {
  {
    std::lock_guard<std::mutex> g(mutex_);
    abandoned_ = true;
  }
  cv_.notify_all();
}

}  // namespace z70
