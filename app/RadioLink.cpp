#include "app/RadioLink.h"

#include "app/PortLink.h"
#include "app/TopoConfig.h"
#include "serial/CommErrorText.h"
#include "serial/PortWindow.h"

namespace z70 {

// The port as the thread sees it: closed until the COM port window is attached, then the
// window's device and receive path.
class TradioLink::PortSlot : public TlinkPort {
 public:
  std::unique_ptr<TportLink> link;
  bool isOpen() override { return link && link->isOpen(); }
  bool writeCommand(const std::string& bytes) override { return link && link->writeCommand(bytes); }
  void FlushSerialRx() override {
    if (link) link->FlushSerialRx();
  }
  bool GetCommErrFlag() override { return link && link->GetCommErrFlag(); }
  int retrieveBaudRate() override { return link ? link->retrieveBaudRate() : 0; }
  void addLine(const std::string& text) override {
    if (link) link->addLine(text);
  }
  void updateStatus(const std::string& text, TstatusKind kind) override {
    if (link) link->updateStatus(text, kind);
  }
  void showStatus() override {
    if (link) link->showStatus();
  }
  bool connectionLost() override { return link && link->connectionLost(); }
  void settingsWorked() override {
    if (link) link->settingsWorked();
  }
  std::string withPortAdvice(const std::string& text) override {
    return link ? link->withPortAdvice(text) : text;
  }
  bool closePort() override { return !link || link->closePort(); }
  std::string commErrorText(int errorNumber) override {
    return link ? link->commErrorText(errorNumber) : z70::commErrorText(errorNumber);
  }
  bool takeReplyLine(std::string& line) override { return link && link->takeReplyLine(line); }
  void resetRxEvent() override {
    if (link) link->resetRxEvent();
  }
};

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

TradioLink::TradioLink(UiDispatcher& ui, Dialogs& dialogs, TTopoConfig& mainWindow)
    : main_(mainWindow),
      port_(std::make_unique<PortSlot>()),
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
  port_->link = std::make_unique<TportLink>(port.device(), port.receivePath(), port);
  port.setCommErrorRecord(errors_.get());
}

void TradioLink::attachEcho(LineSink* echo) {
  if (port_->link) port_->link->setLineSink(echo);
}

}  // namespace z70
