#include "cli/CliTransfer.h"

#include "cli/ExitCodes.h"
#include "link/LinkTexts.h"
#include "radio/FieldNumber.h"
#include "radio/ParmNumbers.h"
#include "radio/RadioTypes.h"

namespace z70 {

CliTransfer::CliTransfer(QueueUiDispatcher& ui, CliPort& port, CliDialogs& dialogs)
    : ui_(ui), port_(port), dialogs_(dialogs), fold_(dialogs), exec_(ui, dialogs, port.link(), *this) {
  exec_.createMonitor();
  port_.setErrorRecord(this);
}

CliTransfer::~CliTransfer() {
  port_.setErrorRecord(nullptr);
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
  fold_.reset();
  if (remoteId) return runRemote(*remoteId, Tremote::Get);
  dialogs_.clear();
  ended_ = false;
  // Without a project the local radio is read as radio 0 of no known type.
  exec_.startGetLocalParamsTask({{0, 0}});
  if (!exec_.monitorBusy() && !ended_) return cli::kExitRadio;
  pumpUntil([this] { return ended_; });
  return outcome(dialogs_.saidInfo(linktext::kGetLocalComplete));
}

int CliTransfer::set(std::optional<std::int32_t> remoteId, const TradioSettings& settings) {
  if (remoteId) return runRemote(*remoteId, Tremote::Set, &settings);
  const auto id = fieldInteger(settings.text(pnRadioID).value_or(""));
  if (!id) return cli::kExitUsage;
  dialogs_.clear();
  ended_ = false;
  exec_.startSetRadioTask({{*id, settings.radioType}}, settings);
  if (!exec_.monitorBusy() && !ended_) return cli::kExitRadio;
  pumpUntil([this] { return ended_; });
  return outcome(dialogs_.saidInfo(linktext::kSetRadioComplete));
}

int CliTransfer::writeOnly(std::int32_t remoteId, const TradioSettings& settings) {
  return runRemote(remoteId, Tremote::WriteOnly, &settings);
}

int CliTransfer::store(std::int32_t remoteId) {
  return runRemote(remoteId, Tremote::Store);
}

int CliTransfer::restart(std::int32_t remoteId) {
  return runRemote(remoteId, Tremote::Restart);
}

int CliTransfer::runRemote(std::int32_t remoteId, Tremote what, const TradioSettings* settings) {
  dialogs_.clear();
  ended_ = false;
  // The radio's own type is learnt from its identification once it is dialled.
  const std::int32_t type = isRadioType(radioType()) ? radioType() : rtV2;
  const TpollArray radio{{remoteId, type}};
  exec_.startMonitorTask(radio);
  switch (what) {
    case Tremote::Get:
      exec_.startGetRemoteTask(radio);
      break;
    case Tremote::Set:
      exec_.startSetRemoteTask(radio, *settings);
      break;
    case Tremote::WriteOnly:
      exec_.startWriteRemoteTask(radio, *settings);
      break;
    case Tremote::Store:
      exec_.startStoreRemoteTask(radio);
      break;
    case Tremote::Restart:
      exec_.startResetRemoteTask(radio);
      break;
  }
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
  if (end && end != TlistEnd::Completed && dialogs_.errors().empty())
    dialogs_.error(linktext::kUnableRadio);
  return outcome(end == TlistEnd::Completed);
}

void CliTransfer::setFormValue(int32_t parmNo, int32_t value, const std::string& text) {
  fold_.fold(parmNo, value, text);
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
