/*
 * Drives a poll executor through a rig that stands in for the port, the radios, the dialogs and
 * the main window, and compares the commands sent, the boxes shown and the window calls with
 * expected lists. A test prepares the rig, makes a start call, then steps until a condition holds,
 * since a start call only sets up a task list and the work happens in the steps. The cases go from
 * the task lists to local gets and sets, the monitoring cycle, remote tasks that break into that
 * cycle, and port errors. Event lists grow until they are cleared, so an expectation covers what
 * happened since the rig was made or last cleared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include "link/LinkTexts.h"
#include "serial/CommErrorText.h"
#include "support/RegisterOrder.h"
#include "unit/link/LinkRig.h"

namespace z70::test {
namespace {

using Lines = std::vector<std::string>;

using regorder::configOf;

// Turns register numbers into the read commands expected on the wire in the same order, so {1, 8}
// gives "ATS1?" and "ATS8?".
Lines reads(const std::vector<int>& regs) {
  Lines l;
  for (int r : regs) l.push_back("ATS" + std::to_string(r) + "?");
  return l;
}
// The commands that open a conversation with the local radio. The expected sequences begin with
// them, and a remote task repeats them before its dial and again when the cycle resumes.
Lines logon() {
  return {"+++", "ATI", "ATS3?"};
}
Lines join(std::initializer_list<Lines> parts) {
  Lines v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}
// Used as the failure message of a long sequence comparison, to show the whole wire traffic on one
// line.
std::string flat(const Lines& l) {
  std::string s;
  for (const auto& x : l) s += x + " ";
  return s;
}
bool contains(const Lines& l, const std::string& s) {
  return std::find(l.begin(), l.end(), s) != l.end();
}

// The panel's values to write are those the local radio has, so the radio takes them.
void panelHoldsTheRadiosValues(LinkRig& rig, int type) {
  // The table depends on the radio type, so the type passed here must be the one the rig's local
  // radio has; otherwise values are looked up under another type's registers.
  const TregTable table = TregTable::config(static_cast<TradioType>(type));
  for (int i = 0; i < table.count(); ++i) {
    // A negative register number marks a table entry with no register behind it, so there is
    // nothing to fetch from the simulator.
    if (table.regNo(i) < 0) continue;
    // The value is fetched by register number but stored by parameter number, because the form is
    // indexed by parameter. A register the simulator has no value for leaves its form entry as it
    // was.
    if (auto v = rig.sim.registerValue(0, table.regNo(i)))
      rig.main.formValues[table.parmNo(i)] = *v;
  }
}

// ---------------------------------------------------------------- task lists

TEST(PollExecEntryPoints, BuildTheirTaskListsAndState) {
  LinkRig rig;
  rig.exec->startGetLocalParamsTask({{0, 1}});
  EXPECT_EQ(rig.exec->taskList(), (TtaskArray{ptReadSRegs, ptTermTaskList}));
  EXPECT_FALSE(rig.exec->isMonitoring());
  // The walk through the configuration registers starts at index 1, while the monitor walk further
  // down starts at 0.
  EXPECT_EQ(rig.exec->regIndex(), 1);
  // A get takes its table from the radio, so the type stays at -1 until the log-on has identified
  // it. A set already knows the panel's type and starts with that.
  EXPECT_EQ(rig.exec->curRadioType(), -1);
  rig.steps(2);  // log-on, then the list is taken and its first task runs
  EXPECT_EQ(rig.mon().taskList(), (TtaskArray{ptReadSRegs, ptTermTaskList}));
  // The same rig is used for the set that follows, so the get must have run to its end first.
  ASSERT_TRUE(rig.stepUntil([&] { return rig.mon().isIdle(); }));

  rig.main.radioMode = 1;
  rig.exec->startSetRadioTask({{0, 2}}, rig.main.settings());
  EXPECT_EQ(rig.exec->taskList(),
            (TtaskArray{ptWriteSRegs, ptSaveParams, ptResetRadio, ptTermTaskList}));
  EXPECT_EQ(rig.exec->regIndex(), 1);
  EXPECT_EQ(rig.exec->curRadioType(), 2);  // the panel's type until the log-on
  EXPECT_EQ(rig.exec->currentTable(), TregTable::config(rtV1));
  // Until the set has ended, no other transfer may start.
  ASSERT_TRUE(rig.stepUntil([&] { return !rig.exec->monitorBusy(); }));

  rig.exec->startMonitorTask({{3, 1}, {9, 1}});
  EXPECT_EQ(rig.exec->taskList(), (TtaskArray{ptPollNextRadio, ptReadSRegs}));
  EXPECT_TRUE(rig.exec->isMonitoring());
  EXPECT_EQ(rig.exec->regIndex(), 0);
  EXPECT_TRUE(rig.exec->monitorBusy());
  rig.addRemote(3, 1);
  rig.addRemote(9, 1);
  // Radio 20 is reachable but not in the monitored list. The remote requests below go to it, which
  // keeps their radio list distinct from the cycle's own.
  rig.addRemote(20, 1);
  rig.steps(3);

  // One row per remote request: the call, the task list it must leave pending, and whether it puts
  // the pending register walk back to its start.
  struct PendingCase {
    std::function<void(PollExec&, const TpollArray&)> start;
    TtaskArray list;
    bool resetsWalk;
  };
  const TradioSettings settings = rig.main.settings();
  const PendingCase pending[] = {
      {[](PollExec& e, const TpollArray& r) { e.startGetRemoteTask(r); },
       {ptPollNextRadio, ptReadSRegs, ptTermTaskList},
       true},
      {[](PollExec& e, const TpollArray& r) { e.startResetRemoteTask(r); },
       {ptPollNextRadio, ptResetRadio, ptTermTaskList},
       false},
      {[&](PollExec& e, const TpollArray& r) { e.startSetRemoteTask(r, settings); },
       {ptPollNextRadio, ptWriteSRegs, ptSaveParams, ptResetRadio, ptTermTaskList},
       true},
      // A network change's halves of a set: the write alone, then the store and restart.
      {[&](PollExec& e, const TpollArray& r) { e.startWriteRemoteTask(r, settings); },
       {ptPollNextRadio, ptWriteSRegs, ptTermTaskList},
       true},
      {[](PollExec& e, const TpollArray& r) { e.startStoreRemoteTask(r); },
       {ptPollNextRadio, ptSaveParams, ptResetRadio, ptTermTaskList},
       false},
  };
  for (const auto& p : pending) {
    // The 7 is a marker that differs from the start value 1. Lists with a register read or write
    // must put it back to 1; reset and store have no register walk and must leave the 7 in place.
    rig.exec->setPendingRegIndex(7);
    p.start(*rig.exec, {{20, 1}});
    EXPECT_EQ(rig.exec->pendingTaskList(), p.list);
    EXPECT_EQ(rig.exec->pendingRegIndex(), p.resetsWalk ? 1 : 7);
    ASSERT_TRUE(rig.exec->pendingRadioList());
    EXPECT_EQ(rig.exec->pendingRadioList()->list(), (TpollArray{{20, 1}}));
    // Runs the pending list to its end and back into the cycle.
    ASSERT_TRUE(rig.stepUntil([&] { return rig.exec->pendingTask(); }));
    // The flag is false both before the pending list starts and after it ends, so the wait for
    // true has to come first. With this line alone the wait could end before the task had begun,
    // and the next row's request would meet one still waiting.
    ASSERT_TRUE(rig.stepUntil([&] { return !rig.exec->pendingTask(); }));
    EXPECT_TRUE(rig.exec->pendingTaskList().empty());
    EXPECT_TRUE(rig.exec->isMonitoring());
  }
}

// The requests made while nothing is monitored must leave no trace: no pending list, no bytes on
// the port and no message, even after some steps in which a stored request could have started.
TEST(PollExecEntryPoints, PendingRequestsOutsideMonitoringAreIgnored) {
  LinkRig rig;
  rig.exec->startGetRemoteTask({{20, 1}});
  rig.exec->startResetRemoteTask({{20, 1}});
  rig.exec->startSetRemoteTask({{20, 1}}, rig.main.settings());
  rig.steps(5);
  EXPECT_TRUE(rig.exec->pendingTaskList().empty());
  EXPECT_FALSE(rig.exec->pendingRadioList());
  EXPECT_TRUE(rig.port.written().empty());
  EXPECT_EQ(rig.dialogs.count(), 0u);
}

// ---------------------------------------------------------------- local transfers

TEST(GetLocal, ReadsTheTableOfTheIdentifiedTypeAndHangsUp) {
  // The rig's radio differs per round while the start call stays the same, so the register list
  // read must follow from the identification. Type 2 hangs up with "ATD", types 0 and 1 with
  // "ATH".
  for (int type = 0; type < 3; ++type) {
    SCOPED_TRACE(type);
    LinkRig rig(false, localMaster(type));
    rig.exec->startGetLocalParamsTask({{0, 1}});
    ASSERT_TRUE(rig.stepUntil([&] { return rig.dialogs.count() > 0; }));
    const Lines expected = join({logon(), reads(configOf(type)), {type == 2 ? "ATD" : "ATH"}});
    EXPECT_EQ(rig.port.commands(), expected);
    EXPECT_EQ(rig.dialogs.texts(), (Lines{linktext::kGetLocalComplete}));
    EXPECT_EQ(rig.main.procsEnables(), (std::vector<bool>{true}));
    // The bar went from "not known yet" through every register, then away.
    const auto progress = rig.main.progress();
    const auto total = static_cast<int32_t>(configOf(type).size());
    // For n registers there are n + 3 calls: (0, 0) while the count is unknown, then (0, n) to (n,
    // n), which is n + 1 calls, and (-1, -1) at the end. With n = 10 that makes 13.
    ASSERT_EQ(progress.size(), configOf(type).size() + 3);
    EXPECT_EQ(progress.front(), std::make_pair(0, 0));
    EXPECT_EQ(progress[1], std::make_pair(0, total));
    EXPECT_EQ(progress[progress.size() - 2], std::make_pair(total, total));
    EXPECT_EQ(progress.back(), std::make_pair(-1, -1));
    EXPECT_EQ(rig.exec->curRadioType(), type);
    EXPECT_EQ(rig.main.readings().size(), configOf(type).size() + 1);
    EXPECT_TRUE(rig.mon().isIdle());
    // An empty text is the last status, so no progress message stays behind once the transfer has
    // ended.
    EXPECT_EQ(rig.port.statuses().back(), std::make_pair(std::string(), TstatusKind::Info));
  }
}

// A command given while the port is not open (unplugged, or absent at start) asks no radio,
// so it blames no radio: it says the port is not open, and nothing is sent.
TEST(GetLocal, WithThePortNotOpenItSaysSoAndSendsNothing) {
  LinkRig rig;
  rig.port.setOpen(false);
  rig.exec->startGetLocalParamsTask({{0, 1}});
  ASSERT_TRUE(
      rig.stepUntil([&] { return rig.mon().isIdle() && !rig.main.procsEnables().empty(); }));
  // The extra steps give a late second box or a stray command the chance to show up before the
  // lists are compared.
  rig.steps(3);
  EXPECT_EQ(rig.dialogs.texts(), (Lines{linktext::kPortNotOpen}));
  EXPECT_TRUE(rig.port.commands().empty());
  EXPECT_EQ(rig.main.procsEnables(), (std::vector<bool>{true}));
}

TEST(GetLocal, AFailedReadShowsTheErrorEndsTheListAndEnablesWithoutCompleteBox) {
  LinkRig rig;
  // The fault is given a count of 4, the same number of sends that the refused store further down
  // uses up, so retries do not rescue the read of register 5. Register 6 comes next in the walk
  // and must not be asked for.
  rig.sim.faultFrom("ATS5?", radiosim::Fault::Silent, 4);
  rig.exec->startGetLocalParamsTask({{0, 1}});
  ASSERT_TRUE(
      rig.stepUntil([&] { return rig.mon().isIdle() && !rig.main.procsEnables().empty(); }));
  rig.steps(3);
  EXPECT_EQ(rig.dialogs.texts(), (Lines{linktext::kUnableRadio}));
  EXPECT_EQ(rig.main.procsEnables(), (std::vector<bool>{true}));
  EXPECT_EQ(rig.main.progress().back(), std::make_pair(-1, -1));
  // A failed read still hangs up, as the radio has been logged on to; what is skipped is the rest
  // of the walk.
  EXPECT_EQ(rig.port.commands().back(), "ATH");
  EXPECT_FALSE(contains(rig.port.commands(), "ATS6?"));
}

TEST(GetLocal, ACancelEndsTheListAtOnceWithoutCompleteBox) {
  struct Case {
    const char* name;
    std::string cancelAfter;  // the command after whose write Cancel is pressed
    bool silent;              // the radio does not answer (a wrong baud rate)
  };
  // During the log-on the list has not started: nothing more goes out, as after a failed
  // log-on. Inside the list it ends with the hang-up.
  const Case cases[] = {{"during the log-on of a silent radio", "+++", true},
                        {"while a read waits for its reply", "ATS5?", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LinkRig rig;
    if (c.silent) rig.setLocalFault(radiosim::Fault::Silent);
    // Cancel is called from inside the write, so it lands exactly between a command and its reply,
    // at a point that counting steps could not hit reliably.
    rig.port.afterWrite = [&](const std::string& cmd) {
      if (cmd == c.cancelAfter) rig.exec->cancelTransfer();
    };
    rig.exec->startGetLocalParamsTask({{0, 1}});
    ASSERT_TRUE(rig.stepUntil([&] { return !rig.main.procsEnables().empty(); }));
    rig.steps(3);
    const Lines cmds = rig.port.commands();
    // The end of the traffic tells the two cases apart. A cancel at "+++" leaves that as the last
    // command, whereas a cancel at "ATS5?" is followed by "ATH".
    const Lines end = c.silent ? Lines{c.cancelAfter} : Lines{c.cancelAfter, "ATH"};
    ASSERT_GE(cmds.size(), end.size());
    EXPECT_EQ(Lines(cmds.end() - static_cast<long>(end.size()), cmds.end()), end);
    // One occurrence means that the cancelled command was not sent again, although an unanswered
    // command is normally retried.
    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), c.cancelAfter), 1);
    EXPECT_EQ(rig.dialogs.count(), 0u);
    EXPECT_EQ(rig.main.procsEnables(), (std::vector<bool>{true}));
    EXPECT_EQ(rig.main.progress().back(), std::make_pair(-1, -1));
    EXPECT_FALSE(rig.exec->monitorBusy());
    // The request must be used up by the transfer it ended. If it stayed set, the next get would
    // stop at its first look at it.
    EXPECT_FALSE(rig.mon().cancelRequested());
    // The next get is not cancelled by the old request.
    rig.port.afterWrite = nullptr;
    // The hook had to go before this second get, which writes the same command again and would
    // cancel itself. The radio must also answer again, or the get could not reach its complete
    // box.
    rig.setLocalFault(radiosim::Fault::None);
    rig.exec->startGetLocalParamsTask({{0, 1}});
    ASSERT_TRUE(rig.stepUntil([&] { return rig.dialogs.count() > 0; }));
    EXPECT_EQ(rig.dialogs.texts(), (Lines{linktext::kGetLocalComplete}));
  }
}

// The excluded registers are those the set must leave out for this mode and roaming value. In the
// rows, a master leaves out 8, and type 2 leaves out 12 as well when it is a master or roaming is
// "Y".
struct SetCase {
  const char* name;
  int panelType;
  int radioType;
  int radioMode;  // 0 master
  std::string roaming;
  std::vector<int> excluded;
};

TEST(SetLocal, WritesTheWalkLessTheExclusionsThenStoresResetsAndHangsUp) {
  const SetCase cases[] = {
      {"v2 slave", 1, 1, 1, "N", {}},           {"v2 master", 1, 1, 0, "N", {8}},
      {"io master", 0, 0, 0, "N", {8}},         {"v1 master", 2, 2, 0, "N", {8, 12}},
      {"v1 slave roaming", 2, 2, 1, "Y", {12}}, {"v1 slave bound", 2, 2, 1, "N", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LinkRig rig(false, localMaster(c.radioType));
    rig.main.radioMode = c.radioMode;
    panelHoldsTheRadiosValues(rig, c.radioType);
    // Roaming is put in after the panel has been filled, because the filling may write this entry
    // too. The settings are taken after both, so they hold the value of the case.
    rig.main.formValues[7] = c.roaming;
    const TradioSettings settings = rig.main.settings();
    rig.exec->startSetRadioTask({{0, c.panelType}}, settings);
    ASSERT_TRUE(rig.stepUntil([&] { return rig.dialogs.count() > 0; }));

    Lines writes;
    for (int reg : configOf(c.radioType)) {
      // Skipping the excluded registers here keeps the others in walk order, so the comparison
      // below catches a wrong order as well as a missing or surplus write.
      if (std::count(c.excluded.begin(), c.excluded.end(), reg)) continue;
      const int parm = rig.exec->regToParm(reg);
      // The text depends on the radio type as well as on the parameter: the flag is true for type
      // 2 alone, so the expected text is built in the form that radio takes.
      const std::string text = settings.writeText(parm, c.radioType == 2);
      writes.push_back("ATS" + std::to_string(reg) + "=" + text);
    }
    // Type 2 gets no "AT&R"; its "ATD" directly follows the store. Types 0 and 1 are restarted and
    // then hung up.
    const Lines tail = c.radioType == 2 ? Lines{"AT&W", "ATD"} : Lines{"AT&W", "AT&R", "ATH"};
    EXPECT_EQ(rig.port.commands(), join({logon(), writes, tail}));
    EXPECT_EQ(rig.dialogs.texts(), (Lines{linktext::kSetRadioComplete}));
  }
}

// The panel's type picks the register table, so writing with a wrong type would put values into
// registers of another meaning. The comparison comes after the log-on, and a mismatch must end the
// set before its first write.
TEST(SetLocal, ARadioOfAnotherTypeThanThePanelsGetsNothingWritten) {
  struct Case {
    int panelType;
    int radioType;
    std::string message;
  };
  const Case cases[] = {
      {1, 0,
       "The radio is a QVE Z70, but the radio type on the panel is QV(D) Z70 V2. Nothing was "
       "written. Read the radio first, or change the radio type."},
      {0, 2,
       "The radio is a QV(D) Z70 V1, but the radio type on the panel is QVE Z70. Nothing was "
       "written. Read the radio first, or change the radio type."},
      {0, 1,
       "The radio is a QV(D) Z70 V2, but the radio type on the panel is QVE Z70. Nothing was "
       "written. Read the radio first, or change the radio type."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    LinkRig rig(false, localMaster(c.radioType));
    // The simulator's full state is taken before the set and compared afterwards, which also shows
    // a change that the command list alone would not reveal.
    const std::string before = rig.sim.dumpText();
    rig.exec->startSetRadioTask({{0, c.panelType}}, rig.main.settings());
    ASSERT_TRUE(rig.stepUntil([&] { return !rig.main.procsEnables().empty(); }));
    EXPECT_EQ(rig.dialogs.texts(), (Lines{c.message}));
    // Nothing but the log-on and the hang-up went out.
    EXPECT_EQ(rig.port.commands(), join({logon(), {c.radioType == 2 ? "ATD" : "ATH"}}));
    EXPECT_EQ(rig.sim.dumpText(), before);
    EXPECT_EQ(rig.main.procsEnables(), (std::vector<bool>{true}));
  }
}

// Four refusals are queued because the store is sent four times before the set gives up. A restart
// after a failed store must not happen, so "AT&R" is absent and the hang-up comes straight after
// the last try.
TEST(SetLocal, AStoreWithoutOkFails) {
  LinkRig rig;
  rig.port.replaceReply("AT&W", {"ERROR"});
  rig.port.replaceReply("AT&W", {"ERROR"});
  rig.port.replaceReply("AT&W", {"ERROR"});
  rig.port.replaceReply("AT&W", {"ERROR"});
  panelHoldsTheRadiosValues(rig, 1);
  rig.exec->startSetRadioTask({{0, 1}}, rig.main.settings());
  ASSERT_TRUE(rig.stepUntil([&] { return !rig.main.procsEnables().empty(); }));
  EXPECT_EQ(rig.dialogs.texts(), (Lines{linktext::kUnableRadio}));
  const Lines cmds = rig.port.commands();
  EXPECT_EQ(std::count(cmds.begin(), cmds.end(), "AT&W"), 4);
  EXPECT_FALSE(contains(cmds, "AT&R"));
  EXPECT_EQ(cmds.back(), "ATH");
}

// ---------------------------------------------------------------- monitoring

TEST(Monitoring, PollsTheListInOrderAndWraps) {
  LinkRig rig;
  rig.addRemote(3, 1);
  rig.addRemote(9, 0);
  rig.addRemote(12, 1);
  rig.exec->startMonitorTask({{3, 1}, {9, 1}, {12, 1}});
  ASSERT_TRUE(rig.stepUntil([&] { return rig.dialled().size() >= 5; }));
  EXPECT_EQ(rig.dialled(), (std::vector<int>{3, 9, 12, 3, 9}));
  const Lines poll3 = {"ATD3", "ATI", "ATS1?", "ATS8?", "ATS10?", "ATS12?", "ATS16?", "ATS17?"};
  const Lines wire = rig.events("wire:");
  // The first 11 commands are the 3 of the log-on and the 8 of radio 3's poll. The monitor walk
  // reads fewer registers than a configuration get, and there is no second log-on between the
  // local radio and the dial.
  EXPECT_EQ(Lines(wire.begin(), wire.begin() + 11), join({logon(), poll3}));
  EXPECT_EQ(rig.dialogs.count(), 0u);
  // Each radio's row is marked at the next radio's turn, with the success of its reads.
  EXPECT_EQ(rig.main.marks(),
            (std::vector<std::pair<int32_t, bool>>{{3, true}, {9, true}, {12, true}, {3, true}}));
  // The type reported by radio 9 went to its own entry.
  EXPECT_EQ(rig.exec->radioList()->list()[1].radioType, 0);
}

TEST(Monitoring, AnUnansweredRadioIsSkippedSilently) {
  LinkRig rig;
  rig.addRemote(3, 1);
  rig.addRemote(9, 1, radiosim::Fault::Silent);
  rig.addRemote(12, 1);
  rig.exec->startMonitorTask({{3, 1}, {9, 1}, {12, 1}, {40, 1}});
  // Six dials cover the four radios once and the start of the second round, which shows that
  // neither failure stops the cycle or drops a radio from it.
  ASSERT_TRUE(rig.stepUntil([&] { return rig.dialled().size() >= 6; }));
  EXPECT_EQ(rig.dialled(), (std::vector<int>{3, 9, 12, 40, 3, 9}));
  // Radio 40 is in no reach: the master takes the dial, then nothing answers.
  EXPECT_EQ(rig.dialogs.count(), 0u);
  const auto marks = rig.main.marks();
  ASSERT_GE(marks.size(), 4u);
  // The marks follow the dial order, so index 1 belongs to radio 9 and index 2 to radio 12. The
  // failure must stay with radio 9 and not carry over to its successor.
  EXPECT_EQ(marks[1], std::make_pair(9, false));
  EXPECT_EQ(marks[2], std::make_pair(12, true));
  // After the failed radio the next one is read from its first monitor register.
  const Lines wire = rig.events("wire:");
  auto at12 = std::find(wire.begin(), wire.end(), "ATD12");
  ASSERT_NE(at12, wire.end());
  // Two places after the dial, past "ATI", comes the first register read. A walk index left over
  // from the failed radio would show up here as a later register.
  EXPECT_EQ(*(at12 + 2), "ATS1?");
}

TEST(Monitoring, AnEmptyRadioListDialsNoRadio) {
  LinkRig rig;
  rig.exec->startMonitorTask({});
  rig.steps(30);
  // The local log-on still takes place with no radios to poll; what must not follow it is a dial.
  EXPECT_EQ(rig.port.commands(), logon());
  EXPECT_EQ(rig.dialogs.count(), 0u);
  EXPECT_TRUE(rig.main.marks().empty());
  // A pending task on no radio dials nothing either and returns to the (empty) cycle.
  rig.exec->startGetRemoteTask({});
  rig.steps(30);
  for (const auto& c : rig.port.commands())
    EXPECT_FALSE(c.size() > 3 && c.rfind("ATD", 0) == 0) << c;
  // An empty cycle does not end by itself, so a stop is needed to get the complete box and leave
  // monitoring.
  rig.exec->stopMonitorTask();
  ASSERT_TRUE(rig.stepUntil([&] { return rig.dialogs.count() > 0; }));
  EXPECT_EQ(rig.dialogs.texts(), (Lines{linktext::kMonitoringComplete}));
  EXPECT_FALSE(rig.exec->isMonitoring());
}

TEST(Monitoring, ALocalRadioThatIsNotAMasterEndsTheRunAtOnce) {
  LinkRig rig;
  rig.setLocal(1, "SLAV");
  rig.exec->startMonitorTask({{3, 1}});
  ASSERT_TRUE(rig.stepUntil([&] { return rig.main.cleanups() > 0; }));
  // The refusal, then the end of the run that the user started.
  EXPECT_EQ(rig.dialogs.texts(), (Lines{linktext::kNotMaster, linktext::kMonitoringComplete}));
  // Nothing follows the log-on here, not even a hang-up, because the run is refused before it gets
  // to its first radio.
  EXPECT_EQ(rig.port.commands(), logon());
  EXPECT_FALSE(rig.exec->isMonitoring());
  EXPECT_EQ(rig.main.cleanups(), 1);
}

// ---------------------------------------------------------------- pending tasks

class PendingFlow : public ::testing::Test {
 protected:
  // Brings the rig to the same point for each test: the second round has reached radio 9, whose
  // "ATI" is still unanswered. A request made now therefore cuts into a running poll. Radios 20
  // and 21 can be reached but are not in the cycle.
  void SetUp() override {
    for (int id : {3, 9, 12, 20, 21}) rig.addRemote(id, 1);
    rig.exec->startMonitorTask({{3, 1}, {9, 1}, {12, 1}});
    // Poll 3, 9, 12, 3, then stop right after radio 9 has been dialled.
    ASSERT_TRUE(rig.stepUntil([&] { return rig.dialled().size() == 5; }));
    ASSERT_EQ(rig.dialled(), (std::vector<int>{3, 9, 12, 3, 9}));
    ASSERT_EQ(rig.port.commands().back(), "ATI");
    // The set-up's traffic is dropped, so the dial list starts empty and {20, 12} in a test means
    // the dials after its own request.
    rig.clearEvents();
  }
  LinkRig rig;
};

// The wire shows the change of radio: hang up radio 9, log on, dial and read radio 20, hang up,
// log on and dial again. The cycle goes on with 12, the entry after 9, so the interrupted poll is
// not repeated.
TEST_F(PendingFlow, AGetOfAnotherRadioRunsAndTheCycleResumesWithTheNextRadio) {
  rig.exec->startGetRemoteTask({{20, 1}});
  ASSERT_TRUE(rig.stepUntil([&] { return rig.dialled() == std::vector<int>{20, 12}; }));
  const Lines expected = join({{"ATD", "ATH"},
                               logon(),
                               {"ATD20", "ATI"},
                               reads(regorder::kConfigV2),
                               {"ATD", "ATH"},
                               logon(),
                               {"ATD12", "ATI"}});
  EXPECT_EQ(rig.events("wire:"), expected) << flat(rig.events("wire:"));
  EXPECT_EQ(rig.dialogs.count(), 0u);
  EXPECT_FALSE(rig.exec->pendingTask());
  EXPECT_TRUE(rig.exec->isMonitoring());
  // The remote's register values reached the main window: the local master's and the
  // remote's identification, then radio ID 20 first.
  const auto values = rig.events("value:");
  ASSERT_GE(values.size(), 3u);
  EXPECT_EQ(values[0], "-1=QV Z70 V2.10");
  EXPECT_EQ(values[1], "-1=QV Z70 V2.10");
  EXPECT_EQ(values[2], "1=20");
}

// Both refusals show the same box, one before the first request has started and one while it runs.
// Radio 21 appears in neither the pending list nor the dials, and after radio 20 the cycle
// continues with 12 and wraps to 3.
TEST_F(PendingFlow, ASecondRequestWhileOneWaitsOrRunsIsRefusedWithAMessage) {
  rig.exec->startGetRemoteTask({{20, 1}});
  // Given before the first has started, and while it runs: neither replaces it.
  rig.exec->startResetRemoteTask({{21, 1}});
  ASSERT_TRUE(rig.stepUntil([&] { return rig.exec->pendingTask(); }));
  rig.exec->startGetRemoteTask({{21, 1}});
  EXPECT_EQ(rig.exec->pendingTaskList(),
            (TtaskArray{ptPollNextRadio, ptReadSRegs, ptTermTaskList}));
  EXPECT_EQ(rig.dialogs.texts(), (Lines{linktext::kRemoteBusy, linktext::kRemoteBusy}));
  ASSERT_TRUE(rig.stepUntil([&] { return rig.dialled().size() >= 3; }));
  EXPECT_EQ(rig.dialled(), (std::vector<int>{20, 12, 3}));
}

TEST_F(PendingFlow, StoppingDuringAPendingTaskEndsMonitoringWithoutResuming) {
  rig.exec->startResetRemoteTask({{20, 1}});
  ASSERT_TRUE(rig.stepUntil([&] { return rig.dialled() == std::vector<int>{20}; }));
  ASSERT_TRUE(rig.exec->pendingTask());
  rig.exec->stopMonitorTask();
  ASSERT_TRUE(rig.stepUntil([&] { return rig.dialogs.count() > 0; }));
  // These steps leave time for a resumed cycle to dial again; the dial list must still hold radio
  // 20 alone.
  rig.steps(20);
  EXPECT_EQ(rig.dialogs.texts(), (Lines{linktext::kMonitoringComplete}));
  EXPECT_FALSE(rig.exec->isMonitoring());
  EXPECT_FALSE(rig.exec->pendingTask());
  EXPECT_TRUE(rig.mon().isIdle());
  EXPECT_EQ(rig.main.cleanups(), 1);
  EXPECT_EQ(rig.dialled(), (std::vector<int>{20}));
  const Lines wire = rig.events("wire:");
  ASSERT_GE(wire.size(), 2u);
  EXPECT_EQ(Lines(wire.end() - 2, wire.end()), (Lines{"ATD", "ATH"}));
  EXPECT_FALSE(rig.exec->monitorBusy());
}

TEST_F(PendingFlow, ASetOfARemoteRadioWritesStoresAndResets) {
  rig.main.radioMode = 1;
  // The values come from the local radio, so the radio ID has to be replaced with 21 afterwards.
  // In the other order the filling could overwrite it.
  panelHoldsTheRadiosValues(rig, 1);
  rig.main.formValues[1] = "21";  // its own radio ID
  rig.exec->startSetRemoteTask({{21, 1}}, rig.main.settings());
  ASSERT_TRUE(rig.stepUntil([&] { return rig.dialled() == std::vector<int>{21, 12}; }));
  const Lines wire = rig.events("wire:");
  EXPECT_TRUE(contains(wire, "ATS1=21"));
  EXPECT_TRUE(contains(wire, "AT&W"));
  EXPECT_TRUE(contains(wire, "AT&R"));
  // Every register was written with the value given at the start, none with another radio's.
  EXPECT_TRUE(contains(wire, "ATS3=S"));
}

// No step runs between the stop and the requests, so they meet the Stopping phase. They are
// dropped without a busy box, and the single message is the one for the end of the run.
TEST_F(PendingFlow, ARemoteCommandRightAfterAStopIsRefusedAndTheRunEnds) {
  rig.exec->stopMonitorTask();
  ASSERT_EQ(rig.exec->phase(), TpollPhase::Stopping);
  rig.exec->startGetRemoteTask({{20, 1}});
  rig.exec->startSetRemoteTask({{20, 1}}, rig.main.settings());
  rig.exec->startResetRemoteTask({{20, 1}});
  EXPECT_EQ(rig.exec->phase(), TpollPhase::Stopping);
  EXPECT_TRUE(rig.exec->pendingTaskList().empty());
  ASSERT_TRUE(rig.stepUntil([&] { return rig.dialogs.count() > 0; }));
  rig.steps(20);
  EXPECT_EQ(rig.dialogs.texts(), (Lines{linktext::kMonitoringComplete}));
  EXPECT_EQ(rig.exec->phase(), TpollPhase::Idle);
  EXPECT_EQ(rig.main.cleanups(), 1);
  EXPECT_TRUE(rig.dialled().empty());
  EXPECT_FALSE(rig.exec->monitorBusy());
}

TEST_F(PendingFlow, ARemoteTaskIsNoPollAndTheRadioItInterruptedIsNoMiss) {
  // Radio 9's poll is cut short for a get of radio 20; the cycle resumes with radio 12.
  const size_t before = rig.main.polls().size();
  rig.exec->startGetRemoteTask({{20, 1}});
  // A poll record is handed over when the next radio is dialled. Waiting for the dial of radio 3
  // is therefore what makes radio 12's record available; stopping at 12 would be one record too
  // early.
  ASSERT_TRUE(rig.stepUntil([&] { return rig.dialled() == std::vector<int>{20, 12, 3}; }));
  const std::vector<TpollRecord> polls = rig.main.polls();
  ASSERT_EQ(polls.size(), before + 1);  // radio 12's, handed over as radio 3 is dialled
  EXPECT_EQ(polls.back().radioId, 12);
  EXPECT_TRUE(polls.back().answered);
}

TEST(Monitoring, TheFirstPollOfARunAfterASetMarksOnlyTheRadioItPolled) {
  LinkRig rig;
  panelHoldsTheRadiosValues(rig, 1);
  rig.main.radioMode = 0;  // the local radio stays a master
  // The set's radio is 7: no radio of the run below.
  rig.exec->startSetRadioTask({{7, 1}}, rig.main.settings());
  // The next start call must wait for the set to release the link, as the run would otherwise not
  // begin.
  ASSERT_TRUE(rig.stepUntil([&] { return !rig.exec->monitorBusy(); }));
  rig.addRemote(3, 1);
  rig.addRemote(9, 1);
  rig.exec->startMonitorTask({{3, 1}, {9, 1}});
  // Three dials, 3, 9 and 3 again, complete two polls, hence the two records. A record for radio 7
  // in front of them would mean that the set's radio had leaked into the run.
  ASSERT_TRUE(rig.stepUntil([&] { return rig.dialled().size() >= 3; }));
  const std::vector<TpollRecord> polls = rig.main.polls();
  ASSERT_EQ(polls.size(), 2u);
  EXPECT_EQ(polls[0].radioId, 3);
  EXPECT_TRUE(polls[0].answered);
  EXPECT_EQ(polls[1].radioId, 9);
  EXPECT_TRUE(polls[1].answered);
}

// ---------------------------------------------------------------- serial port errors

struct CommErrorCase {
  const char* at;  // the command after whose write the port fails
  int code;
  bool closes;
  Lines errors;
};

TEST(CommErrors, EndTheTransferClosePortAndEnableTheCommandsWithoutCompleteBox) {
  const CommErrorCase cases[] = {
      {"ATS5?", 5, true, {commErrorText(5)}},
      {"ATS5?", 2, true, {commErrorText(2)}},
      {"ATS5?", 5, false, {commErrorText(5), linktext::kCloseFailed}},
      // In the log-on too the port's own reason is the one message: no radio is blamed.
      {"ATI", ECONNRESET, true, {commErrorText(ECONNRESET)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.at) + " " + std::to_string(c.code));
    LinkRig rig;
    rig.port.setCloseSucceeds(c.closes);
    // The error is raised from inside the write, so it arrives while the transfer waits for the
    // reply to that very command, either in the log-on ("ATI") or in the register walk ("ATS5?").
    rig.port.afterWrite = [&](const std::string& cmd) {
      if (cmd == c.at) rig.mon().setCommError(c.code);
    };
    rig.exec->startGetLocalParamsTask({{0, 1}});
    ASSERT_TRUE(rig.stepUntil([&] { return rig.port.closes() > 0; }));
    // The port is closed before the completion has run, so further steps are needed before the
    // enables and the last status can be checked.
    rig.steps(5);
    EXPECT_EQ(rig.dialogs.texts(), c.errors);
    EXPECT_EQ(rig.port.commands().back(), c.at);  // no hang-up on a failing port
    // The completion runs as a failure: commands enabled, no "complete" box.
    EXPECT_EQ(rig.main.procsEnables(), (std::vector<bool>{true}));
    // The window is locked and then unlocked, in that order and once each, even when closing the
    // port fails.
    EXPECT_EQ(rig.main.windowEnables(), (std::vector<bool>{false, true}));
    EXPECT_TRUE(rig.mon().isIdle());
    EXPECT_FALSE(rig.mon().commErrorPending());
    const auto st = rig.port.statuses();
    EXPECT_TRUE(std::find(st.begin(), st.end(),
                          std::make_pair(std::string(linktext::kClosingPort), TstatusKind::Info)) !=
                st.end());
    EXPECT_EQ(st.back(), std::make_pair(std::string(), TstatusKind::Info));
  }
}

TEST(CommErrors, EndMonitoring) {
  LinkRig rig;
  rig.addRemote(3, 1);
  rig.exec->startMonitorTask({{3, 1}});
  // With one radio in the list the second dial is radio 3 again, so the error strikes a cycle that
  // has already wrapped.
  ASSERT_TRUE(rig.stepUntil([&] { return rig.dialled().size() == 2; }));
  rig.mon().setCommError(5);
  ASSERT_TRUE(rig.stepUntil([&] { return rig.main.cleanups() > 0; }));
  // The port's text is the one box shown: unlike a stop by the user, this end has no monitoring
  // complete message, though the cleanup still runs once.
  EXPECT_EQ(rig.dialogs.texts(), (Lines{commErrorText(5)}));
  EXPECT_FALSE(rig.exec->isMonitoring());
  EXPECT_EQ(rig.main.cleanups(), 1);
  EXPECT_EQ(rig.port.closes(), 1);
}

}  // namespace
}  // namespace z70::test
