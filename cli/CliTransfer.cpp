/*
 * Each public call clears the collected dialogs and `ended_`, starts a task on the link's UI
 * thread, then pumps until a host callback sets `ended_`. Local transfers judge success by the
 * completion message the link has shown, remote ones by the end value of the pending task. Values
 * read on the way gather in `fold_`, which `get` resets and the writes leave alone, so a write
 * after a read still knows the type the radio identified itself as.
 */
#include "cli/CliTransfer.h"

#include "cli/ExitCodes.h"
#include "link/LinkTexts.h"
#include "radio/FieldNumber.h"
#include "radio/ParmNumbers.h"
#include "radio/RadioTypes.h"

namespace z70 {

CliTransfer::CliTransfer(QueueUiDispatcher& ui, CliPort& port, CliDialogs& dialogs)
    : ownPump_(std::make_unique<QueueLinkPump>(ui)),
      pump_(*ownPump_),
      port_(port),
      dialogs_(dialogs),
      fold_(dialogs),
      exec_(ui, dialogs, port.link(), *this) {
  exec_.createMonitor();
  port_.setErrorRecord(this);
}

// The pump may run the link on another thread than the caller's, so the monitor is created and the
// error record registered through `onUi`.
CliTransfer::CliTransfer(TlinkPump& pump, TtransferPort& port, CliDialogs& dialogs)
    : pump_(pump),
      port_(port),
      dialogs_(dialogs),
      fold_(dialogs),
      exec_(pump.ui(), dialogs, port.link(), *this) {
  pump_.onUi([this] {
    exec_.createMonitor();
    port_.setErrorRecord(this);
  });
}

// The wait stays outside `onUi`: inside it, the UI thread would be blocked while the ending
// monitor thread still needs it.
CliTransfer::~CliTransfer() {
  pump_.onUi([this] {
    port_.setErrorRecord(nullptr);
    exec_.terminateMonitor();
  });
  // The monitor thread may still hand off to the link's UI thread while it ends.
  if (exec_.monitor()) exec_.monitor()->waitForEnd();
}

// A port failure matters only for a transfer that did not complete: completed gives 0, otherwise 3
// if the port failed and 1 if not.
int CliTransfer::outcome(bool completed) const {
  if (completed) return cli::kExitOk;
  return port_.failed() ? cli::kExitPort : cli::kExitRadio;
}

int CliTransfer::get(std::optional<std::int32_t> remoteId) {
  pump_.onUi([this] { fold_.reset(); });
  if (remoteId) return runRemote(*remoteId, Tremote::Get);
  bool started = false;
  pump_.onUi([this, &started] {
    dialogs_.clear();
    ended_ = false;
    // Without a project the local radio is read as radio 0 of no known type.
    exec_.startGetLocalParamsTask({{0, 0}});
    // A task can end within the start call itself, hence `ended_` besides the busy test. If
    // neither holds, nothing was started and the wait below would have no end to see.
    started = exec_.monitorBusy() || ended_;
  });
  if (!started) return cli::kExitRadio;
  pump_.until([this] { return ended_; });
  int rc = cli::kExitRadio;
  pump_.onUi([this, &rc] { rc = outcome(dialogs_.saidInfo(linktext::kGetLocalComplete)); });
  return rc;
}

int CliTransfer::set(std::optional<std::int32_t> remoteId, const TradioSettings& settings) {
  if (remoteId) return runRemote(*remoteId, Tremote::Set, &settings);
  // A missing ID is read as empty text, and without a number the call returns before any link
  // work.
  const auto id = fieldInteger(settings.text(pnRadioID).value_or(""));
  if (!id) return cli::kExitUsage;
  bool started = false;
  pump_.onUi([&] {
    dialogs_.clear();
    ended_ = false;
    exec_.startSetRadioTask({{*id, settings.radioType}}, settings);
    started = exec_.monitorBusy() || ended_;
  });
  if (!started) return cli::kExitRadio;
  pump_.until([this] { return ended_; });
  int rc = cli::kExitRadio;
  pump_.onUi([this, &rc] { rc = outcome(dialogs_.saidInfo(linktext::kSetRadioComplete)); });
  return rc;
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

// `settings` is dereferenced for Set and WriteOnly, so those two must pass it; the others leave it
// null.
int CliTransfer::runRemote(std::int32_t remoteId, Tremote what, const TradioSettings* settings) {
  pump_.onUi([&] {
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
  });
  // Once the pending task runs, its end ends monitoring too, instead of resuming the cycle.
  bool taken = false;
  // Stays empty when the transfer ends before the pending task was taken over, which then counts
  // as not completed.
  std::optional<TlistEnd> end;
  pump_.until([&] {
    if (!taken && exec_.pendingTask()) {
      taken = true;
      // `end` is stored before the end is passed on, so it is in place once `ended_` stops the
      // wait. The callback refers to this call's local variable.
      exec_.monitor()->setCallback([this, &end](TlistEnd e) {
        end = e;
        exec_.endMonitorTask(e);
      });
    }
    return ended_;
  });
  int rc = cli::kExitRadio;
  pump_.onUi([&] {
    // A remote radio that is dialled but never answers fails without a message of the link's.
    if (end && end != TlistEnd::Completed && dialogs_.errors().empty())
      dialogs_.error(linktext::kUnableRadio);
    rc = outcome(end == TlistEnd::Completed);
  });
  return rc;
}

void CliTransfer::setFormValue(int32_t parmNo, int32_t value, const std::string& text) {
  fold_.fold(parmNo, value, text);
}

// Disabling the form, as opposed to enabling it, leaves `ended_` untouched.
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
