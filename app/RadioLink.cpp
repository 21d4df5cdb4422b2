#include "app/RadioLink.h"

#include "serial/SerialLink.h"

namespace z70 {

TradioLink::TradioLink(UiDispatcher& ui, Dialogs& dialogs, TmainWindowLink& mainWindow,
                       SerialLink& port)
    : port_(port), pollExec_(std::make_unique<PollExec>(ui, dialogs, port, mainWindow)) {
  errors_ = std::make_unique<MonitorErrorRecord>(*pollExec_);
  port_.setCommErrorRecord(errors_.get());
}

TradioLink::~TradioLink() {
  // The thread ends first: it may still reach the windows through the adapters.
  pollExec_->terminateMonitor();
  port_.setCommErrorRecord(nullptr);
  pollExec_.reset();
}

}  // namespace z70
