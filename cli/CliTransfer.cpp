#include "cli/CliTransfer.h"

#include "cli/ExitCodes.h"
#include "link/LinkTexts.h"
#include "radio/RadioTypes.h"

namespace z70 {

CliTransfer::CliTransfer(QueueUiDispatcher& ui, CliPort& port, TcliPanel& panel)
    : ui_(ui), port_(port), panel_(panel), exec_(ui, panel.dialogs(), port, *this) {
  exec_.createMonitor();
  port_.setErrorRecord(this);
  TparmSeams& s = panel_.editor().seams;
  s.monitorBusy = [this] { return exec_.monitorBusy(); };
  s.monitoring = [this] { return exec_.isMonitoring(); };
  s.startGetLocalParamsTask = [this](const TpollArray& radios) {
    exec_.startGetLocalParamsTask(radios);
  };
  s.startSetRadioTask = [this](const TpollArray& radios) {
    if (radios.empty()) return;
    exec_.startSetRadioTask(radios, panel_.values().settingsToWrite(radios.front().radioId));
  };
  // The commands lock as a transfer starts: the sure sign that one did.
  s.mainFormProcsEnable = [this](bool enabled) {
    if (!enabled) started_ = true;
  };
}

CliTransfer::~CliTransfer() {
  port_.setErrorRecord(nullptr);
  TparmSeams& s = panel_.editor().seams;
  s.monitorBusy = nullptr;
  s.monitoring = nullptr;
  s.startGetLocalParamsTask = nullptr;
  s.startSetRadioTask = nullptr;
  s.mainFormProcsEnable = nullptr;
  exec_.terminateMonitor();
  if (exec_.monitor()) exec_.monitor()->waitForEnd();
}

void CliTransfer::pumpUntil(const std::function<bool()>& done) {
  // No overall time limit: every exchange of the link has its own time-out, and a slow radio
  // at 300 baud takes minutes for a whole transfer.
  while (!ui_.pumpUntil(done, std::chrono::seconds(1))) {
  }
}

int CliTransfer::outcome(bool completed) const {
  if (completed) return cli::kExitOk;
  return port_.failed() ? cli::kExitPort : cli::kExitRadio;
}

int CliTransfer::get(std::optional<std::int32_t> remoteId) {
  radioType_ = -1;
  if (remoteId) return runRemote(*remoteId, false);
  panel_.dialogs().clear();
  ended_ = false;
  started_ = false;
  panel_.editor().GetLocalClick();
  if (!started_) return cli::kExitRadio;
  pumpUntil([this] { return ended_; });
  panel_.editor().fillingForm = false;
  return outcome(panel_.dialogs().saidInfo(linktext::kGetLocalComplete));
}

int CliTransfer::set(std::optional<std::int32_t> remoteId) {
  if (remoteId) {
    if (!panel_.editor().checkBeforeSet()) return cli::kExitUsage;
    return runRemote(*remoteId, true);
  }
  panel_.dialogs().clear();
  ended_ = false;
  started_ = false;
  panel_.ok.click();
  // Set Radio refused to start (a value it does not take); its message is out already.
  if (!started_) return cli::kExitUsage;
  pumpUntil([this] { return ended_; });
  return outcome(panel_.dialogs().saidInfo(linktext::kSetRadioComplete));
}

int CliTransfer::runRemote(std::int32_t remoteId, bool write) {
  panel_.dialogs().clear();
  ended_ = false;
  // The radio's own type is learnt from its identification once it is dialled.
  const std::int32_t type = isRadioType(radioType_) ? radioType_ : rtV2;
  const TpollArray radio{{remoteId, type}};
  exec_.startMonitorTask(radio);
  if (write)
    exec_.startSetRemoteTask(radio, panel_.values().settingsToWrite(remoteId));
  else
    exec_.startGetRemoteTask(radio);
  // Once the pending task runs, its end ends monitoring too, instead of resuming the cycle.
  bool taken = false;
  std::optional<TlistEnd> end;
  pumpUntil([&] {
    if (!taken && exec_.pendingTask()) {
      taken = true;
      exec_.monitor()->setCallback([this, &end](TlistEnd e) {
        end = e;
        exec_.endMonitorTask(e);
      });
    }
    return ended_;
  });
  // A remote radio that is dialled but never answers fails without a message of the link's.
  if (end && end != TlistEnd::Completed && panel_.dialogs().errors().empty())
    panel_.dialogs().error(linktext::kUnableRadio);
  return outcome(end == TlistEnd::Completed);
}

void CliTransfer::setFormValue(int32_t parmNo, int32_t value, const std::string& text) {
  if (parmNo == pnIdentification) radioType_ = value;
  panel_.values().setFormValue(parmNo, value, text);
}

void CliTransfer::mainFormProcsEnable(bool enabled) {
  if (enabled) ended_ = true;
}

void CliTransfer::discoverThisCleanup() {
  ended_ = true;
}

void CliTransfer::setCommError(int errorNumber) {
  if (exec_.monitor()) exec_.monitor()->setCommError(errorNumber);
}

}  // namespace z70
