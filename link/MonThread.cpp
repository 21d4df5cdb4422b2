#include "link/MonThread.h"

#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "link/LinkTexts.h"
#include "link/PollExec.h"
#include "link/Protocol.h"
#include "platform/Trace.h"
#include "radio/RadioIdentification.h"
#include "radio/ReplyValue.h"

namespace z70 {

namespace {

const char* taskName(Ttask task) {
  switch (task) {
    case ptReadSRegs:
      return "ReadSRegs";
    case ptWriteSRegs:
      return "WriteSRegs";
    case ptSaveParams:
      return "SaveParams";
    case ptResetRadio:
      return "ResetRadio";
    case ptTermTaskList:
      return "TermTaskList";
    case ptPollNextRadio:
      return "PollNextRadio";
    case ptNoTaskAvailable:
      return "NoTaskAvailable";
    case ptScanNetwork:
      return "ScanNetwork";
  }
  return "?";
}

void trace(std::string_view method, std::string_view text) {
  Trace::write("TMonThread", method, text);
}

}  // namespace

TMonThread::TMonThread(PollExec& host, TlinkPort& port, UiDispatcher& ui, Dialogs& dialogs,
                       ManualResetEvent& pollCmdEmptyEvt, TlinkTiming timing)
    : host_(host),
      port_(port),
      ui_(ui),
      dialogs_(dialogs),
      pollCmdEmptyEvt_(pollCmdEmptyEvt),
      timing_(timing) {}

TMonThread::~TMonThread() {
  Terminate();
  waitForEnd();
}

void TMonThread::start() {
  thread_.start("MonitorThread", [this] { Execute(); });
}

void TMonThread::Terminate() {
  terminateRequested_.store(true);
  thread_.terminate();
  // Cuts the step pause short, so leaving the program does not wait for it.
  terminateEvt_.set();
}

void TMonThread::waitForEnd() {
  // The thread may be waiting for a hand-off that only this (UI) thread can run.
  while (thread_.running()) {
    if (ui_.isUiThread()) ui_.processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  thread_.join();
}

// ---------------------------------------------------------------- UI thread

void TMonThread::issuePollCmd(TpollCmd cmd, const TtaskArray& tasks) {
  trace("issuePollCmd", "waiting on lock");
  std::lock_guard<Lock> g(queueLock_);
  queue_.push_back(TpollCmdRec{cmd, cmd == pcExecTaskList ? tasks : TtaskArray{}});
  pollCmdEmptyEvt_.reset();
}

void TMonThread::setCallback(TtaskListDone proc) {
  std::lock_guard<Lock> g(callbackLock_);
  taskListDone_ = std::move(proc);
}

TtaskListDone TMonThread::callback() {
  std::lock_guard<Lock> g(callbackLock_);
  return taskListDone_;
}

TtaskListDone TMonThread::takeCallback() {
  std::lock_guard<Lock> g(callbackLock_);
  TtaskListDone proc = std::move(taskListDone_);
  taskListDone_ = nullptr;
  return proc;
}

void TMonThread::setCommError(int code) {
  std::lock_guard<Lock> g(statusLock_);
  commError_ = true;
  commErrorCode_ = code;
}

bool TMonThread::commErrorPending() const {
  std::lock_guard<Lock> g(statusLock_);
  return commError_;
}

// ---------------------------------------------------------------- loop

void TMonThread::handOff(const std::function<void()>& fn) {
  std::exception_ptr failure;
  ui_.runBlocking([&] {
    try {
      fn();
    } catch (...) {
      failure = std::current_exception();
    }
  });
  if (failure) std::rethrow_exception(failure);
}

void TMonThread::Execute() {
  while (!stopping()) {
    runStep();
    terminateEvt_.wait(timing_.stepPause);
  }
}

void TMonThread::runStep() {
  try {
    checkForCommErrors();
    getPollCmd();
    if (pollCmd_ != pcNone) processPollCmd();
    if (state_.load() != Executing || stopping()) return;
    if (cancelRequested()) {
      endTaskList(TlistEnd::Cancelled);
      return;
    }
    const Ttask task = nextTask();
    if (executeTask(task)) return;
    if (stopping()) return;
    if (cancelRequested()) {
      endTaskList(TlistEnd::Cancelled);
    } else if (host_.isMonitoring() && host_.noPendingTask()) {
      Trace::write("TMonThread", "Execute", "looping to top of list");
      taskIndex_ = 0;
      host_.setRegIndex(0);
    } else {
      Trace::write("TMonThread", "Execute", "terminated task list");
      endTaskList(TlistEnd::Failed);
    }
  } catch (...) {
    if (!stopping()) recoverFromStepError();
  }
}

void TMonThread::recoverFromStepError() {
  Trace::write("TMonThread", "Execute", "error in a step; list ended");
  pollCmd_ = pcNone;
  state_.store(Idle);
  // Each report is tried on its own: one that fails must not keep the commands disabled.
  try {
    setStatus(linktext::kFailedException, TstatusKind::Error);
  } catch (...) {
  }
  try {
    terminateTaskList(TlistEnd::Failed);
  } catch (...) {
  }
}

void TMonThread::getPollCmd() {
  std::lock_guard<Lock> g(queueLock_);
  if (queue_.empty()) return;
  TpollCmdRec rec = std::move(queue_.front());
  queue_.pop_front();
  pollCmd_ = rec.cmd;
  taskList_ = std::move(rec.tasks);
  taskIndex_ = 0;
  // A cancel belongs to the list it was given for, not to the one this log-on starts. Cleared
  // before the start operation waiting for this command is released.
  if (pollCmd_ == pcLogon && state_.load() == Idle) cancelRequested_.store(false);
  pollCmdEmptyEvt_.set();
}

void TMonThread::processPollCmd() {
  const TpollCmd cmd = pollCmd_;
  pollCmd_ = pcNone;
  switch (cmd) {
    case pcExecTaskList:
      // Idle here means the log-on failed or was cancelled: the list never runs.
      if (state_.load() == Idle)
        terminateTaskList(cancelRequested() ? TlistEnd::Cancelled : TlistEnd::Failed);
      break;
    case pcCancel:
    case pcExit:
      setStatus("", TstatusKind::Info);
      if (state_.load() == Executing) {
        hangUp();
        terminateTaskList(TlistEnd::Completed);
        state_.store(Idle);
      }
      break;
    case pcLogon:
      if (state_.load() == Idle) {
        state_.store(Executing);
        if (!logon()) state_.store(Idle);
      }
      break;
    case pcNone:
      break;
  }
}

Ttask TMonThread::nextTask() {
  if (taskList_.empty()) return ptNoTaskAvailable;
  const Ttask task = taskList_[static_cast<size_t>(taskIndex_)];
  ++taskIndex_;
  if (taskIndex_ >= static_cast<int32_t>(taskList_.size())) taskIndex_ = 0;
  return task;
}

void TMonThread::endTaskList(TlistEnd end) {
  hangUp();
  // Idle before the completion procedure enables the commands: a command given at once after
  // it (a quick click, a key held down) must find the link free, not be dropped as busy.
  setStatus("", TstatusKind::Info);
  state_.store(Idle);
  terminateTaskList(end);
}

void TMonThread::terminateTaskList(TlistEnd end) {
  pollCmd_ = pcNone;
  taskIndex_ = 0;
  taskList_.clear();
  cancelRequested_.store(false);
  if (auto done = callback()) handOff([&] { done(end); });
}

void TMonThread::setStatus(const std::string& text, TstatusKind kind) {
  if (stopping()) return;
  host_.setShowDialogs(kind != TstatusKind::Info);
  handOff([&] { host_.notifyStatus(text, kind); });
}

void TMonThread::deliverRegister(int32_t n, int32_t value, const std::string& text) {
  handOff([&] { host_.deliverRegValue(n, value, text); });
}

void TMonThread::checkForCommErrors() {
  int32_t code = 0;
  {
    std::lock_guard<Lock> g(statusLock_);
    if (!commError_) return;
    code = commErrorCode_;
  }
  // A running list ends here; its completion runs after the port is closed, as a failure, so
  // the commands its start disabled are enabled again. Without one, a list still queued ends
  // (failed, the thread being idle) when its command is taken.
  const bool listRunning = state_.load() == Executing;
  TtaskListDone done = listRunning ? takeCallback() : nullptr;
  pollCmd_ = pcNone;
  taskIndex_ = 0;
  taskList_.clear();
  cancelRequested_.store(false);
  state_.store(Idle);

  std::string text;
  handOff([&] { text = port_.commErrorText(code); });
  setStatus(text, TstatusKind::Error);

  handOff([&] { host_.enableMainWindow(false); });
  setStatus(linktext::kClosingPort, TstatusKind::Info);
  bool closed = false;
  handOff([&] { closed = port_.closePort(); });
  if (!closed) setStatus(linktext::kCloseFailed, TstatusKind::Error);
  setStatus("", TstatusKind::Info);
  handOff([&] { host_.enableMainWindow(true); });

  handOff([&] {
    if (host_.isMonitoring()) {
      host_.endMonitorTask(TlistEnd::PortLost);
    } else if (done) {
      done(TlistEnd::Failed);
    }
  });
  std::lock_guard<Lock> g(statusLock_);
  commError_ = false;
}

// ---------------------------------------------------------------- exchange

bool TMonThread::interrupted(Tcancel cancel) const {
  return stopping() || (cancel == Tcancel::Honour && cancelRequested());
}

TexchangeResult TMonThread::exchange(const Texchange& request) {
  return run(request, Tcancel::Honour);
}

TexchangeResult TMonThread::run(const Texchange& request, Tcancel cancel) {
  using R = TexchangeResult;
  bool open = false;
  handOff([&] { open = port_.isOpen(); });
  if (!open) return {R::PortClosed, {}};

  const std::string tx = request.command + "\r";
  for (int32_t attempt = 0; attempt < request.attempts; ++attempt) {
    if (interrupted(cancel)) return {R::Cancelled, {}};
    if (commErrorPending()) return {R::PortError, {}};
    port_.resetRxEvent();

    bool written = false;
    host_.setShowDialogs(false);
    handOff([&] {
      // The reply must answer this command: whatever is queued now, and a line error seen
      // before it, belong to an earlier one.
      port_.FlushSerialRx();
      written = port_.writeCommand(tx);
      if (!written) return;
      port_.addLine(" < " + tx);
      host_.notifyStatus(linktext::kSending + tx, TstatusKind::Info);
    });
    if (!written) continue;
    if (request.lines == 0) return {R::Answered, {}};

    Tgathered reply = getQueueData(request, cancel);
    if (interrupted(cancel)) return {R::Cancelled, {}};
    if (commErrorPending()) return {R::PortError, {}};
    bool lineError = false;
    handOff([&] { lineError = port_.GetCommErrFlag(); });
    if (reply.complete && !lineError && z70::checkAck(reply.lines, request.ackMask))
      return {R::Answered, std::move(reply.lines)};
    // A reply may still be on its way: it must not be taken for the answer to the next
    // attempt or command.
    if (!reply.terminatorSeen && request.late == Texchange::Tlate::Discard)
      discardLateReply(request, cancel);
  }
  if (interrupted(cancel)) return {R::Cancelled, {}};
  return {R::NoAnswer, {}};
}

TMonThread::Tgathered TMonThread::getQueueData(const Texchange& request, Tcancel cancel) {
  const int32_t polls = pollCount(request.timeout);
  const size_t n = static_cast<size_t>(request.lines);
  Tgathered reply;
  if (n == 0) return reply;
  std::string line;
  for (int32_t p = 0; p < polls; ++p) {
    if (interrupted(cancel)) return reply;
    if (!port_.takeReplyLine(line)) continue;
    if (commErrorPending()) continue;
    if (reply.lines.size() == n) {
      // More lines than expected before the terminator: keep the latest ones, so the stored
      // lines are always those directly before the terminator.
      reply.lines.erase(reply.lines.begin());
    }
    reply.lines.push_back(line);
    if (containsTerminator(line)) {
      reply.terminatorSeen = true;
      if (reply.lines.size() == n) {
        reply.complete = true;
        return reply;
      }
      reply.lines.clear();
    }
  }
  return reply;
}

void TMonThread::discardLateReply(const Texchange& request, Tcancel cancel) {
  const int32_t polls = pollCount(request.timeout);
  std::string line;
  for (int32_t p = 0; p < polls; ++p) {
    if (interrupted(cancel)) return;
    if (!port_.takeReplyLine(line)) continue;
    Trace::write("TMonThread", "discardLateReply", line);
    if (containsTerminator(line)) return;
  }
}

bool TMonThread::logon() {
  handOff([&] { port_.FlushSerialRx(); });
  const auto unable = [this](const TexchangeResult& r) {
    if (r.outcome != TexchangeResult::Cancelled && !stopping())
      setStatus(linktext::kUnableRadio, TstatusKind::Error);
    return false;
  };

  const TexchangeResult plus = exchange({"+++", 1, kAckOkOrError, 4, kFixedTimeout});
  if (!plus.ok()) return unable(plus);
  int baud = 0;
  handOff([&] { baud = port_.retrieveBaudRate(); });

  const TexchangeResult ati = exchange({"ATI", 2, kAckOk, 4, calcTimeout(kAtiChars, baud)});
  if (!ati.ok()) return unable(ati);
  if (!checkFirmware(ati)) {
    setStatus(host_.isScanning()     ? linktext::kV1NoScan
              : host_.isMonitoring() ? linktext::kV1NoMonitor
                                     : linktext::kInvalidRevision,
              TstatusKind::Error);
    return false;
  }

  const TexchangeResult mode = exchange({"ATS3?", 2, kAckOk, 4, calcTimeout(kAts3Chars, baud)});
  if (!mode.ok()) return unable(mode);
  if (!checkRadioMode(mode)) {
    setStatus(host_.isScanning()     ? linktext::kScanNotMaster
              : host_.isMonitoring() ? linktext::kNotMaster
                                     : linktext::kInvalidMode,
              TstatusKind::Error);
    return false;
  }
  return true;
}

bool TMonThread::checkFirmware(const TexchangeResult& ati) {
  const std::string line = ati.line(0);
  const auto type = identifyRadioType(line, host_.needsLocalMaster());
  if (!type) return false;
  host_.setRadioType(*type);
  deliverRegister(-1, *type, line);
  return true;
}

bool TMonThread::checkRadioMode(const TexchangeResult& ats3) {
  if (ats3.lineContains("MSTR", 0)) return true;
  if (host_.needsLocalMaster()) return false;
  return ats3.lineContains("SLAV", 0) || ats3.lineContains("RPTR", 0);
}

void TMonThread::hangUp() {
  // Back from a remote radio to the local one first.
  if (host_.needsLocalMaster()) run({"ATD", 1, kAckOk, 1, kFixedTimeout}, Tcancel::Honour);
  run({host_.curRadioType() == rtV1 ? "ATD" : "ATH", 0, kAckOk, 1, kFixedTimeout}, Tcancel::Ignore);
}

// ---------------------------------------------------------------- tasks

bool TMonThread::failTask(const TexchangeResult& result, const char* message) {
  switch (result.outcome) {
    case TexchangeResult::PortError:
      return true;
    case TexchangeResult::Cancelled:
      return false;
    default:
      if (message && !stopping()) setStatus(message, TstatusKind::Error);
      return false;
  }
}

bool TMonThread::failPoll(const TexchangeResult& result, const std::string& problem,
                          std::optional<int32_t> boxKey) {
  switch (result.outcome) {
    case TexchangeResult::PortError:
      return true;
    case TexchangeResult::Cancelled:
      return false;
    default:
      pollProblem_ = problem;
      if (boxKey && !stopping()) reportOnce(*boxKey, problem);
      return false;
  }
}

void TMonThread::reportOnce(int32_t boxKey, const std::string& text) {
  if (stopping()) return;
  host_.setShowDialogs(host_.firstReportOfRun(boxKey, text));
  handOff([&] { host_.notifyStatus(text, TstatusKind::Error); });
}

const Clock& TMonThread::clock() const {
  static const SystemClock system;
  return timing_.clock ? *timing_.clock : system;
}

bool TMonThread::executeTask(Ttask task) {
  Trace::writeRaw(std::string("TMonThread.executeTask -> ") + taskName(task));
  switch (task) {
    case ptReadSRegs:
      return taskReadSRegs();
    case ptWriteSRegs:
      return taskWriteSRegs();
    case ptSaveParams:
      return taskSaveParams();
    case ptResetRadio:
      return taskResetRadio();
    case ptTermTaskList:
      endTaskList(TlistEnd::Completed);
      return true;
    case ptPollNextRadio:
      return taskPollNextRadio();
    case ptNoTaskAvailable:
      return true;
    case ptScanNetwork:
      return taskScanNetwork();
  }
  return true;
}

bool TMonThread::taskReadSRegs() {
  const int32_t total = host_.registersToWalk();
  int32_t done = 0;
  handOff([&] { host_.reportProgress(done, total); });
  std::string reg;
  while (!commErrorPending() && host_.getNextReg(reg)) {
    const TexchangeResult r = exchange({"ATS" + reg + "?", 2, kAckOk, 4, kFixedTimeout});
    if (!r.ok() && host_.isMonitoring())
      return failPoll(r, linktext::noAnswerToRegister(reg), std::nullopt);
    if (!r.ok()) return failTask(r, linktext::kUnableRadio);
    const int32_t n = std::stoi(reg);
    const std::string text = r.line(0);
    if (host_.isMonitoring()) poll_.values.push_back({host_.regToParm(n), text});
    ++done;
    handOff([&] {
      host_.deliverRegValue(n, replyNumericValue(text), text);
      host_.reportProgress(done, total);
    });
  }
  if (host_.isMonitoring()) {
    pollOk_ = true;
    poll_.responseMs = static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock().steadyNow() - pollStart_)
            .count());
  }
  return true;
}

bool TMonThread::taskWriteSRegs() {
  // The panel's values fit the panel's radio type only: another type of radio would get them
  // in the wrong registers. The panel's selector offers the first two types; a first-generation
  // radio shows there as the second.
  const int32_t panelType = host_.panelRadioType();
  const int32_t radioType = host_.curRadioType();
  const int32_t radioShownAs = radioType == rtV1 ? rtV2 : radioType;
  if (!host_.isMonitoring() && isRadioType(panelType) && isRadioType(radioType) &&
      panelType != radioType && panelType != radioShownAs) {
    setStatus(linktext::radioTypeMismatch(radioType, panelType), TstatusKind::Error);
    return false;
  }
  int mode = 0;
  handOff([&] { mode = host_.getRadioMode(); });
  const bool isMaster = mode == 0;
  const bool isV1 = host_.curRadioType() == rtV1;
  radioId_ = host_.getNextRadio();
  const int32_t total = host_.registersToWalk();

  std::string roaming;
  std::string reg;
  int32_t done = 0;
  while (!commErrorPending() && host_.getNextReg(reg)) {
    const int32_t n = std::stoi(reg);
    std::string text;
    handOff([&] {
      host_.reportProgress(done, total);
      text = host_.fetchRegValue(radioId_, n);
    });
    ++done;
    const int32_t parm = host_.regToParm(n);
    if (isV1 && parm == 7) roaming = text;
    // A master's master ID (a type 2 radio's roaming) and, on type 2, a master ID that
    // roaming or master mode makes meaningless are left as the radio has them.
    if (n == 8 && isMaster) continue;
    if (isV1 && parm == 12 && (roaming.find('Y') != std::string::npos || isMaster)) continue;
    const TexchangeResult r = exchange({"ATS" + reg + "=" + text, 1, kAckOk, 4, kFixedTimeout});
    if (!r.ok()) return failTask(r, linktext::kUnableRadio);
  }
  handOff([&] { host_.reportProgress(done, total); });
  return true;
}

bool TMonThread::taskSaveParams() {
  const TexchangeResult r = exchange({"AT&W", 1, kAckOk, 4, kFixedTimeout});
  if (r.ok() && r.lineContains("OK", 0)) return true;
  return failTask(r, linktext::kUnableRadio);
}

bool TMonThread::taskResetRadio() {
  if (host_.curRadioType() != rtV1) {
    const TexchangeResult r = exchange({"AT&R", 0, kAckOk, 1, kFixedTimeout});
    if (r.outcome == TexchangeResult::Cancelled) return false;
  }
  return true;
}

bool TMonThread::taskPollNextRadio() {
  if (host_.isMonitoring() && radioId_ != 255 && radioId_ >= 0) {
    TpollRecord served = std::move(poll_);
    served.radioId = radioId_;
    served.answered = pollOk_;
    if (!served.answered) {
      served.problem = pollProblem_.empty() ? linktext::kPollUnfinished : pollProblem_;
      served.responseMs = -1;
    }
    handOff([&] { host_.markPolledRadio(served); });
  }
  pollOk_ = false;
  pollProblem_.clear();
  poll_ = TpollRecord{};
  radioId_ = host_.getNextRadio();
  // An empty radio list names no radio: nothing is dialled.
  if (radioId_ < 0) return false;
  poll_.time = clock().now();
  pollStart_ = clock().steadyNow();

  const TexchangeResult dial =
      exchange({"ATD" + std::to_string(radioId_), 1, kAckOk, 4, kFixedTimeout});
  // While monitoring, a fault that repeats on every turn (the local master gone silent, a radio
  // whose identification never fits) is shown in a box once per run, then in the row only.
  if (!dial.ok()) return failPoll(dial, linktext::kUnableMaster, -1);
  const TexchangeResult ati = exchange({"ATI", 2, kAckOk, 4, kFixedTimeout});
  if (!ati.ok()) return failPoll(ati, linktext::kNoAnswer, std::nullopt);
  if (!checkFirmware(ati)) {
    pollProblem_ = linktext::kInvalidAti;
    if (host_.isMonitoring()) {
      reportOnce(radioId_, linktext::kInvalidAti);
    } else {
      setStatus(linktext::kInvalidAti, TstatusKind::Error);
    }
    return false;
  }
  return true;
}

// One task for the whole scan, so an ID costs its dial and its short wait, not a loop step
// with its pause. An absent ID costs "ATD" (the local master answers at once) and one "ATI"
// attempt of kScanWaitMs without the late-reply wait: the next "ATD" discards whatever the
// absent radio might still send. A radio that answers is read with the usual time-out. As in
// monitoring, the next "ATD" takes the link from one radio to the next; the end hangs up.
bool TMonThread::taskScanNetwork() {
  const TexchangeResult own = exchange({"ATS1?", 2, kAckOk, 4, kFixedTimeout});
  if (!own.ok()) return failTask(own, linktext::kUnableMaster);
  // The master answers to its own ID as any radio would: it is not dialled.
  const std::optional<int32_t> ownId = isNumericReply(own.line(0))
                                           ? std::optional<int32_t>(replyNumericValue(own.line(0)))
                                           : std::nullopt;
  std::vector<int32_t> ids = host_.scanIds();
  std::erase_if(ids, [&](int32_t id) { return ownId && id == *ownId; });
  const int32_t total = static_cast<int32_t>(ids.size());
  int32_t dialled = 0;
  handOff([&] { host_.scanProgress(dialled, total); });
  for (const int32_t id : ids) {
    if (cancelRequested() || stopping()) return false;
    const TexchangeResult dial =
        exchange({"ATD" + std::to_string(id), 1, kAckOk, 4, kFixedTimeout});
    // A cancel met here came while the dial was out (it was looked for just before).
    if (dial.ok() || dial.outcome == TexchangeResult::Cancelled) {
      ++dialled;
      handOff([&] { host_.scanProgress(dialled, total); });
    }
    if (!dial.ok()) return failTask(dial, linktext::kUnableMaster);
    const TexchangeResult ati =
        exchange({"ATI", 2, kAckOk, 1, kScanWaitMs, Texchange::Tlate::LeaveToNextCommand});
    if (ati.outcome == TexchangeResult::Cancelled || ati.outcome == TexchangeResult::PortError)
      return failTask(ati, nullptr);
    if (ati.ok()) {
      if (const auto type = identifyRadioType(ati.line(0), false)) {
        TscanHit hit{id, *type, ati.line(0), {}, {}};
        const TexchangeResult mode = exchange({"ATS3?", 2, kAckOk, 1, kFixedTimeout});
        if (mode.ok()) hit.mode = mode.line(0);
        const TexchangeResult rssi = exchange({"ATS10?", 2, kAckOk, 1, kFixedTimeout});
        if (rssi.ok()) hit.rssi = rssi.line(0);
        handOff([&] { host_.scanFound(hit); });
      }
    }
  }
  return true;
}

}  // namespace z70
