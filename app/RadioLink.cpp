#include "app/RadioLink.h"

#include "app/TopoConfig.h"
#include "serial/SerialLink.h"

namespace z70 {

// TmainWindowLink over the main window and its parameter panel.
class TradioLink::MainWindowAdapter : public TmainWindowLink {
 public:
  explicit MainWindowAdapter(TTopoConfig& w) : w_(w) {}
  void setFormValue(int32_t parmNo, int32_t value, const std::string& text) override {
    w_.setFormValue(parmNo, value, text);
  }
  void mainFormProcsEnable(bool enabled) override { w_.mainFormProcsEnable(enabled); }
  void enableMainWindow(bool enabled) override { w_.setEnabled(enabled); }
  void showProgress(int32_t done, int32_t total) override { w_.showTransferProgress(done, total); }
  void hideProgress() override { w_.hideTransferProgress(); }
  void markPolledRadio(const TpollRecord& poll) override { w_.networkMonitor().pollEnded(poll); }
  void discoverThisCleanup() override { w_.networkMonitor().discoverThisCleanup(); }
  void scanFound(const TscanHit& hit) override { w_.networkScan().scanFound(hit); }
  void scanEnded(TlistEnd end, int32_t dialled) override {
    w_.networkScan().scanEnded(end, dialled);
  }

 private:
  TTopoConfig& w_;
};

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

TradioLink::TradioLink(UiDispatcher& ui, Dialogs& dialogs, TTopoConfig& mainWindow,
                       SerialLink& port)
    : main_(mainWindow),
      port_(port),
      window_(std::make_unique<MainWindowAdapter>(mainWindow)),
      pollExec_(std::make_unique<PollExec>(ui, dialogs, port, *window_)) {
  errors_ = std::make_unique<ErrorRecord>(*pollExec_);
  port_.setCommErrorRecord(errors_.get());
}

TradioLink::~TradioLink() {
  main_.setTransfers(nullptr);
  // The thread ends first: it may still reach the windows through the adapters.
  pollExec_->terminateMonitor();
  port_.setCommErrorRecord(nullptr);
  pollExec_.reset();
}

void TradioLink::connectMainWindow() {
  PollExec& p = *pollExec_;
  main_.seams.createMonitor = [&p] { p.createMonitor(); };
  main_.seams.terminateMonitor = [&p] { p.terminateMonitor(); };
  main_.setTransfers(&p);
}

}  // namespace z70
