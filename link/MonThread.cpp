#include "link/MonThread.h"

#include <exception>
#include <mutex>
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

void TMonThread::setCallback(std::function<void()> proc) {
  std::lock_guard<Lock> g(callbackLock_);
  taskListDone_ = std::move(proc);
}

std::function<void()> TMonThread::callback() {
  std::lock_guard<Lock> g(callbackLock_);
  return taskListDone_;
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
  const char* endText = linktext::kThreadTerminated;
  bool portFailure = false;
  try {
    while (!stopping()) {
      runStep();
      terminateEvt_.wait(timing_.stepPause);
    }
  } catch (const TlinkPortError&) {
    portFailure = true;
  } catch (...) {
  }
  // At program exit the UI thread is going away: no boxes then.
  if (stopping()) return;
  try {
    if (portFailure) handOff([&] { dialogs_.error(linktext::kFailedException); });
    handOff([&] { dialogs_.info(endText); });
  } catch (...) {
  }
}

void TMonThread::runStep() {
  checkForCommErrors();
  getPollCmd();
  if (pollCmd_ != pcNone) processPollCmd();
  if (state_.load() != Executing || stopping()) return;
  const Ttask task = nextTask();
  if (executeTask(task)) return;
  if (stopping()) return;
  if (host_.isMonitoring() && host_.noPendingTask()) {
    Trace::write("TMonThread", "Execute", "looping to top of list");
    taskIndex_ = 0;
    host_.setRegIndex(0);
  } else {
    Trace::write("TMonThread", "Execute", "terminated task list");
    executeTask(ptTermTaskList);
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
  pollCmdEmptyEvt_.set();
}

void TMonThread::processPollCmd() {
  switch (pollCmd_) {
    case pcExecTaskList:
      if (state_.load() == Idle) terminateTaskList();
      break;
    case pcCancel:
    case pcExit:
      setStatus("", TstatusKind::Info);
      if (state_.load() == Executing) {
        hangUp();
        terminateTaskList();
        respStrArr_.assign(respStrArr_.size(), "");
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
  pollCmd_ = pcNone;
}

Ttask TMonThread::nextTask() {
  if (taskList_.empty()) return ptNoTaskAvailable;
  const Ttask task = taskList_[static_cast<size_t>(taskIndex_)];
  ++taskIndex_;
  if (taskIndex_ >= static_cast<int32_t>(taskList_.size())) taskIndex_ = 0;
  return task;
}

void TMonThread::terminateTaskList() {
  pollCmd_ = pcNone;
  taskIndex_ = 0;
  taskList_.clear();
  if (auto done = callback()) handOff(done);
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
  setCallback(nullptr);
  terminateTaskList();
  respStrArr_.assign(respStrArr_.size(), "");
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
    if (host_.isMonitoring()) host_.endMonitorTask();
  });
  std::lock_guard<Lock> g(statusLock_);
  commError_ = false;
}

// ---------------------------------------------------------------- exchange

void TMonThread::setExchange(int32_t ackMask, int32_t respCount, int32_t attempts,
                             int32_t timeout) {
  ackMask_ = ackMask;
  respCount_ = respCount;
  attemptCount_ = attempts;
  timeout_ = timeout;
}

bool TMonThread::send(const std::string& cmd) {
  bool open = false;
  handOff([&] { open = port_.isOpen(); });
  portActive_ = open;
  if (!open) return false;

  txStr_ = cmd + "\r";
  for (int32_t attempt = 0; attempt < attemptCount_; ++attempt) {
    if (stopping() || commErrorPending()) return false;
    respStrArr_.assign(static_cast<size_t>(respCount_), "");
    port_.resetRxEvent();

    bool written = false;
    host_.setShowDialogs(false);
    handOff([&] {
      written = port_.writeCommand(txStr_);
      if (!written) return;
      port_.addLine(" < " + txStr_);
      host_.notifyStatus(linktext::kSending + txStr_, TstatusKind::Info);
    });
    if (!written) continue;
    if (respCount_ == 0) return true;

    const bool complete = getQueueData();
    bool lineError = false;
    handOff([&] { lineError = port_.GetCommErrFlag(); });
    rxOk_ = !lineError;
    if (complete && rxOk_ && checkAck()) return true;
  }
  return false;
}

bool TMonThread::getQueueData() {
  const int32_t polls = pollCount(timeout_);
  const size_t n = static_cast<size_t>(respCount_);
  if (n == 0) return false;
  size_t i = 0;
  std::string line;
  for (int32_t p = 0; p < polls; ++p) {
    if (stopping()) return false;
    if (!port_.takeReplyLine(line)) continue;
    if (commErrorPending()) continue;
    if (i < n) {
      respStrArr_[i++] = line;
    } else {
      // More lines than expected before the terminator: keep the latest ones, so the stored
      // lines are always those directly before the terminator.
      respStrArr_.erase(respStrArr_.begin());
      respStrArr_.push_back(line);
    }
    if (containsTerminator(line)) {
      if (i == n) return true;
      i = 0;
    }
  }
  return false;
}

bool TMonThread::checkAck() const {
  return z70::checkAck(respStrArr_, ackMask_);
}

bool TMonThread::respContains(const std::string& token, int index) const {
  if (index < 0 || index >= static_cast<int>(respStrArr_.size())) return false;
  return respStrArr_[static_cast<size_t>(index)].find(token) != std::string::npos;
}

bool TMonThread::logon() {
  handOff([&] { port_.FlushSerialRx(); });

  setExchange(kAckOkOrError, 1, 4, kFixedTimeout);
  if (!send("+++")) {
    if (!stopping()) setStatus(linktext::kUnableRadio, TstatusKind::Error);
    return false;
  }
  int baud = 0;
  handOff([&] { baud = port_.retrieveBaudRate(); });

  setExchange(kAckOk, 2, 4, calcTimeout(kAtiChars, baud));
  if (!send("ATI")) {
    if (!stopping()) setStatus(linktext::kUnableRadio, TstatusKind::Error);
    return false;
  }
  if (!checkFirmware()) {
    setStatus(host_.isMonitoring() ? linktext::kV1NoMonitor : linktext::kInvalidRevision,
              TstatusKind::Error);
    return false;
  }

  setExchange(kAckOk, 2, 4, calcTimeout(kAts3Chars, baud));
  if (!send("ATS3?")) {
    if (!stopping()) setStatus(linktext::kUnableRadio, TstatusKind::Error);
    return false;
  }
  if (!checkRadioMode()) {
    setStatus(host_.isMonitoring() ? linktext::kNotMaster : linktext::kInvalidMode,
              TstatusKind::Error);
    return false;
  }
  return true;
}

bool TMonThread::checkFirmware() {
  const std::string line = respStrArr_.empty() ? std::string() : respStrArr_[0];
  const auto type = identifyRadioType(line, host_.isMonitoring());
  if (!type) return false;
  host_.setRadioType(*type);
  deliverRegister(-1, *type, line);
  return true;
}

bool TMonThread::checkRadioMode() {
  if (respContains("MSTR", 0)) return true;
  if (host_.isMonitoring()) return false;
  return respContains("SLAV", 0) || respContains("RPTR", 0);
}

void TMonThread::hangUp() {
  attemptCount_ = 1;
  if (host_.isMonitoring()) {
    respCount_ = 1;
    ackMask_ = kAckOk;
    send("ATD");
  }
  respCount_ = 0;
  send(host_.curRadioType() == rtV1 ? "ATD" : "ATH");
}

// ---------------------------------------------------------------- tasks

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
      return taskTermTaskList();
    case ptPollNextRadio:
      return taskPollNextRadio();
    case ptNoTaskAvailable:
      return true;
  }
  return true;
}

bool TMonThread::taskReadSRegs() {
  setExchange(kAckOk, 2, 4, kFixedTimeout);
  std::string reg;
  while (!commErrorPending() && host_.getNextReg(reg)) {
    if (!send("ATS" + reg + "?")) {
      if (failedForCommError()) return true;
      if (stopping()) return false;
      if (!host_.isMonitoring()) setStatus(linktext::kUnableRadio, TstatusKind::Error);
      return false;
    }
    deliverRegister(std::stoi(reg), replyNumericValue(respStrArr_[0]), respStrArr_[0]);
  }
  if (host_.isMonitoring()) pollOk_ = true;
  return true;
}

bool TMonThread::taskWriteSRegs() {
  setExchange(kAckOk, 1, 4, kFixedTimeout);
  int mode = 0;
  handOff([&] { mode = host_.getRadioMode(); });
  const bool isMaster = mode == 0;
  const bool isV1 = host_.curRadioType() == rtV1;
  radioId_ = host_.getNextRadio();

  std::string roaming;
  std::string reg;
  while (!commErrorPending() && host_.getNextReg(reg)) {
    const int32_t n = std::stoi(reg);
    std::string text;
    handOff([&] { text = host_.fetchRegValue(radioId_, n); });
    const int32_t parm = host_.regToParm(n);
    if (isV1 && parm == 7) roaming = text;
    // A master's master ID (a type 2 radio's roaming) and, on type 2, a master ID that
    // roaming or master mode makes meaningless are left as the radio has them.
    if (n == 8 && isMaster) continue;
    if (isV1 && parm == 12 && (roaming.find('Y') != std::string::npos || isMaster)) continue;
    if (!send("ATS" + reg + "=" + text)) {
      if (failedForCommError()) return true;
      if (stopping()) return false;
      setStatus(linktext::kUnableRadio, TstatusKind::Error);
      return false;
    }
  }
  return true;
}

bool TMonThread::taskSaveParams() {
  respCount_ = 1;
  attemptCount_ = 4;
  timeout_ = kFixedTimeout;
  if (send("AT&W") && respContains("OK", 0)) return true;
  if (failedForCommError()) return true;
  if (stopping()) return false;
  setStatus(linktext::kUnableRadio, TstatusKind::Error);
  return false;
}

bool TMonThread::taskResetRadio() {
  if (host_.curRadioType() != rtV1) {
    respCount_ = 0;
    attemptCount_ = 1;
    send("AT&R");
  }
  return true;
}

bool TMonThread::taskTermTaskList() {
  hangUp();
  terminateTaskList();
  setStatus("", TstatusKind::Info);
  state_.store(Idle);
  return true;
}

bool TMonThread::taskPollNextRadio() {
  if (host_.isMonitoring() && radioId_ != 255 && radioId_ >= 0) {
    const int32_t served = radioId_;
    const bool ok = pollOk_;
    handOff([&] { host_.markPolledRadio(served, ok); });
    pollOk_ = false;
  }
  radioId_ = host_.getNextRadio();
  // An empty radio list names no radio: nothing is dialled.
  if (radioId_ < 0) return false;

  setExchange(kAckOk, 1, 4, kFixedTimeout);
  if (!send("ATD" + std::to_string(radioId_))) {
    if (failedForCommError()) return true;
    if (stopping()) return false;
    setStatus(linktext::kUnableMaster, TstatusKind::Error);
    return false;
  }
  respCount_ = 2;
  if (!send("ATI")) return failedForCommError();
  if (!checkFirmware()) {
    setStatus(linktext::kInvalidAti, TstatusKind::Error);
    return false;
  }
  return true;
}

}  // namespace z70
