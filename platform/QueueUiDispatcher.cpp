/*
 * Work posted from other threads waits in one queue until the pumping thread runs it, oldest
 * first. The mutex guards the queue but is released while a closure or predicate runs, so that
 * code can itself post or pump.
 */
#include "platform/QueueUiDispatcher.h"

namespace z70 {

QueueUiDispatcher::QueueUiDispatcher() : uiThread_(std::this_thread::get_id()) {}

void QueueUiDispatcher::adoptCurrentThread() {
  std::lock_guard<std::mutex> g(mutex_);
  uiThread_ = std::this_thread::get_id();
}

bool QueueUiDispatcher::isUiThread() const {
  return std::this_thread::get_id() == uiThread_;
}

void QueueUiDispatcher::runBlocking(const std::function<void()>& fn) {
  if (isUiThread()) {
    fn();
    return;
  }
  std::mutex doneMutex;
  std::condition_variable doneCv;
  bool done = false;
  // Capturing locals by reference works because this call does not return until done is set.
  // Notifying under doneMutex keeps the waiter from leaving and destroying doneCv during the
  // notification.
  post([&] {
    fn();
    std::lock_guard<std::mutex> g(doneMutex);
    done = true;
    doneCv.notify_all();
  });
  std::unique_lock<std::mutex> g(doneMutex);
  doneCv.wait(g, [&] { return done; });
}

void QueueUiDispatcher::post(std::function<void()> fn) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    queue_.push_back(std::move(fn));
  }
  cv_.notify_all();
}

// Expects g locked and returns with it locked. The closure leaves the queue before it runs, so a
// nested pump cannot run it again.
bool QueueUiDispatcher::runOne(std::unique_lock<std::mutex>& g) {
  if (queue_.empty()) return false;
  auto fn = std::move(queue_.front());
  queue_.pop_front();
  g.unlock();
  fn();
  g.lock();
  return true;
}

void QueueUiDispatcher::processEvents() {
  std::unique_lock<std::mutex> g(mutex_);
  while (runOne(g)) {
  }
}

bool QueueUiDispatcher::pumpUntil(const std::function<bool()>& pred,
                                  std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  std::unique_lock<std::mutex> g(mutex_);
  for (;;) {
    // Asks pred after each closure, so work behind the one that satisfied it stays queued.
    while (runOne(g)) {
      g.unlock();
      bool ok = pred();
      g.lock();
      if (ok) return true;
    }
    g.unlock();
    bool ok = pred();
    g.lock();
    if (ok) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    // Sleeps at most 10 ms at a time, because pred may come true through a change that does not
    // notify cv_.
    cv_.wait_until(g, std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(10)));
  }
}

void QueueUiDispatcher::pumpFor(std::chrono::milliseconds d) {
  pumpUntil([] { return false; }, d);
}

}  // namespace z70
