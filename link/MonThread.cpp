// The monitor thread's loop: its start and end, the poll command queue, one loop step, the
// end of a task list, hand-offs and the port's comm errors.

#include "link/MonThread.h"

#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "link/LinkTexts.h"
#include "link/MonitorHost.h"
#include "link/Protocol.h"
#include "platform/Trace.h"
#include "radio/RadioIdentification.h"
#include "radio/RadioTypes.h"
#include "radio/ReplyValue.h"

namespace z70 {

namespace {

void trace(std::string_view method, std::string_view text) {
  Trace::write("TMonThread", method, text);
}

}  // namespace

TMonThread::TMonThread(TmonitorHost& host, TlinkPort& port, UiDispatcher& ui, Dialogs& dialogs,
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
        forgetPoll();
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

}  // namespace z70
