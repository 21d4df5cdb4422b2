#pragma once

#include <chrono>
#include <functional>

#include "platform/QueueUiDispatcher.h"
#include "platform/UiDispatcher.h"
#include "serial/CommErrorRecord.h"

namespace z70 {

class SerialLink;

// The port a transfer of the link runs on: the serial link, whether it failed since it was
// opened, and who hears of its faults. UI thread of the link.
class TtransferPort {
 public:
  virtual ~TtransferPort() = default;
  virtual SerialLink& link() = 0;
  virtual bool failed() const = 0;
  virtual void setErrorRecord(CommErrorRecord* record) = 0;
};

// How the caller of a transfer reaches the link: the dispatcher the link's monitor thread hands
// off to (the link's UI thread, the one thread that may touch the serial link and the poll
// executor), a call run there, and a wait until a condition holds there, checked after every
// hand-off. z70cli calls from the UI thread itself and pumps; the program calls from a worker
// thread while its window's thread runs the hand-offs.
class TlinkPump {
 public:
  virtual ~TlinkPump() = default;
  virtual UiDispatcher& ui() = 0;
  // Runs fn on the link's UI thread and returns when it has run.
  virtual void onUi(const std::function<void()>& fn) = 0;
  // Returns once done (evaluated on the link's UI thread) holds; no time limit, every exchange
  // of the link has its own time-out.
  virtual void until(const std::function<bool()>& done) = 0;
};

// The command line's pump: the calling thread is the UI thread and pumps the queue.
class QueueLinkPump : public TlinkPump {
 public:
  explicit QueueLinkPump(QueueUiDispatcher& ui) : ui_(ui) {}
  UiDispatcher& ui() override { return ui_; }
  void onUi(const std::function<void()>& fn) override { fn(); }
  void until(const std::function<bool()>& done) override {
    while (!ui_.pumpUntil(done, std::chrono::seconds(1))) {
    }
  }

 private:
  QueueUiDispatcher& ui_;
};

}  // namespace z70
