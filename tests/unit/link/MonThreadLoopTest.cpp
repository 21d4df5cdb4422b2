/*
 * Drives the monitor thread's loop against fakes: a test queues poll commands, lets the loop run,
 * then checks the state, the commands sent, the status texts, the boxes and how the task list
 * ended. Most tests step an unstarted thread by hand, so each result is exact to the step. The
 * MonitorThread suite runs the real thread instead and pumps the UI queue until a condition holds
 * or the time is up. A step takes at most one queued command, so the order of issuing and stepping
 * decides what a check sees.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "link/LinkTexts.h"
#include "platform/Trace.h"
#include "unit/link/LinkRig.h"

namespace z70::test {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// Shares one hand-stepped rig per test and collects completions in ends, where an empty list means
// that no task list has ended yet.
class StateTransitions : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.mon().setCallback([this](TlistEnd end) { ends.push_back(end); });
  }
  // Clears the port's record after the log-on, so later checks start with the list under test and
  // not with the log-on's own commands. A failed ASSERT here leaves only this helper; the calling
  // test goes on.
  void logOn() {
    rig.mon().issuePollCmd(pcLogon);
    rig.steps(1);
    ASSERT_EQ(rig.mon().state(), TMonThread::Executing);
    rig.port.clearWritten();
  }
  LinkRig rig;
  std::vector<TlistEnd> ends;
};

TEST_F(StateTransitions, IdleLogOnSucceedsOrFails) {
  rig.mon().issuePollCmd(pcLogon);
  rig.steps(1);
  EXPECT_EQ(rig.mon().state(), TMonThread::Executing);

  // A second rig is needed because the first one is logged on by now. Its radio never answers, so
  // the same single step ends in Idle with a box.
  LinkRig failing;
  failing.setLocalFault(radiosim::Fault::Silent);
  failing.mon().issuePollCmd(pcLogon);
  failing.steps(1);
  EXPECT_EQ(failing.mon().state(), TMonThread::Idle);
  EXPECT_EQ(failing.dialogs.texts(), (Lines{linktext::kUnableRadio}));
}

// A list needs a log-on first. Without one nothing is sent, but the completion still runs, so the
// caller isn't left waiting. Three steps show that it runs once and that the list isn't kept for
// later.
TEST_F(StateTransitions, IdleDropsATaskListAndEndsItAsFailed) {
  rig.mon().issuePollCmd(pcExecTaskList, {ptReadSRegs, ptTermTaskList});
  rig.steps(3);
  EXPECT_EQ(rig.mon().state(), TMonThread::Idle);
  EXPECT_EQ(ends, (std::vector<TlistEnd>{TlistEnd::Failed}));
  EXPECT_TRUE(rig.mon().taskList().empty());
  EXPECT_TRUE(rig.port.written().empty());
}

TEST_F(StateTransitions, IdleCancelOnlyClearsTheStatus) {
  for (TpollCmd cmd : {pcCancel, pcExit}) {
    rig.mon().issuePollCmd(cmd);
    rig.steps(1);
    EXPECT_EQ(rig.mon().state(), TMonThread::Idle);
    // An empty text of kind Info is how the status is cleared.
    EXPECT_EQ(rig.port.statuses().back(), std::make_pair(std::string(), TstatusKind::Info));
  }
  EXPECT_TRUE(ends.empty());
  EXPECT_TRUE(rig.port.written().empty());
  EXPECT_EQ(rig.dialogs.count(), 0u);
}

TEST_F(StateTransitions, ExecutingRunsANewListFromItsFirstTask) {
  logOn();
  rig.mon().issuePollCmd(pcExecTaskList, {ptSaveParams, ptNoTaskAvailable});
  rig.steps(1);
  EXPECT_EQ(rig.port.commands(), (Lines{"AT&W"}));
  // The first list has already run one task. If its position were carried over, this list would
  // start at ptSaveParams and send AT&W again; AT&R shows that it starts at the front.
  rig.mon().issuePollCmd(pcExecTaskList, {ptResetRadio, ptSaveParams});
  rig.steps(1);
  EXPECT_EQ(rig.port.commands(), (Lines{"AT&W", "AT&R"}));
  EXPECT_EQ(rig.mon().state(), TMonThread::Executing);
}

TEST_F(StateTransitions, ExecutingCancelHangsUpAndEndsTheList) {
  for (TpollCmd cmd : {pcCancel, pcExit}) {
    // Both rounds use the same rig, so the completions are cleared here and the port's record in
    // logOn.
    ends.clear();
    logOn();
    rig.mon().issuePollCmd(pcExecTaskList, {ptResetRadio, ptSaveParams});
    rig.steps(1);
    // The cancel arrives between the two tasks: AT&R has been sent, AT&W never is, and ATH hangs
    // up. A cancelled list counts as Completed, not Failed.
    rig.mon().issuePollCmd(cmd);
    rig.steps(1);
    EXPECT_EQ(rig.mon().state(), TMonThread::Idle);
    EXPECT_EQ(ends, (std::vector<TlistEnd>{TlistEnd::Completed}));
    EXPECT_EQ(rig.port.commands(), (Lines{"AT&R", "ATH"}));
    EXPECT_TRUE(rig.mon().taskList().empty());
  }
}

TEST_F(StateTransitions, TermTaskListHangsUpEndsAndClearsTheStatus) {
  logOn();
  rig.mon().issuePollCmd(pcExecTaskList, {ptTermTaskList});
  rig.steps(1);
  EXPECT_EQ(rig.mon().state(), TMonThread::Idle);
  EXPECT_EQ(ends, (std::vector<TlistEnd>{TlistEnd::Completed}));
  EXPECT_EQ(rig.port.commands(), (Lines{"ATH"}));
  EXPECT_EQ(rig.port.statuses().back(), std::make_pair(std::string(), TstatusKind::Info));
}

// The completion procedure enables the commands; a command given from it (or at once after
// it) must find the link idle and be taken, not dropped as busy.
TEST_F(StateTransitions, TheLinkIsIdleWhenTheCompletionRunsAndTakesTheNextLogOn) {
  std::vector<TMonThread::Tstate> statesSeen;
  // Issues the log-on from inside the completion, the earliest moment a user could, and notes the
  // state found there.
  rig.mon().setCallback([this, &statesSeen](TlistEnd end) {
    ends.push_back(end);
    statesSeen.push_back(rig.mon().state());
    rig.mon().issuePollCmd(pcLogon);
  });
  logOn();
  rig.mon().issuePollCmd(pcExecTaskList, {ptTermTaskList});
  rig.steps(1);
  EXPECT_EQ(statesSeen, (std::vector<TMonThread::Tstate>{TMonThread::Idle}));
  // Takes the log-on queued by the callback. The record isn't cleared in between, so the ATH of
  // the ended list stands before the three log-on commands.
  rig.steps(1);
  EXPECT_EQ(rig.mon().state(), TMonThread::Executing);
  EXPECT_EQ(rig.port.commands(), (Lines{"ATH", "+++", "ATI", "ATS3?"}));
}

TEST_F(StateTransitions, AFailedTaskOutsideMonitoringEndsTheList) {
  logOn();
  // Set only after the log-on, so the first task is what meets the silence.
  rig.setLocalFault(radiosim::Fault::Silent);
  rig.mon().issuePollCmd(pcExecTaskList, {ptSaveParams, ptResetRadio});
  rig.steps(1);
  EXPECT_EQ(rig.mon().state(), TMonThread::Idle);
  EXPECT_EQ(ends, (std::vector<TlistEnd>{TlistEnd::Failed}));
  // One task sends AT&W four times within the step before it gives up, then the line is hung up.
  // AT&R is missing because the rest of the list is dropped.
  EXPECT_EQ(rig.port.commands(), (Lines{"AT&W", "AT&W", "AT&W", "AT&W", "ATH"}));
  EXPECT_EQ(rig.dialogs.texts(), (Lines{linktext::kUnableRadio}));
}

TEST_F(StateTransitions, AFailedTaskInPlainMonitoringRestartsTheList) {
  rig.addRemote(3, 1);
  rig.exec->startMonitorTask({{3, 1}, {4, 1}});
  rig.steps(4);  // log-on, poll 3, read 3, poll 4 (fails: no such radio)
  EXPECT_EQ(rig.mon().state(), TMonThread::Executing);
  EXPECT_EQ(rig.exec->regIndex(), 0);
  rig.port.clearWritten();
  rig.steps(1);  // the list starts again: the next radio is dialled, not read
  EXPECT_EQ(rig.port.commands(), (Lines{"ATD3", "ATI"}));
  // A radio that can't be reached is normal in monitoring, so no completion runs and the list
  // stays active.
  EXPECT_TRUE(ends.empty());
}

TEST_F(StateTransitions, ASerialPortErrorEndsEitherStateAndItsListAsFailed) {
  // In Idle the error closes the port, but there is no list to end.
  rig.mon().setCommError(5);
  rig.steps(1);
  EXPECT_EQ(rig.mon().state(), TMonThread::Idle);
  EXPECT_EQ(rig.port.closes(), 1);

  rig.port.setOpen(true);     // reopened by the user
  EXPECT_TRUE(ends.empty());  // no list ran
  logOn();
  rig.mon().issuePollCmd(pcExecTaskList, {ptResetRadio, ptSaveParams});
  rig.steps(1);
  rig.mon().setCommError(2);
  rig.steps(1);
  EXPECT_EQ(rig.mon().state(), TMonThread::Idle);
  // The completion runs as a failure, so whatever its start disabled is enabled again.
  EXPECT_EQ(ends, (std::vector<TlistEnd>{TlistEnd::Failed}));
  EXPECT_EQ(rig.port.closes(), 2);
  EXPECT_TRUE(rig.mon().taskList().empty());
}

TEST(TaskListLoop, AListWithoutTermTaskAlternatesUntilCancel) {
  LinkRig rig;
  // Both commands are queued before the first step, which takes the log-on alone; the list waits
  // for the next one.
  rig.mon().issuePollCmd(pcLogon);
  rig.mon().issuePollCmd(pcExecTaskList, {ptSaveParams, ptNoTaskAvailable});
  rig.steps(1);
  rig.port.clearWritten();
  // Steps one and three store, steps two and four run ptNoTaskAvailable and send nothing, which
  // makes two AT&W.
  rig.steps(4);
  // The store runs every other step.
  EXPECT_EQ(rig.port.commands(), (Lines{"AT&W", "AT&W"}));
  rig.mon().issuePollCmd(pcCancel);
  // The first of these steps takes the cancel and sends ATH; the other three find the link idle
  // and add nothing.
  rig.steps(4);
  EXPECT_EQ(rig.port.commands().size(), 3u);
  EXPECT_EQ(rig.port.commands().back(), "ATH");
}

TEST(PollCmdQueue, TakesOneCommandPerStepAndSignalsTheTake) {
  LinkRig rig;
  ManualResetEvent& empty = *rig.exec->pollCmdEmptyEvt();
  EXPECT_TRUE(empty.isSet());
  rig.mon().issuePollCmd(pcCancel);
  rig.mon().issuePollCmd(pcCancel);
  EXPECT_FALSE(empty.isSet());
  rig.steps(1);
  // Set although the second cancel is still queued: the event tells that a command was taken, not
  // that the queue is empty.
  EXPECT_TRUE(empty.isSet());
  rig.mon().issuePollCmd(pcLogon);
  EXPECT_FALSE(empty.isSet());
  rig.steps(1);  // the second cancel
  EXPECT_TRUE(rig.mon().isIdle());
  rig.steps(1);  // the log-on
  EXPECT_EQ(rig.mon().state(), TMonThread::Executing);
}

// ---------------------------------------------------------------- the real thread

TEST(MonitorThread, RunsAGetLocalThroughHandOffs) {
  LinkRig rig(true);
  ASSERT_TRUE(rig.mon().running());
  rig.exec->startGetLocalParamsTask({{0, 1}});
  // The thread's hand-offs to the UI run only while the test pumps, so it must wait this way and
  // not by sleeping.
  ASSERT_TRUE(rig.ui.pumpUntil([&] { return rig.dialogs.count() > 0; }, 20s));
  EXPECT_EQ(rig.dialogs.texts(), (Lines{linktext::kGetLocalComplete}));
  EXPECT_EQ(rig.port.commands().back(), "ATH");
  // The box can show before the thread has finished its list, so the end of the busy state is
  // awaited separately.
  EXPECT_TRUE(rig.ui.pumpUntil([&] { return !rig.exec->monitorBusy(); }, 30s));
}

TEST(MonitorThread, TerminateAtExitEndsTheLoopWithoutABox) {
  LinkRig rig(true);
  rig.addRemote(3, 1);
  rig.exec->startMonitorTask({{3, 1}});
  // Two dials of the one radio mean that the monitoring list has come round again, so the loop is
  // stopped in full run.
  ASSERT_TRUE(rig.ui.pumpUntil([&] { return rig.dialled().size() >= 2; }, 20s));
  rig.exec->terminateMonitor();
  rig.mon().waitForEnd();
  EXPECT_FALSE(rig.mon().running());
  EXPECT_EQ(rig.dialogs.count(), 0u);
  // Nothing restarts it: later commands stay queued.
  rig.mon().issuePollCmd(pcLogon);
  rig.ui.pumpFor(20ms);
  EXPECT_FALSE(rig.exec->pollCmdEmptyEvt()->isSet());
}

// Throws from the port once, the way a failing device call would.
class ThrowingPort : public SimLinkPort {
 public:
  using SimLinkPort::SimLinkPort;
  std::atomic<int> throwsLeft{1};
  bool standardError = true;
  bool isOpen() override {
    // fetch_sub returns the value before the subtraction: the first call sees 1 and throws, later
    // ones see 0 or less and pass. The counter is atomic because calls may come from more than one
    // thread.
    if (throwsLeft.fetch_sub(1) > 0) {
      if (standardError) throw std::runtime_error("device gone");
      throw 42;  // anything at all
    }
    return SimLinkPort::isOpen();
  }
};

TEST(MonitorThread, AnErrorInATaskEndsItsListAndTheLoopGoesOn) {
  // The int isn't derived from std::exception, so only a catch-all handler stops it. Both kinds
  // must end in the same box.
  for (bool standardError : {true, false}) {
    SCOPED_TRACE(standardError);
    QueueUiDispatcher ui;
    LoggingDialogs dialogs;
    radiosim::RadioSim sim(localMaster());
    ThrowingPort port(sim);
    port.standardError = standardError;
    FakeMainWindowLink main;
    PollExec exec(ui, dialogs, port, main, TlinkTiming{1ms, 0ms});
    exec.createMonitor();
    exec.startGetLocalParamsTask({{0, 1}});
    // The completion enables the procedures again even after an exception; without that the user
    // could start nothing more.
    ASSERT_TRUE(ui.pumpUntil([&] { return !main.procsEnables().empty(); }, 20s));
    EXPECT_EQ(dialogs.texts(), (Lines{linktext::kFailedException}));
    EXPECT_EQ(main.procsEnables(), (std::vector<bool>{true}));
    EXPECT_TRUE(ui.pumpUntil([&] { return !exec.monitorBusy(); }, 30s));
    // The thread is still there and takes the next command.
    ASSERT_TRUE(exec.monitor()->running());
    exec.startGetLocalParamsTask({{0, 1}});
    // The count includes the failure box of the first task, so two means that the second one has
    // finished.
    ASSERT_TRUE(ui.pumpUntil([&] { return dialogs.count() == 2; }, 20s));
    EXPECT_EQ(dialogs.texts().back(), linktext::kGetLocalComplete);
    EXPECT_EQ(port.commands().back(), "ATH");
  }
}

// Notes the name of whichever thread reads replies, which is the monitor thread during a log-on.
// The mutex is needed because the test reads the name while that thread may still be writing it.
class NamingPort : public SimLinkPort {
 public:
  using SimLinkPort::SimLinkPort;
  bool takeReplyLine(std::string& line) override {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    std::lock_guard g(nameMutex);
    threadName = name;
    return SimLinkPort::takeReplyLine(line);
  }
  std::mutex nameMutex;
  std::string threadName;
};

TEST(MonitorThread, NamesItselfForDebuggers) {
  QueueUiDispatcher ui;
  LoggingDialogs dialogs;
  radiosim::RadioSim sim(localMaster());
  NamingPort port(sim);
  FakeMainWindowLink main;
  PollExec exec(ui, dialogs, port, main, TlinkTiming{1ms, 0ms});
  exec.createMonitor();
  exec.monitor()->issuePollCmd(pcLogon);
  // Waits for three writes and not just for the take, so that the thread has been reading replies
  // by the time its name is checked.
  ASSERT_TRUE(ui.pumpUntil(
      [&] { return exec.pollCmdEmptyEvt()->isSet() && port.written().size() >= 3; }, 20s));
  std::lock_guard g(port.nameMutex);
  EXPECT_EQ(port.threadName, "MonitorThread");
}

}  // namespace
}  // namespace z70::test
