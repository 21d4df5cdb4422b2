#pragma once

#include <mutex>

namespace z70 {

// A plain mutual-exclusion lock. Never held across a hand-off to the UI thread or while another
// lock is taken.
class Lock {
 public:
  void acquire() { mutex_.lock(); }
  void release() { mutex_.unlock(); }
  // For std::lock_guard / std::scoped_lock.
  void lock() { mutex_.lock(); }
  void unlock() { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

}  // namespace z70
