#include "app/RadioLink.h"

#include "serial/SerialLink.h"

namespace z70 {

// The port's comm errors go to the monitor thread's record, once the thread exists.
class TradioLink::ErrorRecord : public CommErrorRecord {
 public:
  explicit ErrorRecord(PollExec& exec) : exec_(exec) {}
  void setCommError(int errorNumber) override {
    if (TMonThread* t = exec_.monitor()) t->setCommError(errorNumber);
  }

 private:
  PollExec& exec_;
};

TradioLink::TradioLink(UiDispatcher& ui, Dialogs& dialogs, TmainWindowLink& mainWindow,
                       SerialLink& port)
    : port_(port), pollExec_(std::make_unique<PollExec>(ui, dialogs, port, mainWindow)) {
  errors_ = std::make_unique<ErrorRecord>(*pollExec_);
  port_.setCommErrorRecord(errors_.get());
}

TradioLink::~TradioLink() {
  // The thread ends first: it may still reach the windows through the adapters.
  pollExec_->terminateMonitor();
  port_.setCommErrorRecord(nullptr);
  pollExec_.reset();
}

}  // namespace z70
