#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "link/LinkPort.h"
#include "link/LinkTiming.h"
#include "link/MainWindowLink.h"
#include "link/MonThread.h"
#include "link/MonitorHost.h"
#include "link/PollArray.h"
#include "link/PollCmd.h"
#include "link/PollState.h"
#include "link/RadioNumber.h"
#include "link/RadioTransfers.h"
#include "platform/Dialogs.h"
#include "platform/Lock.h"
#include "platform/ManualResetEvent.h"
#include "platform/UiDispatcher.h"
#include "radio/RegisterWalkState.h"

namespace z70 {

// The poll executor: turns the main window's radio commands into task lists for the monitor
// thread, keeps the state of the running transfer (monitoring, pending remote task, register
// walk, radio cursors) and provides the UI halves of the thread's hand-offs.
//
// Threads: the start operations, the completion procedures and the hand-off halves run on the
// UI thread; the walk state and getNextRadio are also used by the monitor thread. The flags
// and indexes are atomic; the table, the radio lists and the task lists are guarded by a lock
// that is never held across a hand-off or while another lock is taken.
class PollExec : public TregisterWalkState, public TradioTransfers, public TmonitorHost {
 public:
  PollExec(UiDispatcher& ui, Dialogs& dialogs, TlinkPort& port, TmainWindowLink& mainWindow,
           TlinkTiming timing = {});
  ~PollExec() override;
  PollExec(const PollExec&) = delete;
  PollExec& operator=(const PollExec&) = delete;

  // ---- Entry points (UI thread)
  // Creates "pollCmdEmptyEvt" and the monitor thread. startThread false leaves the thread
  // unstarted, so a test can run its steps itself.
  void createMonitor(bool startThread = true);
  void terminateMonitor();
  void startMonitorTask(const TpollArray& radios) override;
  void stopMonitorTask() override;

  // ---- TradioTransfers (UI thread)
  bool monitorBusy() const override;
  void startGetLocalParamsTask(const TpollArray& radios) override;
  void startSetRadioTask(const TpollArray& radios, const TradioSettings& settings) override;
  void startGetRemoteTask(const TpollArray& radio) override;
  void startResetRemoteTask(const TpollArray& radio) override;
  void startSetRemoteTask(const TpollArray& radio, const TradioSettings& settings) override;
  void startScanTask(const std::vector<int32_t>& ids) override;
  void cancelTransfer() override;
  // A network change's halves of a remote set, so that what was written is read back before
  // it is stored: the write alone (in effect until the radio restarts), and the store (AT&W)
  // with the restart (AT&R).
  void startWriteRemoteTask(const TpollArray& radio, const TradioSettings& settings);
  void startStoreRemoteTask(const TpollArray& radio);

  // ---- Completion procedures (UI thread, inside a hand-off of the thread). Every end of a
  // local transfer enables the commands again; only a completed one says so in a box.
  void getLocalParamsComplete(TlistEnd end);
  void setRadioComplete(TlistEnd end);
  void endMonitorTask(TlistEnd end) override;
  void runPendingTask(TlistEnd end);
  void resumeMonitorTask(TlistEnd end);
  void scanComplete(TlistEnd end);

  // ---- UI halves of the hand-offs
  void deliverRegValue(int32_t n, int32_t value, const std::string& text) override;
  void notifyStatus(const std::string& text, TstatusKind kind) override;
  void enableMainWindow(bool enabled) override;
  void markPolledRadio(const TpollRecord& poll) override;
  // Monitoring: true the first time in this run that this text is reported about this radio
  // (-1: the local master). A fault that repeats on every turn is shown in a box once, then
  // only in the status bar and the radio's row.
  bool firstReportOfRun(int32_t radioId, const std::string& text) override;
  // Progress of the running task: done of total registers.
  void reportProgress(int32_t done, int32_t total) override;
  // A network scan: dialled of total IDs have gone out; a radio answered.
  void scanProgress(int32_t dialled, int32_t total) override;
  void scanFound(const TscanHit& hit) override;

  // ---- Monitor thread side
  int32_t getNextRadio() override;
  // What the running write sends: the pending task's while one runs, else the transfer's.
  TradioSettings settingsToWrite() const override;
  // The IDs the running scan dials, as the window gave them.
  std::vector<int32_t> scanIds() const override;
  void setRadioType(int32_t type) override;
  bool getNextReg(std::string& regNo) override;
  int32_t regToParm(int32_t regNo) const override;
  int32_t curRadioType() const override { return curRadioType_.load(); }
  // The radio type of the panel whose values a local set writes; -1 for other transfers.
  int32_t panelRadioType() const override { return panelRadioType_.load(); }
  // How many registers the register walk still yields from where it stands.
  int32_t registersToWalk() const override;
  void setShowDialogs(bool on) override { showDialogs_.store(on); }
  bool showDialogs() const { return showDialogs_.load(); }

  // ---- TregisterWalkState
  bool isMonitoring() const override {
    const TpollPhase p = phase_.load();
    return p != TpollPhase::Idle && p != TpollPhase::Transfer;
  }
  // A network scan runs (from its start to its end).
  bool isScanning() const override { return scanMode_.load(); }
  // The log-on accepts only a master of a type that can reach other radios.
  bool needsLocalMaster() const override { return isMonitoring() || isScanning(); }
  bool noPendingTask() const override { return phase_.load() != TpollPhase::PendingRunning; }
  int32_t regIndex() const override { return regIndex_.load(); }
  void setRegIndex(int32_t index) override { regIndex_.store(index); }
  int32_t pendingRegIndex() const override { return pendingRegIndex_.load(); }
  void setPendingRegIndex(int32_t index) override { pendingRegIndex_.store(index); }
  TregTable currentTable() const override;
  void setCurrentTable(const TregTable& table) override;
  void setCurRadioType(int32_t type) override { curRadioType_.store(type); }
  void recordServedRadioType(int32_t type) override;

  // ---- Observation
  TMonThread* monitor() { return monitor_.get(); }
  ManualResetEvent* pollCmdEmptyEvt() { return pollCmdEmptyEvt_.get(); }
  bool pendingTask() const { return phase_.load() == TpollPhase::PendingRunning; }
  TpollPhase phase() const { return phase_.load(); }
  TtaskArray taskList() const;
  TtaskArray pendingTaskList() const;
  // Copies of the radio cursors; empty when there is none.
  std::optional<TradioNumber> radioList() const;
  std::optional<TradioNumber> pendingRadioList() const;

 private:
  void startTransfer(const TpollArray& radios, const TtaskArray& tasks,
                     void (PollExec::*complete)(TlistEnd));
  void startPending(const TpollArray& radio, const TtaskArray& tasks, bool resetsWalk,
                    const TradioSettings& settings = {});
  TtaskListDone procedure(void (PollExec::*proc)(TlistEnd));
  void endLocalTransfer(TlistEnd end, const char* completeText);
  bool pendingInUse() const { return pendingTask(); }
  // Applies request to the state; false (and nothing changed) when the state refuses it.
  bool request(TpollRequest request);
  void forgetServed();

  UiDispatcher& ui_;
  Dialogs& dialogs_;
  TlinkPort& port_;
  TmainWindowLink& mainWindow_;
  TlinkTiming timing_;

  std::unique_ptr<ManualResetEvent> pollCmdEmptyEvt_;
  std::unique_ptr<TMonThread> monitor_;

  // The one state of the executor; changed only by request().
  std::atomic<TpollPhase> phase_{TpollPhase::Idle};
  std::atomic<int32_t> regIndex_{0};
  std::atomic<int32_t> pendingRegIndex_{0};
  std::atomic<int32_t> curRadioType_{0};
  std::atomic<int32_t> panelRadioType_{-1};
  std::atomic<bool> showDialogs_{true};
  std::atomic<bool> scanMode_{false};
  // IDs the running scan has dialled; set on the UI thread by the thread's hand-offs.
  int32_t scanDialled_ = 0;

  // Guarded by stateLock_.
  mutable Lock stateLock_;
  TregTable table_;
  TtaskArray taskList_;
  TtaskArray pendingTaskList_;
  // The values a write of the transfer, and of the pending task, sends.
  TradioSettings writeSettings_;
  TradioSettings pendingWriteSettings_;
  std::vector<int32_t> scanIds_;
  std::unique_ptr<TradioNumber> radioList_;
  std::unique_ptr<TradioNumber> pendingRadioList_;
  // The entry getNextRadio returned last: which list and where; -1 when none since the list
  // was installed.
  bool servedPending_ = false;
  int32_t servedIndex_ = -1;
  // The (radio, message) pairs shown in a box during this monitoring run.
  std::set<std::pair<int32_t, std::string>> reported_;
};

}  // namespace z70
