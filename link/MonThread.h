#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "link/LinkPort.h"
#include "link/LinkTiming.h"
#include "link/PollCmd.h"
#include "platform/Dialogs.h"
#include "platform/Lock.h"
#include "platform/ManualResetEvent.h"
#include "platform/UiDispatcher.h"
#include "platform/WorkerThread.h"

namespace z70 {

class PollExec;

// The monitor thread: all talking to radios. The UI thread queues poll commands; the thread
// runs the task list a command carries, one task per loop step, and hands every result,
// message and port operation to the UI thread with a blocking hand-off.
//
// The loop pieces (runStep, send, logon, ...) are public so tests can drive them on the UI
// thread without starting the thread; in the program only the thread runs them.
class TMonThread {
 public:
  enum Tstate : int { Idle = 0, Executing = 1 };

  // pollCmdEmptyEvt is the poll executor's event; it must outlive the thread.
  TMonThread(PollExec& host, TlinkPort& port, UiDispatcher& ui, Dialogs& dialogs,
             ManualResetEvent& pollCmdEmptyEvt, TlinkTiming timing);
  ~TMonThread();
  TMonThread(const TMonThread&) = delete;
  TMonThread& operator=(const TMonThread&) = delete;

  // ---- UI thread
  void start();
  void issuePollCmd(TpollCmd cmd, const TtaskArray& tasks = {});
  void setCallback(std::function<void()> proc);
  bool isIdle() const { return state_.load() == Idle; }
  // The comm-error record: the serial port reported an error with this system error number.
  void setCommError(int code);
  // Asks the loop to end after its current step; no end-of-loop box is shown then.
  void Terminate();
  bool running() const { return thread_.running(); }
  // Joins the thread, running the hand-offs it waits for meanwhile (UI thread).
  void waitForEnd();

  // ---- Monitor thread
  void Execute();
  // One loop step without its pause.
  void runStep();
  bool send(const std::string& cmd);
  bool getQueueData();
  bool checkAck() const;
  bool respContains(const std::string& token, int index) const;
  bool logon();
  bool checkFirmware();
  bool checkRadioMode();
  void hangUp();
  void checkForCommErrors();
  bool executeTask(Ttask task);
  Ttask nextTask();
  // Exchange settings of the next exchange.
  void setExchange(int32_t ackMask, int32_t respCount, int32_t attempts, int32_t timeout);

  // ---- Observation (tests)
  Tstate state() const { return state_.load(); }
  const std::vector<std::string>& respStrArr() const { return respStrArr_; }
  int32_t radioId() const { return radioId_; }
  const TtaskArray& taskList() const { return taskList_; }
  int32_t timeout() const { return timeout_; }
  bool commErrorPending() const;

 private:
  void getPollCmd();
  void processPollCmd();
  void terminateTaskList();
  void setStatus(const std::string& text, TstatusKind kind);
  void deliverRegister(int32_t n, int32_t value, const std::string& text);
  // Runs fn on the UI thread and waits; an exception of fn is raised here, not there.
  void handOff(const std::function<void()>& fn);
  bool stopping() const { return terminateRequested_.load(); }
  // A failed exchange caused by a reported port error: the next step's error handling
  // reports it, so the task neither complains nor ends its list.
  bool failedForCommError() const { return commErrorPending(); }
  std::function<void()> callback();

  bool taskReadSRegs();
  bool taskWriteSRegs();
  bool taskSaveParams();
  bool taskResetRadio();
  bool taskTermTaskList();
  bool taskPollNextRadio();

  PollExec& host_;
  TlinkPort& port_;
  UiDispatcher& ui_;
  Dialogs& dialogs_;
  ManualResetEvent& pollCmdEmptyEvt_;
  TlinkTiming timing_;

  int32_t ackMask_ = 0;
  bool portActive_ = false;
  bool commError_ = false;     // under statusLock
  int32_t commErrorCode_ = 0;  // under statusLock
  TpollCmd pollCmd_ = pcNone;
  TtaskArray taskList_;
  int32_t taskIndex_ = 0;
  bool rxOk_ = true;
  int32_t respCount_ = 2;
  int32_t radioId_ = 255;
  int32_t attemptCount_ = 1;
  std::vector<std::string> respStrArr_ = {"", ""};
  int32_t timeout_ = 100;
  bool pollOk_ = false;
  std::atomic<Tstate> state_{Idle};
  std::string txStr_;

  mutable Lock statusLock_;
  Lock queueLock_;
  TpollCmdQueue queue_;
  mutable Lock callbackLock_;
  std::function<void()> taskListDone_;
  std::atomic<bool> terminateRequested_{false};
  // Set by Terminate(); the loop's step pause waits on it.
  ManualResetEvent terminateEvt_{"MonThreadTerminate"};
  WorkerThread thread_;
};

}  // namespace z70
