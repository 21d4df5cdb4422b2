// The Change Network Settings dialog: the new values checked by the record rules, the plan as a
// table before anything is written, the progress of a running change, the result table and the
// offer to resume or roll back an unfinished change.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/NetworkChangeDialog.h"
#include "fakes/ScriptedDialogs.h"
#include "radio/ParmNumbers.h"
#include "radio/RadioTypes.h"

namespace z70 {
namespace {

// Records what the dialog asks of the program.
class RecordingHost : public TnetworkChangeHost {
 public:
  // One call of startChange as it arrived, with the journal copied so that later changes in the
  // dialog do not alter it.
  struct Start {
    TchangeJournal journal;
    std::string path;
    bool rollback = false;
  };
  // The call is recorded before the answer, so a refused start also appears in starts.
  bool startChange(const TchangeJournal& journal, const std::string& path, bool rollback) override {
    starts.push_back({journal, path, rollback});
    return accept;
  }
  void cancelChange() override { ++cancels; }
  // The outer key is the radio id, the inner one the parameter number. The returned text is
  // keepProblem, empty unless a test sets it.
  std::string keepValues(const std::map<int32_t, std::map<int32_t, std::string>>& values) override {
    kept = values;
    return keepProblem;
  }
  bool accept = true;
  std::vector<Start> starts;
  int cancels = 0;
  // Optional, so that a test can tell "not called" from a call with an empty map.
  std::optional<std::map<int32_t, std::map<int32_t, std::string>>> kept;
  std::string keepProblem;
};

// The master 0; the repeater 4 with radio 5 behind it; radio 1 under the master; radio 3 that
// did not answer the run; radio 9 of the first generation, which monitoring cannot reach.
TnetworkChangeSource demoSource() {
  // Radios 3 and 9 are missing from the run's nodes, which makes them the two left by hand. The
  // nodes give both depth and parent: 5 at depth 2 under 4, while 4 and 1 are at depth 1 under the
  // master.
  TnetworkChangeSource s;
  s.projectFile = "/site/plant.Z70";
  s.journalPath = "/site/plant.Z70.change.json";
  s.radios = {{0, "Control", rtV2, true, false, false}, {1, "Pump", rtV2, false, false, false},
              {3, "Well", rtV2, false, false, false},   {4, "Hilltop", rtV2, false, true, false},
              {5, "Tank", rtV2, false, false, false},   {9, "Old", rtV1, false, false, false}};
  s.lastRun = TrunTree{1797343260000,
                       {{0, "Control", 0, std::nullopt},
                        {4, "Hilltop", 1, 0},
                        {5, "Tank", 2, 4},
                        {1, "Pump", 1, 0}}};
  return s;
}

// Puts the caption in front of the sub-items, so index 0 is the first column. In the plan table
// the state is at index 4; in the result table index 4 is the final poll and 5 the state.
std::vector<std::string> cells(const ListView::Item& item) {
  std::vector<std::string> out = {item.caption};
  out.insert(out.end(), item.subItems.begin(), item.subItems.end());
  return out;
}

class NetworkChangeDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { dialog.create(); }
  // The click toggles the box, so calling this twice for one setting would untick it again.
  void type(size_t setting, const std::string& text) {
    dialog.tick(setting).click();
    dialog.value(setting).setText(text);
  }
  // Brings the dialog to Planned with the order 5, 1, 4, 0. A failed ASSERT leaves only this
  // helper, and the calling test runs on.
  void planGroup13() {
    dialog.open(demoSource());
    type(TnetworkChangeDialog::kGroup, "13");
    dialog.planClick();
    ASSERT_EQ(dialog.stage(), TnetworkChangeDialog::Tstage::Planned) << dialog.problems.caption();
  }
  // The journal as the worker reports it: every radio of the plan in state, values 12 -> 13.
  TchangeJournal journalIn(TchangeState state) {
    TchangeJournal j = *dialog.journal();
    for (TjournalRadio& r : j.radios) {
      r.state = state;
      r.oldValues = {{pnGroupID, "12"}};
      r.newValues = {{pnGroupID, "13"}};
    }
    return j;
  }

  // dialog takes references to the two members above it, so they must be declared before it.
  test::ScriptedDialogs dialogs;
  RecordingHost host;
  TnetworkChangeDialog dialog{dialogs, host};
};

TEST_F(NetworkChangeDialogTest, NewValuesAreCheckedByTheRecordRulesBeforeAPlan) {
  struct Case {
    size_t setting;
    std::string text;
    bool passes;
    std::string named;  // what the refusal names
  };
  const std::vector<Case> cases = {
      {TnetworkChangeDialog::kGroup, "13", true, ""},
      {TnetworkChangeDialog::kGroup, "64", false, "Group ID"},
      {TnetworkChangeDialog::kSecurity, "abc", false, "Security ID"},
      {TnetworkChangeDialog::kSecurity, "4712", true, ""},
      {TnetworkChangeDialog::kRetx, "No", true, ""},
      {TnetworkChangeDialog::kRetx, "Maybe", false, "ReTX Broadcasts"},
      {TnetworkChangeDialog::kFlush, "99999", false, "Flush Time"},
      {TnetworkChangeDialog::kBlocked, "902.7, 915.2", true, ""},
      {TnetworkChangeDialog::kBlocked, "950", false, "s30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new dialog for each case, so that a tick or text from an earlier row cannot change the
    // outcome.
    TnetworkChangeDialog d{dialogs, host};
    d.create();
    d.open(demoSource());
    d.tick(c.setting).click();
    d.value(c.setting).setText(c.text);
    d.planClick();
    if (c.passes) {
      EXPECT_EQ(d.stage(), TnetworkChangeDialog::Tstage::Planned) << d.problems.caption();
      EXPECT_EQ(d.problems.caption(), "");
    } else {
      EXPECT_EQ(d.stage(), TnetworkChangeDialog::Tstage::Values);
      EXPECT_NE(d.problems.caption().find(c.named), std::string::npos) << d.problems.caption();
      EXPECT_FALSE(d.start.enabled());
    }
  }
  EXPECT_TRUE(host.starts.empty());
}

TEST_F(NetworkChangeDialogTest, NothingTickedPlansNothing) {
  dialog.open(demoSource());
  dialog.planClick();
  EXPECT_EQ(dialog.stage(), TnetworkChangeDialog::Tstage::Values);
  EXPECT_EQ(dialog.problems.caption(), "Tick at least one setting to change.");
}

// Blanks around a frequency are dropped. Two entries still give one assignment for every slot from
// pnBlockedFirst to pnBlockedLast, the later ones empty: without "s32=" a frequency stored there
// earlier would stay blocked.
TEST_F(NetworkChangeDialogTest, TheBlockedFrequenciesFillEverySlotBlanksClearingTheRest) {
  dialog.open(demoSource());
  type(TnetworkChangeDialog::kBlocked, " 902.7 ,915.2");
  const std::vector<std::string> sets = dialog.assignments();
  ASSERT_EQ(sets.size(), static_cast<size_t>(pnBlockedLast - pnBlockedFirst + 1));
  EXPECT_EQ(sets[0], "s30=902.7");
  EXPECT_EQ(sets[1], "s31=915.2");
  EXPECT_EQ(sets[2], "s32=");
}

// Radio 5 lies deepest and goes first; of the two below the master, the repeater 4 follows 1. Only
// radios in the plan get a step number. Radio 9 is also absent from the run, but its generation is
// the reason shown.
TEST_F(NetworkChangeDialogTest, ThePlanTableListsTheOrderTheMasterLastAndTheRadiosToChangeByHand) {
  planGroup13();
  const std::vector<std::vector<std::string>> want = {
      {"1", "5", "Tank", "remote", "planned"},
      {"2", "1", "Pump", "remote", "planned"},
      {"3", "4", "Hilltop", "repeater", "planned"},
      {"4", "0", "Control", "master", "planned"},
      {"-", "3", "Well", "remote", "not reachable, change by hand: did not answer the poll"},
      {"-", "9", "Old", "remote",
       std::string("not reachable, change by hand: ") + plantext::kFirstGeneration},
  };
  // Must be an ASSERT, since the loop below indexes the table by the expected size.
  ASSERT_EQ(dialog.table.items().size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(cells(dialog.table.items()[i]), want[i]);
  EXPECT_TRUE(dialog.start.enabled());
  // Nothing is written before Start.
  EXPECT_TRUE(host.starts.empty());
}

// The refusal leaves the dialog at the values, so the user can monitor and plan again; no
// half-made table may be shown.
TEST_F(NetworkChangeDialogTest, WithoutAMonitoringRunThePlanAsksForOne) {
  TnetworkChangeSource s = demoSource();
  s.lastRun.reset();
  dialog.open(s);
  type(TnetworkChangeDialog::kGroup, "13");
  dialog.planClick();
  EXPECT_EQ(dialog.stage(), TnetworkChangeDialog::Tstage::Values);
  EXPECT_NE(dialog.problems.caption().find("monitor the network"), std::string::npos);
  EXPECT_TRUE(dialog.table.items().empty());
}

// The two radios asked about are 3 and 9. After No the same plan can be started without planning
// again, and the journal then handed over holds only the four reachable radios in its order.
TEST_F(NetworkChangeDialogTest, StartAsksAboutTheRadiosLeftByHandAndNoKeepsThePlan) {
  planGroup13();
  // Each answer is queued before the click, because the question is asked while startClick runs.
  dialogs.answer(Dialogs::Answer::No);
  dialog.startClick();
  EXPECT_TRUE(host.starts.empty());
  EXPECT_EQ(dialog.stage(), TnetworkChangeDialog::Tstage::Planned);
  ASSERT_FALSE(dialogs.texts().empty());
  EXPECT_NE(dialogs.texts().back().find("2 radios are not reachable"), std::string::npos);

  dialogs.answer(Dialogs::Answer::Yes);
  dialog.startClick();
  ASSERT_EQ(host.starts.size(), 1u);
  EXPECT_FALSE(host.starts[0].rollback);
  EXPECT_EQ(host.starts[0].path, "/site/plant.Z70.change.json");
  EXPECT_EQ(host.starts[0].journal.plan.order, (std::vector<int32_t>{5, 1, 4, 0}));
  EXPECT_EQ(host.starts[0].journal.values, (std::map<int32_t, std::string>{{pnGroupID, "13"}}));
  EXPECT_EQ(dialog.stage(), TnetworkChangeDialog::Tstage::Running);
  EXPECT_FALSE(dialog.plan.enabled());
  EXPECT_FALSE(dialog.tick(TnetworkChangeDialog::kGroup).enabled());
  EXPECT_EQ(dialog.cancel.caption(), "Cancel");
}

// The dialog must follow the result of startChange: going to Running on a refusal would leave it
// waiting for steps that do not come.
TEST_F(NetworkChangeDialogTest, AStartTheProgramRefusesLeavesThePlanToStartAgain) {
  planGroup13();
  host.accept = false;
  dialogs.answer(Dialogs::Answer::Yes);
  dialog.startClick();
  EXPECT_EQ(host.starts.size(), 1u);
  EXPECT_EQ(dialog.stage(), TnetworkChangeDialog::Tstage::Planned);
  EXPECT_TRUE(dialog.start.enabled());
}

TEST_F(NetworkChangeDialogTest, ProgressNamesTheCurrentRadioItsStepAndStateAndCancelStopsOnce) {
  planGroup13();
  dialogs.answer(Dialogs::Answer::Yes);
  dialog.startClick();
  TchangeJournal j = journalIn(TchangeState::Planned);
  j.radios[0].state = TchangeState::Applied;
  j.radios[1].state = TchangeState::Written;
  // The second argument is an index into the plan. Index 1 is radio 1, hence "step 2 of 4", and
  // the same row is selected in the table. Radio 5 ahead of it is applied, which gives progress 1
  // of 4.
  dialog.stepped(j, 1);
  EXPECT_EQ(dialog.state.caption(), "Radio 1 (Pump): written — step 2 of 4");
  EXPECT_EQ(dialog.progress.position(), 1);
  EXPECT_EQ(dialog.progress.maximum(), 4);
  EXPECT_EQ(dialog.table.selectedIndex(), 1);
  EXPECT_EQ(cells(dialog.table.items()[1])[4], "written");

  // Cancel only passes the request to the host. The button is disabled at once so that a second
  // click cannot repeat it.
  dialog.cancelClick();
  EXPECT_EQ(host.cancels, 1);
  EXPECT_FALSE(dialog.cancel.enabled());
  EXPECT_TRUE(dialog.visible());  // a running change is not left behind a closed window
}

// The result table has six rows, four from the plan and two left by hand. Radio 1 is applied but
// silent in the final poll, so its row is marked and the closing text names it, although the
// change as a whole is Done.
TEST_F(NetworkChangeDialogTest,
       TheResultTableShowsBeforeAfterStateAndFinalPollAndTheProjectKeepsIt) {
  planGroup13();
  dialogs.answer(Dialogs::Answer::Yes);
  dialog.startClick();
  TchangeJournal j = journalIn(TchangeState::Applied);
  j.phase = TchangePhase::Complete;
  j.finalPoll = {{5, true}, {1, false}, {4, true}, {0, true}};
  dialog.finished({TchangeEnd::Done, ""}, j);

  EXPECT_EQ(dialog.stage(), TnetworkChangeDialog::Tstage::Ended);
  ASSERT_EQ(dialog.table.items().size(), 6u);
  EXPECT_EQ(
      cells(dialog.table.items()[0]),
      (std::vector<std::string>{"5", "Tank", "Group ID 12", "Group ID 13", "answered", "applied"}));
  EXPECT_EQ(cells(dialog.table.items()[1])[4], "silent");
  EXPECT_TRUE(dialog.table.items()[1].background.has_value());  // silent: marked
  EXPECT_EQ(cells(dialog.table.items()[4])[0], "3");
  EXPECT_EQ(cells(dialog.table.items()[4])[5], "change by hand: did not answer the poll");
  ASSERT_TRUE(host.kept.has_value());
  // The four changed radios are kept, the silent one among them. Radios 3 and 9 are left out
  // because they still run with their old values.
  EXPECT_EQ(host.kept->size(), 4u);
  EXPECT_EQ(host.kept->at(0), (std::map<int32_t, std::string>{{pnGroupID, "13"}}));
  EXPECT_NE(dialog.state.caption().find("Done."), std::string::npos);
  EXPECT_NE(dialog.state.caption().find("Radio 1 did not answer after the change."),
            std::string::npos);
  EXPECT_EQ(dialog.cancel.caption(), "Close");
}

// The project must not take over values that the radios do not hold, so keepValues is not called.
// The message arrives in lower case without a full stop, and the dialog turns it into a sentence.
// The radio's note is appended to its state in the table.
TEST_F(NetworkChangeDialogTest, AFailedPassKeepsNothingAndPointsToResumeOrRollBack) {
  planGroup13();
  dialogs.answer(Dialogs::Answer::Yes);
  dialog.startClick();
  TchangeJournal j = journalIn(TchangeState::Planned);
  j.radios[0].state = TchangeState::Failed;
  j.radios[0].note = changetext::kNoAnswer;
  dialog.finished({TchangeEnd::Failed, "radio 5 did not answer"}, j);
  EXPECT_FALSE(host.kept.has_value());
  EXPECT_EQ(dialog.state.caption(),
            "Radio 5 did not answer. Choose the command again to resume or roll back.");
  EXPECT_EQ(cells(dialog.table.items()[0])[5], "failed: did not answer");
  EXPECT_EQ(dialog.progress.position(), 0);  // no radio runs with the new values
}

// The fixture's dialog only supplies the journal; each pass opens a new dialog with its own host,
// so starts counts from zero. The journal must be handed back unchanged in both directions, with
// the rollback flag as the only difference.
TEST_F(NetworkChangeDialogTest, AnUnfinishedJournalIsOfferedToResumeOrToRollBack) {
  planGroup13();
  TchangeJournal unfinished = journalIn(TchangeState::Planned);
  unfinished.radios[0].state = TchangeState::Applied;

  for (const bool rollBack : {false, true}) {
    SCOPED_TRACE(rollBack ? "roll back" : "resume");
    TnetworkChangeSource s = demoSource();
    s.journal = unfinished;
    RecordingHost h;
    TnetworkChangeDialog d{dialogs, h};
    d.create();
    d.open(s);
    EXPECT_EQ(d.stage(), TnetworkChangeDialog::Tstage::Offer);
    EXPECT_TRUE(d.resume.visible());
    EXPECT_TRUE(d.rollback.visible());
    EXPECT_FALSE(d.plan.visible());
    EXPECT_FALSE(d.start.visible());
    EXPECT_NE(d.heading.caption().find("unfinished change"), std::string::npos);
    EXPECT_EQ(cells(d.table.items()[0]),
              (std::vector<std::string>{"1", "5", "Tank", "remote", "applied"}));
    if (rollBack) {
      // A roll back is confirmed first, so its answer has to be queued before the click.
      dialogs.answer(Dialogs::Answer::Yes);
      d.rollbackClick();
    } else {
      d.resumeClick();
    }
    ASSERT_EQ(h.starts.size(), 1u);
    EXPECT_EQ(h.starts[0].rollback, rollBack);
    EXPECT_EQ(h.starts[0].journal, unfinished);
  }
}

// Only the phase decides here: a journal marked Complete is still given to the dialog, but it must
// not bring up the offer or block a new plan.
TEST_F(NetworkChangeDialogTest, AFinishedJournalOpensTheBoxesForANewChange) {
  TnetworkChangeSource s = demoSource();
  TchangeJournal done;
  done.phase = TchangePhase::Complete;
  s.journal = done;
  dialog.open(s);
  EXPECT_EQ(dialog.stage(), TnetworkChangeDialog::Tstage::Values);
  EXPECT_FALSE(dialog.resume.visible());
  EXPECT_TRUE(dialog.plan.visible());
}

}  // namespace
}  // namespace z70
