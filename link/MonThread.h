#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "link/Exchange.h"
#include "link/LinkPort.h"
#include "link/LinkTiming.h"
#include "link/PollCmd.h"
#include "link/PollRecord.h"
#include "link/ResponseEstimator.h"
#include "platform/Dialogs.h"
#include "platform/Lock.h"
#include "platform/ManualResetEvent.h"
#include "platform/UiDispatcher.h"
#include "platform/WorkerThread.h"

namespace z70 {

class TmonitorHost;

// How long a monitoring probe of a radio that missed its last poll may wait for its "ATI",
// whatever the radio's learned time-out: a silent radio then costs under a second a cycle.
inline constexpr int32_t kProbeMaxMs = 600;

// How long a network scan waits for a dialled radio's identification: one attempt, two
// receive steps. A radio in reach answers well within it; an absent ID costs no more.
inline constexpr int32_t kScanWaitMs = 150;

// What runs on the UI thread when a task list ends, told how it ended.
using TtaskListDone = std::function<void(TlistEnd)>;

// The monitor thread: all talking to radios. The UI thread queues poll commands; the thread
// runs the task list a command carries, one task per loop step, and hands every result,
// message and port operation to the UI thread with a blocking hand-off.
//
// Threads: the operations marked "UI thread" are called there; the loop and everything it
// calls run on the monitor thread. The loop pieces (runStep, exchange, logon, ...) are public
// so tests can drive them on the UI thread without starting the thread (hand-offs then run
// inline); in the program only the thread runs them.
class TMonThread {
 public:
  enum Tstate : int { Idle = 0, Executing = 1 };

  // pollCmdEmptyEvt is the poll executor's event; it must outlive the thread.
  TMonThread(TmonitorHost& host, TlinkPort& port, UiDispatcher& ui, Dialogs& dialogs,
             ManualResetEvent& pollCmdEmptyEvt, TlinkTiming timing);
  ~TMonThread();
  TMonThread(const TMonThread&) = delete;
  TMonThread& operator=(const TMonThread&) = delete;

  // ---- UI thread
  void start();
  void issuePollCmd(TpollCmd cmd, const TtaskArray& tasks = {});
  // taskListDone: runs whenever a task list ends, failed or not.
  void setCallback(TtaskListDone proc);
  bool isIdle() const { return state_.load() == Idle; }
  // The comm-error record: the serial port reported an error with this system error number.
  void setCommError(int code);
  // Ends the running task list as soon as possible: no further command goes out except the
  // hang-up, and the list ends as cancelled. Cleared when the list has ended.
  void requestCancel() { cancelRequested_.store(true); }
  // Asks the loop to end after its current step; no end-of-loop box is shown then.
  void Terminate();
  bool running() const { return thread_.running(); }
  // Joins the thread, running the hand-offs it waits for meanwhile (UI thread).
  void waitForEnd();

  // ---- Monitor thread
  void Execute();
  // One loop step without its pause. An error that escapes the step's work ends the running
  // list as failed and leaves the thread idle and ready for the next command.
  void runStep();
  // One exchange: the command goes out after what was queued before it is discarded, and a
  // reply that comes after an attempt's time-out is discarded before anything else goes out,
  // so a late line does not answer a later attempt or command.
  TexchangeResult exchange(const Texchange& request);
  bool logon();
  void hangUp();
  void checkForCommErrors();
  bool executeTask(Ttask task);
  Ttask nextTask();

  // ---- Observation (tests)
  Tstate state() const { return state_.load(); }
  int32_t radioId() const { return radioId_; }
  const TtaskArray& taskList() const { return taskList_; }
  bool commErrorPending() const;
  bool cancelRequested() const { return cancelRequested_.load(); }
  // What the thread has learned of a radio's answers (-1: the local radio); none when it has
  // not dealt with it yet. Monitor thread, or a test driving the steps.
  std::optional<TresponseEstimator> learned(int32_t radioId) const;
  // The time-out a monitoring poll of this radio would use now.
  int32_t pollTimeout(int32_t radioId) const;

 private:
  // Whether an exchange may stop early for a cancel; the final hang-up goes out regardless.
  enum class Tcancel { Honour, Ignore };
  // One attempt's reply: complete (terminator in the last line) or not.
  struct Tgathered {
    bool complete = false;
    bool terminatorSeen = false;  // the radio answered, if not with a complete reply
    bool connectionLost = false;  // the port's connection went: nothing more can come
    std::vector<std::string> lines;
  };

  TexchangeResult run(const Texchange& request, Tcancel cancel);
  // Writes one attempt of the command (UI thread) and notes when it went out; false when the
  // write failed.
  bool writeAttempt(const std::string& tx, std::chrono::steady_clock::time_point& sent);
  // The port's connection was made again under a running list: the radio behind it is in data
  // mode, so command mode is entered again before the next command goes out.
  TexchangeResult logOnAgain(Tcancel cancel);
  // Keeps remoteDialled_ up to date with a command the radio answered.
  void noteAnswered(const std::string& command);
  Tgathered getQueueData(const Texchange& request, int32_t waitMs, Tcancel cancel);
  // Discards what the radio still sends for a timed-out attempt: lines up to the late
  // reply's terminator, for at most listenMs. The listen is the radio's learned time-out (the
  // attempt's time-out while it has none), and at least what is left of the fixed time-out
  // since the write: so a reply within the fixed time-out, or within the attempt's wait plus
  // the listen, is never taken for another attempt or command. True when a late reply's
  // terminator came.
  bool discardLateReply(int32_t listenMs, Tcancel cancel);
  int32_t sinceMs(std::chrono::steady_clock::time_point from) const;
  bool interrupted(Tcancel cancel) const;
  bool checkFirmware(const TexchangeResult& ati);
  bool checkRadioMode(const TexchangeResult& ats3);
  // The one way a task fails on an exchange: a port error is left to the next loop step (the
  // task counts as done), a cancel ends quietly, anything else shows message (when given).
  bool failTask(const TexchangeResult& result, const char* message);
  // A monitoring poll failed: the row of the radio gets problem as its reason; a box is shown
  // only the first time in the run that boxKey (a radio ID, -1: the local master) fails so.
  bool failPoll(const TexchangeResult& result, const std::string& problem,
                std::optional<int32_t> boxKey);
  void reportOnce(int32_t boxKey, const std::string& text);
  // A new list starts: what the last list polled is no poll of this one. A poll cut short
  // for a remote task or a stop is no miss of its radio.
  void forgetPoll();
  void getPollCmd();
  void processPollCmd();
  // Hang-up, end of the list with its outcome, status cleared, idle.
  void endTaskList(TlistEnd end);
  void terminateTaskList(TlistEnd end);
  // After an error escaped a step: reported, the list ended as failed, idle.
  void recoverFromStepError();
  void setStatus(const std::string& text, TstatusKind kind);
  void deliverRegister(int32_t n, int32_t value, const std::string& text);
  // Runs fn on the UI thread and waits; an exception of fn is raised here, not there.
  void handOff(const std::function<void()>& fn);
  bool stopping() const { return terminateRequested_.load(); }
  const Clock& clock() const;
  TtaskListDone callback();
  TtaskListDone takeCallback();

  // A radio's learning, kept for the thread's life: a new run starts from what earlier
  // runs learned. missedLastPoll: its last monitoring poll went unanswered.
  struct TradioTiming {
    TresponseEstimator rtt;
    bool missedLastPoll = false;
  };
  TradioTiming& timingOf(int32_t radioId);
  int32_t learnedTimeout(const TresponseEstimator& rtt) const;
  // Feeds an exchange's unambiguous answers and its misses to a radio's estimator.
  static void learn(TresponseEstimator& rtt, const TexchangeResult& r);
  // How long to listen for a late "+++" reply of the local radio after a miss: its learned
  // time-out, or the scan's short wait before it has answered anything (a radio on the cable
  // answers at once or not at all).
  int32_t localLateListen() const;
  // An exchange with the fixed time-outs and the full late listen: with the local radio (it
  // learns from it), or with a remote one in a remote task.
  TexchangeResult fixedExchange(const std::string& command, int32_t lines, int32_t ackMask,
                                int32_t attempts, int32_t timeout);
  // A monitoring read of the radio being polled, with its learned time-out.
  TexchangeResult pollExchange(const std::string& command, int32_t lines);

  bool taskReadSRegs();
  bool taskWriteSRegs();
  bool taskSaveParams();
  bool taskResetRadio();
  bool taskPollNextRadio();
  bool taskScanNetwork();

  TmonitorHost& host_;
  TlinkPort& port_;
  UiDispatcher& ui_;
  Dialogs& dialogs_;
  ManualResetEvent& pollCmdEmptyEvt_;
  TlinkTiming timing_;

  bool commError_ = false;     // under statusLock
  int32_t commErrorCode_ = 0;  // under statusLock
  TpollCmd pollCmd_ = pcNone;
  TtaskArray taskList_;
  int32_t taskIndex_ = 0;
  int32_t radioId_ = 255;
  // The radio served last is being polled by the monitoring cycle (not by a remote task).
  bool polling_ = false;
  bool pollOk_ = false;
  // Why the radio served last failed its poll; empty while nothing failed.
  std::string pollProblem_;
  // The radio polled answered as a type no poll can read (first generation).
  bool pollCannotMonitor_ = false;
  // The poll of the radio served last, as far as it went; handed over when the next begins.
  TpollRecord poll_;
  std::chrono::steady_clock::time_point pollStart_{};
  // A remote radio is dialled: commands go over the air to it, not to the local radio.
  bool remoteDialled_ = false;
  std::atomic<Tstate> state_{Idle};
  // Monitor thread only.
  TradioTiming local_;
  std::map<int32_t, TradioTiming> remotes_;
  int32_t baud_ = 0;

  mutable Lock statusLock_;
  Lock queueLock_;
  TpollCmdQueue queue_;
  mutable Lock callbackLock_;
  TtaskListDone taskListDone_;
  std::atomic<bool> terminateRequested_{false};
  std::atomic<bool> cancelRequested_{false};
  // Set by Terminate(); the loop's step pause waits on it.
  ManualResetEvent terminateEvt_{"MonThreadTerminate"};
  WorkerThread thread_;
};

}  // namespace z70
