#include "app/RadioLink.h"

#include "app/TopoConfig.h"
#include "serial/CommErrorText.h"
#include "serial/PortWindow.h"

namespace z70 {

// TlinkPort over the COM port window.
class TradioLink::PortAdapter : public TlinkPort {
 public:
  TPort* port = nullptr;
  bool isOpen() override { return port && port->portIsOpen(); }
  bool writeCommand(const std::string& bytes) override { return port && port->writePort(bytes); }
  void FlushSerialRx() override {
    if (port) port->FlushSerialRx();
  }
  bool GetCommErrFlag() override { return port && port->GetCommErrFlag(); }
  int retrieveBaudRate() override { return port ? port->retrieveBaudRate() : 0; }
  void addLine(const std::string& text) override {
    if (port) port->addLine(text);
  }
  void updateStatus(const std::string& text, TstatusKind kind) override {
    if (port) port->updateStatus(text, kind == TstatusKind::Info ? TPort::kStatusKindInfo : 0);
  }
  void showStatus() override {
    if (port) port->showStatus();
  }
  bool closePort() override {
    if (!port) return true;
    port->closePort();
    return !port->portIsOpen();
  }
  std::string commErrorText(int errorNumber) override { return z70::commErrorText(errorNumber); }
  bool takeReplyLine(std::string& line) override { return port && port->takeReplyLine(line); }
  void resetRxEvent() override {
    if (port) port->resetRxEvent();
  }
};

// TmainWindowLink over the main window and its parameter panel.
class TradioLink::MainWindowAdapter : public TmainWindowLink {
 public:
  explicit MainWindowAdapter(TTopoConfig& w) : w_(w) {}
  void setFormValue(int32_t parmNo, int32_t value, const std::string& text) override {
    w_.setFormValue(parmNo, value, text);
  }
  std::string getFormValue(int32_t radioId, int32_t parmNo, bool isV1) override {
    return w_.getFormValue(radioId, parmNo, isV1);
  }
  int getRadioMode() override { return w_.parmEditor().getRadioMode(); }
  void mainFormProcsEnable(bool enabled) override { w_.mainFormProcsEnable(enabled); }
  void enableMainWindow(bool enabled) override { w_.setEnabled(enabled); }
  void showProgress(int32_t done, int32_t total) override { w_.showTransferProgress(done, total); }
  void hideProgress() override { w_.hideTransferProgress(); }
  // The monitoring view (poll marks, clean-up) arrives with network monitoring; a local
  // transfer never calls these.
  void markPolledRadio(int32_t, bool) override {}
  void discoverThisCleanup() override {}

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

TradioLink::TradioLink(UiDispatcher& ui, Dialogs& dialogs, TTopoConfig& mainWindow)
    : main_(mainWindow),
      port_(std::make_unique<PortAdapter>()),
      window_(std::make_unique<MainWindowAdapter>(mainWindow)),
      pollExec_(std::make_unique<PollExec>(ui, dialogs, *port_, *window_)) {
  errors_ = std::make_unique<ErrorRecord>(*pollExec_);
}

TradioLink::~TradioLink() {
  main_.setTransfers(nullptr);
  // The thread ends first: it may still reach the windows through the adapters.
  pollExec_->terminateMonitor();
  pollExec_.reset();
}

void TradioLink::connectMainWindow() {
  PollExec& p = *pollExec_;
  main_.seams.createMonitor = [&p] { p.createMonitor(); };
  main_.seams.terminateMonitor = [&p] { p.terminateMonitor(); };
  main_.setTransfers(&p);
}

void TradioLink::attachPort(TPort& port) {
  port_->port = &port;
  port.setCommErrorRecord(errors_.get());
}

}  // namespace z70
