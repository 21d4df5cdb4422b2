// The commands: Set Radio, Get Local Radio Parameters, the remote commands, Blocked MHz,
// manageRadioParms; and how values reach the project outside the local layout.

#include <gtest/gtest.h>

#include <functional>

#include "PanelFixture.h"
#include "radio/ReplyValue.h"

namespace z70::test {
namespace {

using Calls = std::vector<std::string>;

// ---- Set Radio

struct SetCase {
  std::string name;
  // A task is running. Monitoring is such a task, so the rows that monitor set both flags.
  bool busy;
  bool monitoring;
  // The project has a current radio; the test makes it radio 4 of type 0, which differs from the
  // panel's 1/1.
  bool current;
  // The calls the fixture recorded, in order. "setRadio 1/1" stands for radio ID and radio type.
  Calls seamCalls;
  Calls projectCalls;
};

// With nothing running, the local radio is written with the ID and type of the panel, after "procs
// off". While monitoring, the command goes to the project's current radio instead, hence
// "setRemote 4/0", and without one nothing is sent. A transfer already running blocks the command
// as well. The project gets its "tree 2" in all of these states.
const SetCase kSetCases[] = {
    {"idle", false, false, false, {"procs off", "setRadio 1/1"}, {"tree 2"}},
    {"idleWithRadio", false, false, true, {"procs off", "setRadio 1/1"}, {"tree 2"}},
    {"monitoring", true, true, true, {"setRemote 4/0"}, {"tree 2"}},
    {"monitoringNoRadio", true, true, false, {}, {"tree 2"}},
    {"transferRuns", true, false, true, {}, {"tree 2"}},
};

class SetRadio : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetRadio, StartsTheRightTask) {
  const SetCase& c = GetParam();
  Panel p(true);
  // Without a read the panel would hold start-up values, and Set Radio would first ask whether to
  // write them.
  p.readFromRadio();
  if (c.current) p.project.current = TpollEntry{4, 0};
  p.busy = c.busy;
  p.monitoringOn = c.monitoring;
  p.form.ok.click();
  EXPECT_EQ(p.seamCalls, c.seamCalls);
  EXPECT_EQ(p.project.calls, c.projectCalls);
  EXPECT_EQ(p.dialogs.count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(States, SetRadio, ::testing::ValuesIn(kSetCases),
                         [](const auto& info) { return info.param.name; });

TEST(SetRadioChecks, GroupIDAndRadioIDMustHold) {
  struct Case {
    std::string groupID;
    std::string radioID;
    Calls messages;
    Calls seamCalls;
  };
  // The highest IDs that pass and the nearest group IDs that fail. A text that is no number gets
  // the conversion message, an empty one the "needs a value" message.
  const Case cases[] = {
      {"63", "254", {}, {"procs off", "setRadio 254/2"}},
      {"0", "1", {"Group ID: 0 is too low. Range is 1-63"}, {}},
      {"64", "1", {"Group ID: 64 is too high. Range is 1-63"}, {}},
      {"5", "x", {"'x' is not a valid integer value."}, {}},
      {"5", "", {"Radio ID needs a value."}, {}},
  };
  for (const Case& c : cases) {
    Panel p;
    p.readFromRadio();
    p.values.setFormValue(-1, 2, "1.0");
    p.form.radioType.setItemIndex(-1);
    p.parms.setRadioTypePosition(2);  // a type 2 radio shows as the last entry
    // While the form is being filled, a group ID of 0 passes on change. The texts can so be
    // planted first, and the check made by the click is the one under test.
    p.editor.fillingForm = true;
    p.form.groupID.setText(c.groupID);
    p.form.radioID.setText(c.radioID);
    p.editor.fillingForm = false;
    // Planting "64" or "x" already gave a message; it must not be counted as one of the click's.
    p.dialogs.clear();
    p.seamCalls.clear();
    p.form.ok.click();
    EXPECT_EQ(p.dialogs.texts(), c.messages) << c.groupID << " " << c.radioID;
    // A row's list only tells whether something is sent. The expected call is put together here
    // with type 1, the last entry, on which the type 2 radio is shown.
    const Calls expected =
        c.seamCalls.empty() ? Calls{} : Calls{"procs off", "setRadio " + c.radioID + "/1"};
    EXPECT_EQ(p.seamCalls, expected);
  }
}

TEST(SetRadioChecks, SetParametersMenuRunsTheSame) {
  Panel p;
  p.readFromRadio();
  // The menu entry has to pass the same checks and start the same local task as the OK button.
  p.form.setRemote.click();
  EXPECT_EQ(p.seamCalls, (Calls{"procs off", "setRadio 1/1"}));
}

TEST(SetRadioChecks, DisabledButtonDoesNothing) {
  Panel p;
  p.form.ok.setEnabled(false);
  p.form.ok.click();
  EXPECT_TRUE(p.seamCalls.empty());
}

// Every field is checked against its range and every selector for an entry before anything
// is sent; the first failure names the field and takes the focus.
TEST(SetRadioChecks, EveryFieldAndSelectorMustHoldAValue) {
  struct Case {
    std::string name;
    // Puts one wrong value into a panel that is otherwise complete, so the message can come from
    // that field alone.
    std::function<void(PanelForm&)> spoil;
    std::string message;
    std::string focused;
  };
  // The numeric rows use the first value above the range. The master ID row sets mode and roaming
  // first, because the field is locked at "0" without roaming. Selectors fail with no entry
  // chosen, and the baud rate fails with a text that is not in its list.
  const Case cases[] = {
      {"radioIDTooHigh", [](PanelForm& f) { f.radioID.setText("300"); },
       "Radio ID: 300 is too high. Range is 0-254", "radioID"},
      {"retriesTooHigh", [](PanelForm& f) { f.retries.setText("256"); },
       "Retries: 256 is too high. Range is 0-255", "retries"},
      {"masterIDTooHigh",
       [](PanelForm& f) {
         f.radioMode.setItemIndex(1);
         f.roaming.setItemIndex(1);
         f.masterID.setText("256");
       },
       "Master ID: 256 is too high. Range is 0-255", "masterID"},
      {"securityIDTooHigh", [](PanelForm& f) { f.securityID.setText("65535"); },
       "Security ID: 65535 is too high. Range is 0-65534", "securityID"},
      {"flushTimeTooHigh", [](PanelForm& f) { f.flushTime.setText("6554"); },
       "Flush Time: 6554 is too high. Range is 0-6553", "flushTime"},
      {"flushTimeEmpty", [](PanelForm& f) { f.flushTime.setText(""); }, "Flush Time needs a value.",
       "flushTime"},
      {"retriesNotANumber", [](PanelForm& f) { f.retries.setText("12ab"); },
       "'12ab' is not a valid integer value.", "retries"},
      {"rfbandNone", [](PanelForm& f) { f.rfband.setItemIndex(-1); }, "RF Band needs a value.",
       "rfband"},
      {"baudRateUnknown", [](PanelForm& f) { f.baudRate.setText("1234"); },
       "Baud rate needs a value.", "baudRate"},
      {"dataBitsNone", [](PanelForm& f) { f.dataBits.setItemIndex(-1); },
       "Data Bits needs a value.", "dataBits"},
      {"parityNone", [](PanelForm& f) { f.parity.setItemIndex(-1); }, "Parity needs a value.",
       "parity"},
      {"bufferModeNone", [](PanelForm& f) { f.bufferMode.setItemIndex(-1); },
       "Buffer Mode needs a value.", "bufferMode"},
      {"radioTypeNone", [](PanelForm& f) { f.radioType.setItemIndex(-1); },
       "Radio Model needs a value.", "radioType"},
  };
  for (const Case& c : cases) {
    // Both paths are tried, the local write and the remote one, since the check has to come before
    // the choice between them.
    for (bool monitoring : {false, true}) {
      Panel p(true);
      // The message takes the selector's name from its caption, so the expected text depends on
      // this line.
      p.form.radioType.setCaption("Radio Model");
      // With a current radio the monitoring run would have somewhere to send to; an empty call
      // list then proves that the check stopped it.
      p.project.current = TpollEntry{4, 0};
      p.readFromRadio();
      // Spoiled after the read, which would otherwise overwrite the wrong value.
      c.spoil(p.form);
      p.dialogs.clear();
      p.project.calls.clear();
      p.busy = monitoring;
      p.monitoringOn = monitoring;
      p.form.ok.click();
      EXPECT_EQ(p.dialogs.texts(), Calls{c.message}) << c.name;
      EXPECT_TRUE(p.seamCalls.empty()) << c.name << " " << ::testing::PrintToString(p.seamCalls);
      // The project is not told either: the "tree 2" of a normal Set Radio must not appear.
      EXPECT_TRUE(p.project.calls.empty()) << c.name;
      // Ends the test when nothing has the focus, as the next line follows the pointer.
      ASSERT_NE(p.form.activeControl(), nullptr) << c.name;
      EXPECT_EQ(p.form.activeControl()->name(), c.focused) << c.name;
      EXPECT_FALSE(p.editor.parmsValid) << c.name;
    }
  }
}

// A range message left standing on change does not let the value through afterwards.
TEST(SetRadioChecks, AValueLeftWithItsRangeMessageIsNotSent) {
  Panel p;
  p.readFromRadio();
  p.form.radioID.setText("300");
  p.form.retries.setText("12");  // a later valid check does not clear the radio ID's failure
  // The flag holds the result of the latest check alone: 300 had cleared it and the valid 12 set
  // it again. Set Radio therefore cannot rely on it and checks all fields afresh.
  EXPECT_TRUE(p.editor.parmsValid);
  p.dialogs.clear();
  p.form.ok.click();
  EXPECT_EQ(p.dialogs.texts(), Calls{"Radio ID: 300 is too high. Range is 0-254"});
  EXPECT_TRUE(p.seamCalls.empty());
}

// A type 0 radio's reply outside the I/O expansion selectors' entries leaves them without a
// position; Set Radio names the selector instead of writing "-1" to register 100 or 110.
TEST(SetRadioChecks, IoSelectorsWithoutAPositionStopATypeZeroWrite) {
  struct Case {
    const char* name;
    int type;
    int32_t parmNo;
    const char* reply;
    Calls messages;
    Calls seams;
  };
  // Reply 5 for register 100 and reply 4 for register 110 have no entry in their selectors. For
  // type 0 that stops the write and opens the I/O dialog, where the selector is. A type 1 radio
  // does not get these registers, so the same reply 4 does no harm there.
  const Case cases[] = {
      {"emulationReply5", 0, 100, "5", {"Emulation Mode needs a value."}, {"showIo"}},
      {"sleepReply4", 0, 110, "4", {"Sleep Mode needs a value."}, {"showIo"}},
      {"inRangeWrites", 0, 110, "2", {}, {"procs off", "setRadio 1/0"}},
      {"otherTypesDoNotWriteThem", 1, 110, "4", {}, {"procs off", "setRadio 1/1"}},
  };
  for (const Case& c : cases) {
    Panel p;
    // The type is chosen before any reply arrives, because choosing type 0 puts the I/O dialog's
    // defaults in and would wipe out the reply.
    p.form.radioType.setItemIndex(c.type);
    p.form.radioID.setText("1");
    p.readFromRadio();
    p.values.setFormValue(c.parmNo, std::stoi(c.reply), c.reply);
    p.dialogs.clear();
    p.seamCalls.clear();
    p.form.ok.click();
    EXPECT_EQ(p.dialogs.texts(), c.messages) << c.name;
    EXPECT_EQ(p.seamCalls, c.seams) << c.name;
  }
}

// ---- Set Radio with values nobody read or typed

const std::string kUnread =
    "The panel holds values that were not read from the radio. Write them to the radio anyway?";

TEST(SetRadioUnreadValues, StartUpValuesAskFirstAndNoSendsNothing) {
  Panel p;
  // The answer is laid down before the click, since the question is asked and answered inside it.
  p.dialogs.answer(Dialogs::Answer::No);
  p.form.ok.click();
  EXPECT_EQ(p.dialogs.texts(), Calls{kUnread});
  EXPECT_EQ(p.dialogs.shown()[0].kind, ScriptedDialogs::Kind::WarningYesNo);
  EXPECT_TRUE(p.seamCalls.empty());

  // The question comes again on the next click. The earlier No is not remembered, and Yes lets the
  // normal write run.
  p.dialogs.clear();
  p.dialogs.answer(Dialogs::Answer::Yes);
  p.form.ok.click();
  EXPECT_EQ(p.dialogs.texts(), Calls{kUnread});
  EXPECT_EQ(p.seamCalls, (Calls{"procs off", "setRadio 1/1"}));
}

TEST(SetRadioUnreadValues, AskedOnlyWhileAFactoryValueRemains) {
  struct Case {
    std::string name;
    std::function<void(Panel&)> before;
    bool asks;
  };
  // A value counts as known once it was read or entered by the user. Defaults after a get brings
  // factory values back and so brings the question back. Typing over two of them is not enough, as
  // the others remain. The last row changes every value that Defaults sets except the radio type,
  // which Defaults leaves alone when one is selected; the untouched group fields do not cause the
  // question.
  const Case cases[] = {
      {"afterAGet", [](Panel& p) { p.readFromRadio(); }, false},
      {"typedOnTopOfAGet",
       [](Panel& p) {
         p.readFromRadio();
         p.form.retries.setText("7");
         p.form.parity.setItemIndex(2);
       },
       false},
      {"defaultsAfterAGet",
       [](Panel& p) {
         p.readFromRadio();
         p.form.defaults.click();
       },
       true},
      {"someTypedOverDefaults",
       [](Panel& p) {
         p.form.retries.setText("7");
         p.form.radioID.setText("5");
       },
       true},
      {"everyFactoryValueChangedByTheUser",
       [](Panel& p) {
         PanelForm& f = p.form;
         f.radioID.setText("5");
         f.radioMode.setItemIndex(2);
         // Roaming comes before the master ID, which is held at "0" while roaming is off.
         f.roaming.setItemIndex(1);
         f.masterID.setText("3");
         f.baudRate.setText("19200");
         f.dataBits.setItemIndex(0);
         f.stopBits.setItemIndex(1);
         f.parity.setItemIndex(1);
         f.handShaking.setItemIndex(1);
         f.protocol.setItemIndex(2);
         f.bufferMode.setItemIndex(1);
         f.retries.setText("9");
       },
       false},
  };
  for (const Case& c : cases) {
    Panel p;
    c.before(p);
    p.dialogs.clear();
    p.seamCalls.clear();
    // With No laid down, a question means that nothing is sent, so the seam calls are empty
    // exactly in the rows that ask.
    p.dialogs.answer(Dialogs::Answer::No);
    p.form.ok.click();
    EXPECT_EQ(p.dialogs.texts(), c.asks ? Calls{kUnread} : Calls{}) << c.name;
    EXPECT_EQ(p.seamCalls.empty(), c.asks) << c.name;
  }
}

TEST(SetRadioUnreadValues, NotAskedOutsideTheLocalLayout) {
  Panel p(true);
  // In the project layout the values are written at once, although nothing was read here either.
  p.mode = cfgProject;
  p.form.ok.click();
  EXPECT_EQ(p.dialogs.count(), 0u);
  EXPECT_EQ(p.seamCalls, (Calls{"procs off", "setRadio 1/1"}));
}

// ---- Get Local Radio Parameters

TEST(GetLocal, StartsWithTheProjectRadiosOrRadioZero) {
  struct Case {
    bool withProject;
    TpollArray radios;
    bool busy;
    Calls seamCalls;
  };
  // One get covers all radios of the project, in their order and in a single call. Without a
  // project, or with an empty one, it falls back to "0/0". A running task keeps the get from
  // starting.
  const Case cases[] = {
      {false, {}, false, {"procs off", "getLocal 0/0"}},
      {true, {}, false, {"procs off", "getLocal 0/0"}},
      {true, {{2, 1}, {5, 0}}, false, {"procs off", "getLocal 2/1 5/0"}},
      {true, {{2, 1}}, true, {}},
  };
  for (const Case& c : cases) {
    Panel p(c.withProject);
    p.project.pollArray = c.radios;
    p.busy = c.busy;
    p.form.GetLocal.click();
    EXPECT_EQ(p.seamCalls, c.seamCalls);
    // The get fills the panel: a group ID of 0 passes on change from now on.
    EXPECT_EQ(p.editor.fillingForm, !c.busy);
  }
}

// ---- Remote commands: only while monitoring, only with a current radio

struct RemoteCase {
  std::string name;
  bool busy;
  bool monitoring;
  bool current;
  Calls getCalls;
  // Project calls made by the get; the reset is expected to make none in any state.
  Calls getProject;
  Calls resetCalls;
};

// The get brings up "tree 0" whenever there is a current radio, even if nothing can be sent
// because monitoring is off. Without a current radio it does nothing at all. The reset needs both
// monitoring and a current radio.
const RemoteCase kRemoteCases[] = {
    {"monitoring", true, true, true, {"getRemote 6/1"}, {"tree 0"}, {"reset 6/1"}},
    {"monitoringNoRadio", true, true, false, {}, {}, {}},
    {"idle", false, false, true, {}, {"tree 0"}, {}},
    {"localTransfer", true, false, true, {}, {"tree 0"}, {}},
};

class RemoteCommands : public ::testing::TestWithParam<RemoteCase> {};

TEST_P(RemoteCommands, ActOnlyWhileMonitoring) {
  const RemoteCase& c = GetParam();
  Panel p(true);
  if (c.current) p.project.current = TpollEntry{6, 1};
  p.busy = c.busy;
  p.monitoringOn = c.monitoring;
  p.form.getRemote.click();
  EXPECT_EQ(p.seamCalls, c.getCalls);
  EXPECT_EQ(p.project.calls, c.getProject);
  // Cleared so that what the reset does is seen apart from the get.
  p.seamCalls.clear();
  p.project.calls.clear();
  p.form.ResetRadio.click();
  EXPECT_EQ(p.seamCalls, c.resetCalls);
  EXPECT_TRUE(p.project.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(States, RemoteCommands, ::testing::ValuesIn(kRemoteCases),
                         [](const auto& info) { return info.param.name; });

// ---- Blocked MHz

TEST(BlockedMHz, LoadsTheProjectValuesOnceThenShows) {
  Panel p(true);
  p.project.blocked[0] = "915.0";
  p.form.Blocked.click();
  EXPECT_TRUE(p.parms.blockedLoaded);
  EXPECT_EQ(p.parms.blockedValues[0], "915.0");
  // Changed after the first load. A second load from the project would put "915.0" back, so the
  // 920.1 that survives shows that blockedLoaded is respected.
  p.parms.blockedValues[0] = "920.1";
  p.form.Blocked.click();
  EXPECT_EQ(p.parms.blockedValues[0], "920.1");
  EXPECT_EQ(p.seamCalls, (Calls{"showBlocked", "showBlocked"}));
}

TEST(BlockedMHz, ValuesFromARadioAreNotReplaced) {
  Panel p(true);
  p.project.blocked[0] = "915.0";
  // A radio reports the frequency in tenths without a point: 9027 is 902.7 MHz. Number 30 is the
  // first of the blocked frequencies. Its arrival also keeps the later click from loading the
  // project's "915.0" over it.
  p.values.setFormValue(30, 9027, "9027");
  p.form.Blocked.click();
  EXPECT_EQ(p.parms.blockedValues[0], "902.7");
}

TEST(BlockedMHz, UntitledProjectHasNone) {
  Panel p;
  // Without a project, opening the dialog empties the values, even one that was already there.
  p.parms.blockedValues[3] = "915.0";
  p.form.Blocked.click();
  EXPECT_EQ(p.parms.blockedValues[3], "");
}

// ---- Attaching

TEST(Attach, NeedsEveryCommandAndIoControl) {
  Panel p;
  EXPECT_TRUE(p.attached);
  TradioParms parms{p.form};
  parms.commands = p.form.commands();
  parms.io = p.ioValues.controls();
  // One missing control is enough to refuse. The commands are made whole again further down, so
  // the second editor can fail on its I/O controls alone.
  parms.commands.ResetRadio = nullptr;
  TparmEditor missingPanel(parms, p.dialogs);
  EXPECT_FALSE(missingPanel.attach());
  parms.commands = p.form.commands();
  parms.io.offTimer = nullptr;
  TparmEditor missingIo(parms, p.dialogs);
  EXPECT_FALSE(missingIo.attach());
  // The form's handlers still belong to the first editor.
  p.readFromRadio();
  // Both refused editors were built on the same form. If a failed attach had already taken over
  // the handlers, this click would not give the normal write.
  p.form.ok.click();
  EXPECT_EQ(p.seamCalls, (Calls{"procs off", "setRadio 1/1"}));
}

// ---- manageRadioParms and getRadioMode

TEST(ManageRadioParms, LocksTheRadioControlsWithTheBusyPointer) {
  Panel p;
  PanelForm& f = p.form;
  const std::vector<Control*> radio = {&f.radioID,     &f.radioName,   &f.retries,    &f.radioMode,
                                       &f.protocol,    &f.roaming,     &f.masterID,   &f.radioType,
                                       &f.qvez70Setup, &f.baudRate,    &f.dataBits,   &f.stopBits,
                                       &f.parity,      &f.handShaking, &f.bufferMode, &f.defaults,
                                       &f.ok,          &f.newRadio,    &f.activeGroup};
  // Locks first and then unlocks, so the second pass also proves that the lock is undone.
  for (bool enable : {false, true}) {
    p.editor.manageRadioParms(enable);
    for (Control* c : radio) {
      EXPECT_EQ(c->enabled(), enable) << c->name();
      EXPECT_EQ(c->busyCursor(), !enable) << c->name();
    }
    // The surrounding box takes on the pointer but stays enabled, and the group ID is not part of
    // the lock.
    EXPECT_EQ(f.radioParameters.busyCursor(), !enable);
    EXPECT_TRUE(f.radioParameters.enabled());
    EXPECT_TRUE(f.groupID.enabled());
  }
}

TEST(GetRadioMode, IsTheRadioModePosition) {
  Panel p;
  // The last value is the selector without an entry; -1 is passed on as it is, not turned into a
  // mode.
  for (int i : {0, 1, 2, -1}) {
    p.form.radioMode.setItemIndex(i);
    EXPECT_EQ(p.editor.getRadioMode(), i);
  }
}

// ---- Outside the local layout values go through the project

TEST(SetFormValueProject, StoredRowsAskTheProjectWhetherToShow) {
  for (bool shows : {true, false}) {
    Panel p(true);
    p.mode = cfgProject;
    p.project.showsRadio = shows;
    p.form.radioMode.setItemIndex(1);
    // The edits made while setting up are dropped, so the list below holds what the replies
    // caused.
    p.project.calls.clear();
    p.values.setFormValue(13, 33, "33");
    p.values.setFormValue(20, 4800, "4800");
    p.values.setFormValue(7, 0, "NO");
    p.values.setFormValue(8, 9, "9");
    // The emulation mode comes last. Its arrival also makes the panel's type 0, which the checks
    // below depend on.
    p.values.setFormValue(100, 2, "2");
    EXPECT_EQ(p.form.retries.text(), shows ? "33" : "50");
    // List entries are padded to six characters, so 4800 shows with two spaces in front.
    EXPECT_EQ(p.form.baudRate.text(), shows ? "  4800" : "9600");
    EXPECT_EQ(p.form.masterID.text(), shows ? "9" : "0");
    // A type 0 reply belongs to the radio that sent it: the panel's type and emulation mode
    // follow it only when the panel shows that radio.
    EXPECT_EQ(p.form.radioType.itemIndex(), shows ? 0 : 1);
    EXPECT_EQ(p.ioValues.emulationMode.itemIndex(), shows ? 2 : 0);
    // The values are stored in both passes; whether the panel shows the radio changes the display
    // alone.
    EXPECT_EQ(p.project.calls, (Calls{"store 13 33 33", "store 20 4800 4800", "store 7 0 NO",
                                      "store 8 9 9", "store 100 2 2"}))
        << shows;
  }
}

TEST(SetFormValueProject, GroupValuesShowWithoutTheProject) {
  Panel p(true);
  p.mode = cfgProject;
  p.project.showsRadio = false;
  p.values.setFormValue(2, 77, "77");
  // The panel shows a tenth of the reply: 600 becomes "60".
  p.values.setFormValue(15, 600, "600");
  p.values.setFormValue(4, 0, "YES");
  EXPECT_EQ(p.form.securityID.text(), "77");
  EXPECT_EQ(p.form.flushTime.text(), "60");
  EXPECT_EQ(p.form.repeaters.itemIndex(), 0);
  EXPECT_TRUE(p.project.calls.empty());
}

TEST(SetFormValueProject, RadioModeRunsItsClickFirstForTheShownRadio) {
  Panel p(true);
  p.mode = cfgProject;
  p.project.current = TpollEntry{2, 1};
  p.form.radioMode.setItemIndex(1);
  // Choosing position 1 has itself told the project "mode 1"; without the clearing that call would
  // stand in front of the expected ones.
  p.project.calls.clear();
  p.values.setFormValue(3, 0, "MSTR");
  // The click runs with the old position (1), then the new position runs it again (0).
  EXPECT_EQ(p.project.calls, (Calls{"store 3 0 MSTR", "mode 1", "mode 0"}));
  EXPECT_EQ(p.form.radioMode.itemIndex(), 0);
}

TEST(SetFormValueProject, StatusValuesGoToTheMonitoringListOnly) {
  Panel p(true);
  p.mode = cfgProject;
  // In the project layout the value is dropped, while the same value in the discovery layout is
  // stored.
  p.values.setFormValue(10, 0, "-151");
  EXPECT_TRUE(p.project.calls.empty());
  p.mode = cfgDiscovery;
  p.values.setFormValue(10, 0, "-151");
  p.values.setFormValue(16, 12, "12");
  p.values.setFormValue(17, 25, "25");
  EXPECT_EQ(p.project.calls, (Calls{"store 10 0 -151", "store 16 12 12", "store 17 25 25"}));
}

TEST(SetFormValueProject, RadioIDsReachTheSlotsOnlyWhenTheyAreIDs) {
  // The highest valid ID is 254. "007" is ID 7 with its text kept as received. 4294967303 is 2^32
  // + 7 and would pass as 7 if it were cut to 32 bits, so it has to be rejected.
  const std::pair<std::string, std::string> cases[] = {
      {"7", "discover 7 7 2"}, {"007", "discover 7 007 2"}, {"254", "discover 254 254 2"},
      {"255", "reject 255"},   {"x", "reject x"},           {"4294967303", "reject 4294967303"}};
  for (TconfigMode mode : {cfgProject, cfgDiscovery}) {
    for (const auto& [text, call] : cases) {
      Panel p(true);
      p.mode = mode;
      // The type has to be known before the ID arrives, as it goes along as the last number of the
      // "discover" call.
      p.values.setFormValue(-1, 2, "1.0");
      p.values.setFormValue(1, replyNumericValue(text), text);
      EXPECT_EQ(p.project.calls, Calls{call});
      EXPECT_EQ(p.form.radioID.text(), "1");  // the project decides what the panel shows
      EXPECT_EQ(p.dialogs.count(), 0u);
    }
  }
}

}  // namespace
}  // namespace z70::test
