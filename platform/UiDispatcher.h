#pragma once

#include <functional>

namespace z70 {

// Runs work on the user-interface thread. The monitor thread and the serial reader hand every
// operation that touches a window, the port or form state through this.
class UiDispatcher {
 public:
  virtual ~UiDispatcher() = default;
  // Runs fn on the UI thread and waits until it has run. Called on the UI thread, runs it at once.
  virtual void runBlocking(const std::function<void()>& fn) = 0;
  // Queues fn for the UI thread and returns at once.
  virtual void post(std::function<void()> fn) = 0;
  // Handles pending events from inside a handler (the UI thread only).
  virtual void processEvents() = 0;
  virtual bool isUiThread() const = 0;
};

}  // namespace z70
