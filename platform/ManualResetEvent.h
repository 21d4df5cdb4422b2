#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace z70 {

// Named event with manual reset: stays set until cleared, and releases every waiter while set.
class ManualResetEvent {
 public:
  enum class WaitResult { Signaled, Timeout, Failed };

  explicit ManualResetEvent(std::string name, bool initiallySet = false)
      : name_(std::move(name)), set_(initiallySet) {}

  const std::string& name() const { return name_; }
  void set();
  void reset();
  bool isSet() const;
  WaitResult wait(std::chrono::milliseconds timeout);
  // Wakes every waiter with Failed; later waits fail at once (the event was abandoned).
  void abandon();

 private:
  std::string name_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool set_;
  bool abandoned_ = false;
};

}  // namespace z70
