/*
 * Turns each radio operation into a task list for the monitor thread and sees it through to its
 * completion procedure. A start first asks request() for the phase change and gives up if refused,
 * then fills the shared lists, settings and register index, and only then issues the commands. A
 * remote command interrupts monitoring: startPending cancels the running list, runPendingTask runs
 * the command's own list, and resumeMonitorTask takes up monitoring again. stateLock_ guards the
 * lists, settings and table, while the phase is an atomic that moves only through request().
 */
#include "link/PollExec.h"

#include <mutex>

#include "link/LinkTexts.h"
#include "platform/Trace.h"
#include "radio/RegisterWalk.h"

namespace z70 {

namespace {

const TtaskArray kGetLocalList = {ptReadSRegs, ptTermTaskList};
const TtaskArray kSetLocalList = {ptWriteSRegs, ptSaveParams, ptResetRadio, ptTermTaskList};
// The one list without ptTermTaskList: monitoring goes round until it is cancelled.
const TtaskArray kMonitorList = {ptPollNextRadio, ptReadSRegs};
const TtaskArray kGetRemoteList = {ptPollNextRadio, ptReadSRegs, ptTermTaskList};
const TtaskArray kResetRemoteList = {ptPollNextRadio, ptResetRadio, ptTermTaskList};
const TtaskArray kScanList = {ptScanNetwork, ptTermTaskList};
const TtaskArray kSetRemoteList = {ptPollNextRadio, ptWriteSRegs, ptSaveParams, ptResetRadio,
                                   ptTermTaskList};
// This list and the next split kSetRemoteList in two: the values written here stay unsaved until
// kStoreRemoteList is run.
const TtaskArray kWriteRemoteList = {ptPollNextRadio, ptWriteSRegs, ptTermTaskList};
const TtaskArray kStoreRemoteList = {ptPollNextRadio, ptSaveParams, ptResetRadio, ptTermTaskList};

void trace(std::string_view method, std::string_view text) {
  Trace::write("PollExec", method, text);
}

}  // namespace

PollExec::PollExec(UiDispatcher& ui, Dialogs& dialogs, TlinkPort& port, TmainWindowLink& mainWindow,
                   TlinkTiming timing)
    : ui_(ui), dialogs_(dialogs), port_(port), mainWindow_(mainWindow), timing_(timing) {}

PollExec::~PollExec() {
  // The thread uses this object until it has ended.
  monitor_.reset();
}

void PollExec::createMonitor(bool startThread) {
  // The event is made first because the monitor is built with it.
  pollCmdEmptyEvt_ = std::make_unique<ManualResetEvent>("pollCmdEmptyEvt", true);
  monitor_ = std::make_unique<TMonThread>(*this, port_, ui_, dialogs_, *pollCmdEmptyEvt_, timing_);
  if (startThread) monitor_->start();
}

void PollExec::terminateMonitor() {
  if (monitor_) monitor_->Terminate();
}

bool PollExec::monitorBusy() const {
  // The phase counts as well as the thread: it leaves Idle before the first command is issued and
  // returns only when a completion procedure requests End.
  return (monitor_ && !monitor_->isIdle()) || phase_.load() != TpollPhase::Idle;
}

void PollExec::cancelTransfer() {
  if (!monitor_) return;
  if (isMonitoring()) {
    stopMonitorTask();
    return;
  }
  // A local transfer or a scan keeps its phase here; its completion procedure ends it once the
  // list is over.
  monitor_->requestCancel();
}

// Moves the phase in one atomic step, so of two callers starting at once from the same phase only
// one can win with it. A refusal changes nothing but the trace.
bool PollExec::request(TpollRequest request) {
  TpollPhase phase = phase_.load();
  while (true) {
    const std::optional<TpollPhase> next = nextPhase(phase, request);
    if (!next) {
      trace("request",
            std::string(requestName(request)) + " refused in " + std::string(phaseName(phase)));
      return false;
    }
    // On failure compare_exchange_weak puts the current phase into phase, and the next round
    // judges the request afresh against it.
    if (phase_.compare_exchange_weak(phase, *next)) return true;
  }
}

TtaskListDone PollExec::procedure(void (PollExec::*proc)(TlistEnd)) {
  // The callback holds a bare this, which is why the destructor ends the monitor before anything
  // else goes.
  return [this, proc](TlistEnd end) { (this->*proc)(end); };
}

// Call with stateLock_ held. Each new list begins with a log-on, which identifies the local radio;
// an index left from the radio dialled before could put that type on the wrong entry.
void PollExec::forgetServed() {
  servedPending_ = false;
  servedIndex_ = -1;
}

// ---------------------------------------------------------------- start operations

void PollExec::startTransfer(const TpollArray& radios, const TtaskArray& tasks,
                             void (PollExec::*complete)(TlistEnd)) {
  // Until the list says how far it is, the bar only shows that it runs (and Cancel is there).
  // Monitoring never ends by itself: it has its own Cancel and the "Monitoring" status.
  if (!isMonitoring()) mainWindow_.showProgress(0, 0);
  {
    // Everything the tasks read is in place before the first command is issued, since the monitor
    // thread may start on it at once.
    std::lock_guard<Lock> g(stateLock_);
    radioList_ = std::make_unique<TradioNumber>(radios);
    taskList_ = tasks;
    forgetServed();
  }
  monitor_->issuePollCmd(pcLogon);
  // The result is not looked at: the task list is queued whatever the wait gave.
  pollCmdEmptyEvt_->wait(timing_.pollCmdEmptyWait);
  monitor_->issuePollCmd(pcExecTaskList, tasks);
  monitor_->setCallback(procedure(complete));
}

void PollExec::startGetLocalParamsTask(const TpollArray& radios) {
  trace("startGetLocalParamsTask", "entry");
  if (!request(TpollRequest::StartTransfer)) return;
  regIndex_.store(1);
  // Nothing is known of the radio until its log-on, so no type of an earlier transfer may linger.
  curRadioType_.store(-1);
  panelRadioType_.store(-1);
  startTransfer(radios, kGetLocalList, &PollExec::getLocalParamsComplete);
  trace("startGetLocalParamsTask", "exit");
}

void PollExec::startSetRadioTask(const TpollArray& radios, const TradioSettings& settings) {
  if (!request(TpollRequest::StartTransfer)) return;
  {
    std::lock_guard<Lock> g(stateLock_);
    writeSettings_ = settings;
  }
  regIndex_.store(1);
  // The panel's type is the table until the log-on identifies the radio.
  const int32_t panelType = radios.empty() ? -1 : radios.front().radioType;
  panelRadioType_.store(panelType);
  z70::setRadioType(*this, panelType);
  startTransfer(radios, kSetLocalList, &PollExec::setRadioComplete);
}

void PollExec::startMonitorTask(const TpollArray& radios) {
  if (!request(TpollRequest::StartMonitor)) return;
  {
    std::lock_guard<Lock> g(stateLock_);
    // Emptied for each run, so that firstReportOfRun lets a report through again that an earlier
    // run already gave.
    reported_.clear();
  }
  regIndex_.store(0);
  panelRadioType_.store(-1);
  startTransfer(radios, kMonitorList, &PollExec::endMonitorTask);
}

void PollExec::startScanTask(const std::vector<int32_t>& ids) {
  if (!request(TpollRequest::StartTransfer)) return;
  // Set before the log-on is issued, or deliverRegValue would put the local radio's values into
  // the panel.
  scanMode_.store(true);
  regIndex_.store(0);
  curRadioType_.store(-1);
  panelRadioType_.store(-1);
  scanDialled_ = 0;
  {
    std::lock_guard<Lock> g(stateLock_);
    scanIds_ = ids;
  }
  // The radio list is empty because a scan takes its IDs from scanIds_.
  startTransfer({}, kScanList, &PollExec::scanComplete);
}

void PollExec::stopMonitorTask() {
  // Once stopping, only the run's end is taken: no later request can undo the stop.
  if (!request(TpollRequest::Stop)) return;
  monitor_->issuePollCmd(pcCancel);
  // Replaces whatever callback a remote command may have left, so that the cancelled list ends the
  // run instead of starting or resuming something.
  monitor_->setCallback(procedure(&PollExec::endMonitorTask));
}

// Only prepares the command and cancels the monitoring list; runPendingTask issues the command
// when that list has ended. resetsWalk is set for lists that read or write registers, as the
// others walk none.
void PollExec::startPending(const TpollArray& radio, const TtaskArray& tasks, bool resetsWalk,
                            const TradioSettings& settings) {
  // Read only to choose the message below; request() judges the phase for itself.
  const TpollPhase was = phase_.load();
  if (!request(TpollRequest::AskPending)) {
    // One remote command at a time; a second one must neither vanish without a word nor
    // replace the one already given. Outside the cycle (a stop given) there is nothing to say.
    if (was == TpollPhase::PendingAsked || was == TpollPhase::PendingRunning)
      dialogs_.info(linktext::kRemoteBusy);
    return;
  }
  {
    std::lock_guard<Lock> g(stateLock_);
    // Kept apart from radioList_ and taskList_, so that monitoring later finds its own list and
    // place untouched.
    pendingRadioList_ = std::make_unique<TradioNumber>(radio);
    pendingTaskList_ = tasks;
    pendingWriteSettings_ = settings;
  }
  if (resetsWalk) pendingRegIndex_.store(1);
  // The monitoring callback comes off before the cancel, or the cancelled list could end the whole
  // run through endMonitorTask.
  monitor_->setCallback(nullptr);
  monitor_->issuePollCmd(pcCancel);
  monitor_->setCallback(procedure(&PollExec::runPendingTask));
}

void PollExec::startGetRemoteTask(const TpollArray& radio) {
  startPending(radio, kGetRemoteList, true);
}

void PollExec::startResetRemoteTask(const TpollArray& radio) {
  startPending(radio, kResetRemoteList, false);
}

void PollExec::startSetRemoteTask(const TpollArray& radio, const TradioSettings& settings) {
  startPending(radio, kSetRemoteList, true, settings);
}

void PollExec::startWriteRemoteTask(const TpollArray& radio, const TradioSettings& settings) {
  startPending(radio, kWriteRemoteList, true, settings);
}

void PollExec::startStoreRemoteTask(const TpollArray& radio) {
  startPending(radio, kStoreRemoteList, false);
}

// ---------------------------------------------------------------- completion procedures

void PollExec::runPendingTask(TlistEnd) {
  // Refused once a stop was given: the command is then dropped and no new list is issued.
  if (!request(TpollRequest::RunPending)) return;
  TtaskArray tasks;
  {
    std::lock_guard<Lock> g(stateLock_);
    // Copied out so that the lock is not held during the calls to the monitor.
    tasks = pendingTaskList_;
    forgetServed();
  }
  monitor_->issuePollCmd(pcLogon);
  monitor_->issuePollCmd(pcExecTaskList, tasks);
  monitor_->setCallback(procedure(&PollExec::resumeMonitorTask));
}

void PollExec::resumeMonitorTask(TlistEnd) {
  if (!request(TpollRequest::Resume)) return;
  TtaskArray tasks;
  {
    std::lock_guard<Lock> g(stateLock_);
    pendingTaskList_.clear();
    // Still the monitoring list, and radioList_ still has its position: with radios 3, 5 and 8, a
    // command that came in while 3 was served is followed by 5.
    tasks = taskList_;
    forgetServed();
  }
  monitor_->issuePollCmd(pcLogon);
  monitor_->issuePollCmd(pcExecTaskList, tasks);
  monitor_->setCallback(procedure(&PollExec::endMonitorTask));
}

void PollExec::endMonitorTask(TlistEnd end) {
  // The answer is ignored on purpose: the window must be cleaned up in whatever phase the run
  // ended.
  request(TpollRequest::End);
  {
    std::lock_guard<Lock> g(stateLock_);
    // A remote command that was asked for but never ran does not outlive the run.
    pendingTaskList_.clear();
  }
  Trace::writeRaw("PollExec      .endMonitorTask");
  mainWindow_.hideProgress();
  // A run ends with this notice however it ended (a refused log-on too, after its message),
  // except when the port went: its one message says all.
  if (end != TlistEnd::PortLost) dialogs_.info(linktext::kMonitoringComplete);
  mainWindow_.discoverThisCleanup();
  // Must come before notifyStatus, which would otherwise show the empty text in a dialog.
  showDialogs_.store(false);
  notifyStatus("", TstatusKind::Info);
  port_.showStatus();
}

void PollExec::scanComplete(TlistEnd end) {
  request(TpollRequest::End);
  scanMode_.store(false);
  {
    std::lock_guard<Lock> g(stateLock_);
    scanIds_.clear();
  }
  mainWindow_.hideProgress();
  mainWindow_.mainFormProcsEnable(true);
  // scanDialled_ holds the last count from scanProgress: a scan of 50 IDs cancelled after 12
  // reports 12, and one that ended before its first ID reports 0.
  mainWindow_.scanEnded(end, scanDialled_);
}

// Common end of reading and writing the local radio. Whatever the end, the bar goes and the window
// is usable again; only a completed transfer confirms the port settings and shows the text.
void PollExec::endLocalTransfer(TlistEnd end, const char* completeText) {
  request(TpollRequest::End);
  mainWindow_.hideProgress();
  mainWindow_.mainFormProcsEnable(true);
  if (end == TlistEnd::Completed) port_.settingsWorked();
  if (end == TlistEnd::Completed) dialogs_.info(completeText);
}

void PollExec::getLocalParamsComplete(TlistEnd end) {
  endLocalTransfer(end, linktext::kGetLocalComplete);
}

void PollExec::setRadioComplete(TlistEnd end) {
  endLocalTransfer(end, linktext::kSetRadioComplete);
}

// ---------------------------------------------------------------- hand-off halves

void PollExec::deliverRegValue(int32_t n, int32_t value, const std::string& text) {
  // Values still on their way when the user stops are dropped.
  if (phase_.load() == TpollPhase::Stopping) return;
  // A scan's log-on identifies the local radio; the panel shows another radio.
  if (scanMode_.load()) return;
  mainWindow_.setFormValue(regToParm(n), value, text);
}

void PollExec::notifyStatus(const std::string& text, TstatusKind kind) {
  port_.updateStatus(text, kind);
  // The status line gets every text; dialogs appear only while showDialogs_ is set, and only an
  // error's dialog carries the port advice.
  if (!showDialogs_.load()) return;
  if (kind == TstatusKind::Info) {
    dialogs_.info(text);
  } else {
    dialogs_.error(port_.withPortAdvice(text));
  }
}

void PollExec::enableMainWindow(bool enabled) {
  mainWindow_.enableMainWindow(enabled);
}

void PollExec::markPolledRadio(const TpollRecord& poll) {
  if (!isMonitoring() || phase_.load() == TpollPhase::Stopping) return;
  // One answering radio is proof enough that the port settings work.
  if (poll.answered) port_.settingsWorked();
  mainWindow_.markPolledRadio(poll);
}

bool PollExec::firstReportOfRun(int32_t radioId, const std::string& text) {
  std::lock_guard<Lock> g(stateLock_);
  // False when the same radio brings the same text again within a run.
  return reported_.emplace(radioId, text).second;
}

void PollExec::reportProgress(int32_t done, int32_t total) {
  // Monitoring has no progress bar yet; its cycle never ends anyway.
  if (isMonitoring()) return;
  mainWindow_.showProgress(done, total);
}

void PollExec::scanProgress(int32_t dialled, int32_t total) {
  scanDialled_ = dialled;
  mainWindow_.showProgress(dialled, total);
}

void PollExec::scanFound(const TscanHit& hit) {
  mainWindow_.scanFound(hit);
}

// ---------------------------------------------------------------- monitor thread side

std::vector<int32_t> PollExec::scanIds() const {
  std::lock_guard<Lock> g(stateLock_);
  return scanIds_;
}

// Returns the radio to dial now, or -1 without a list, and in monitoring already moves the list on
// to the one after it. A remote command's list stays where it is.
int32_t PollExec::getNextRadio() {
  const bool pending = pendingInUse();
  if (pending) trace("getNextRadio", "pending task");
  int32_t id = -1;
  int32_t type = -1;
  int32_t next = -1;
  bool advanced = false;
  {
    std::lock_guard<Lock> g(stateLock_);
    TradioNumber* list = pending ? pendingRadioList_.get() : radioList_.get();
    if (list) {
      id = list->currentId();
      type = list->currentType();
      servedPending_ = pending;
      // Noted before the list advances, because the radio's type arrives later: after dialling the
      // first of 3, 5 and 8 the list stands at index 1, but the type belongs to index 0.
      servedIndex_ = list->count() > 0 ? list->index() : -1;
      if (isMonitoring() && !pending) {
        list->advance();
        next = list->currentId();
        advanced = true;
      }
    }
  }
  // Done after the lock is released, since the members that give access to the register table take
  // stateLock_ themselves.
  curRadioType_.store(type);
  setListPointer(*this, type);
  if (advanced) trace("getNextRadio", "radioNumber: " + std::to_string(next));
  return id;
}

TradioSettings PollExec::settingsToWrite() const {
  const bool pending = pendingInUse();
  std::lock_guard<Lock> g(stateLock_);
  // Returned as a copy, so the caller can work through it without the lock.
  return pending ? pendingWriteSettings_ : writeSettings_;
}

void PollExec::setRadioType(int32_t type) {
  // Without the qualifier the name would find this member, not the free function.
  z70::setRadioType(*this, type);
}

bool PollExec::getNextReg(std::string& regNo) {
  return z70::getNextReg(*this, regNo);
}

namespace {

// The register walk over a copy of the transfer state, to count what it will yield.
class WalkCopy : public TregisterWalkState {
 public:
  // Takes the walk's position and table as they are now. The setters change only this copy, so
  // counting does not move the real walk.
  explicit WalkCopy(const PollExec& e)
      : monitoring_(e.isMonitoring()),
        noPending_(e.noPendingTask()),
        regIndex_(e.regIndex()),
        pendingRegIndex_(e.pendingRegIndex()),
        table_(e.currentTable()) {}
  bool isMonitoring() const override { return monitoring_; }
  bool noPendingTask() const override { return noPending_; }
  int32_t regIndex() const override { return regIndex_; }
  void setRegIndex(int32_t index) override { regIndex_ = index; }
  int32_t pendingRegIndex() const override { return pendingRegIndex_; }
  void setPendingRegIndex(int32_t index) override { pendingRegIndex_ = index; }
  TregTable currentTable() const override { return table_; }
  void setCurrentTable(const TregTable& table) override { table_ = table; }
  // Empty, like the next one: counting must not touch the types kept for real radios.
  void setCurRadioType(int32_t) override {}
  void recordServedRadioType(int32_t) override {}

 private:
  bool monitoring_;
  bool noPending_;
  int32_t regIndex_;
  int32_t pendingRegIndex_;
  TregTable table_;
};

}  // namespace

// Counts with the same function the transfer uses, so the total agrees with what the walk will
// yield. It counts from the current position, so once registers have been taken it gives only the
// rest.
int32_t PollExec::registersToWalk() const {
  WalkCopy walk(*this);
  std::string reg;
  int32_t n = 0;
  while (z70::getNextReg(walk, reg)) ++n;
  return n;
}

int32_t PollExec::regToParm(int32_t regNo) const {
  return z70::regToParm(*this, regNo);
}

TregTable PollExec::currentTable() const {
  std::lock_guard<Lock> g(stateLock_);
  return table_;
}

void PollExec::setCurrentTable(const TregTable& table) {
  std::lock_guard<Lock> g(stateLock_);
  table_ = table;
}

void PollExec::recordServedRadioType(int32_t type) {
  const bool pending = pendingInUse();
  std::lock_guard<Lock> g(stateLock_);
  TradioNumber* list = pending ? pendingRadioList_.get() : radioList_.get();
  if (!list) return;
  // The index is valid only in the list it was taken from: index 4 of the monitoring list means
  // nothing in a remote command's list.
  if (servedIndex_ >= 0 && servedPending_ == pending) {
    list->setTypeAt(servedIndex_, type);
  } else if (!isMonitoring()) {
    // A local transfer: the list's radio is the local radio that identified itself.
    list->setCurrentType(type);
  }
  // A log-on inside monitoring identifies the local master, which is in no list.
}

// ---------------------------------------------------------------- observation

TtaskArray PollExec::taskList() const {
  std::lock_guard<Lock> g(stateLock_);
  return taskList_;
}

TtaskArray PollExec::pendingTaskList() const {
  std::lock_guard<Lock> g(stateLock_);
  return pendingTaskList_;
}

std::optional<TradioNumber> PollExec::radioList() const {
  std::lock_guard<Lock> g(stateLock_);
  if (!radioList_) return std::nullopt;
  // A copy, so the caller's view stays still while the monitor thread advances the list; nullopt
  // before the first transfer.
  return *radioList_;
}

std::optional<TradioNumber> PollExec::pendingRadioList() const {
  std::lock_guard<Lock> g(stateLock_);
  if (!pendingRadioList_) return std::nullopt;
  // Stays available after the command has ended, as only the pending tasks are cleared then.
  return *pendingRadioList_;
}

}  // namespace z70
