// The commands: Set Radio, Get Local Radio Parameters, the remote commands, Blocked MHz,
// manageRadioParms; and how values reach the project outside the local layout.

#include <gtest/gtest.h>

#include "PanelFixture.h"
#include "radio/ReplyValue.h"

namespace z70::test {
namespace {

using Calls = std::vector<std::string>;

// ---- Set Radio

struct SetCase {
  std::string name;
  bool busy;
  bool monitoring;
  bool current;
  Calls seamCalls;
  Calls projectCalls;
};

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
  const Case cases[] = {
      {"63", "254", {}, {"procs off", "setRadio 254/2"}},
      {"0", "1", {"Group ID:0 is too low. Range is 1-63"}, {}},
      {"64", "1", {"Group ID:64 is too high. Range is 1-63"}, {}},
      {"5", "x", {"'x' is not a valid integer value."}, {}},
      {"5", "", {"Radio ID needs a value."}, {}},
  };
  for (const Case& c : cases) {
    Panel p;
    p.values.setFormValue(-1, 2, "1.0");
    p.form.radioType.setItemIndex(-1);
    p.parms.setRadioTypePosition(2);  // a type 2 radio shows as the last entry
    p.editor.fillingForm = true;
    p.form.groupID.setText(c.groupID);
    p.form.radioID.setText(c.radioID);
    p.editor.fillingForm = false;
    p.dialogs.clear();
    p.seamCalls.clear();
    p.form.ok.click();
    EXPECT_EQ(p.dialogs.texts(), c.messages) << c.groupID << " " << c.radioID;
    const Calls expected =
        c.seamCalls.empty() ? Calls{} : Calls{"procs off", "setRadio " + c.radioID + "/1"};
    EXPECT_EQ(p.seamCalls, expected);
  }
}

TEST(SetRadioChecks, SetParametersMenuRunsTheSame) {
  Panel p;
  p.form.setRemote.click();
  EXPECT_EQ(p.seamCalls, (Calls{"procs off", "setRadio 1/1"}));
}

TEST(SetRadioChecks, DisabledButtonDoesNothing) {
  Panel p;
  p.form.ok.setEnabled(false);
  p.form.ok.click();
  EXPECT_TRUE(p.seamCalls.empty());
}

// ---- Get Local Radio Parameters

TEST(GetLocal, StartsWithTheProjectRadiosOrRadioZero) {
  struct Case {
    bool withProject;
    TpollArray radios;
    bool busy;
    Calls seamCalls;
  };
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
  Calls getProject;
  Calls resetCalls;
};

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
  p.parms.blockedValues[0] = "920.1";
  p.form.Blocked.click();
  EXPECT_EQ(p.parms.blockedValues[0], "920.1");
  EXPECT_EQ(p.seamCalls, (Calls{"showBlocked", "showBlocked"}));
}

TEST(BlockedMHz, ValuesFromARadioAreNotReplaced) {
  Panel p(true);
  p.project.blocked[0] = "915.0";
  p.values.setFormValue(30, 9027, "9027");
  p.form.Blocked.click();
  EXPECT_EQ(p.parms.blockedValues[0], "902.7");
}

TEST(BlockedMHz, UntitledProjectHasNone) {
  Panel p;
  p.parms.blockedValues[3] = "915.0";
  p.form.Blocked.click();
  EXPECT_EQ(p.parms.blockedValues[3], "");
}

// ---- Attaching

TEST(Attach, NeedsEveryControl) {
  Panel p;
  EXPECT_TRUE(p.attached);
  TradioParms parms;
  parms.c = p.form.controls();
  parms.io = p.ioValues.controls();
  parms.c.ResetRadio = nullptr;
  TparmEditor missingPanel(parms, p.dialogs);
  EXPECT_FALSE(missingPanel.attach());
  parms.c = p.form.controls();
  parms.io.offTimer = nullptr;
  TparmEditor missingIo(parms, p.dialogs);
  EXPECT_FALSE(missingIo.attach());
  // The form's handlers still belong to the first editor.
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
  for (bool enable : {false, true}) {
    p.editor.manageRadioParms(enable);
    for (Control* c : radio) {
      EXPECT_EQ(c->enabled(), enable) << c->name();
      EXPECT_EQ(c->busyCursor(), !enable) << c->name();
    }
    EXPECT_EQ(f.radioParameters.busyCursor(), !enable);
    EXPECT_TRUE(f.radioParameters.enabled());
    EXPECT_TRUE(f.groupID.enabled());
  }
}

TEST(GetRadioMode, IsTheRadioModePosition) {
  Panel p;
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
    p.project.calls.clear();
    p.values.setFormValue(13, 33, "33");
    p.values.setFormValue(20, 4800, "4800");
    p.values.setFormValue(7, 0, "NO");
    p.values.setFormValue(8, 9, "9");
    p.values.setFormValue(100, 2, "2");
    EXPECT_EQ(p.form.retries.text(), shows ? "33" : "50");
    EXPECT_EQ(p.form.baudRate.text(), shows ? "  4800" : "9600");
    EXPECT_EQ(p.form.masterID.text(), shows ? "9" : "0");
    // The type follows a type 0 reply in every case; the emulation mode only when shown.
    EXPECT_EQ(p.form.radioType.itemIndex(), 0);
    EXPECT_EQ(p.ioValues.emulationMode.itemIndex(), shows ? 2 : 0);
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
  p.project.calls.clear();
  p.values.setFormValue(3, 0, "MSTR");
  // The click runs with the old position (1), then the new position runs it again (0).
  EXPECT_EQ(p.project.calls, (Calls{"store 3 0 MSTR", "mode 1", "mode 0"}));
  EXPECT_EQ(p.form.radioMode.itemIndex(), 0);
}

TEST(SetFormValueProject, StatusValuesGoToTheMonitoringListOnly) {
  Panel p(true);
  p.mode = cfgProject;
  p.values.setFormValue(10, 0, "-151");
  EXPECT_TRUE(p.project.calls.empty());
  p.mode = cfgDiscovery;
  p.values.setFormValue(10, 0, "-151");
  p.values.setFormValue(16, 12, "12");
  p.values.setFormValue(17, 25, "25");
  EXPECT_EQ(p.project.calls, (Calls{"store 10 0 -151", "store 16 12 12", "store 17 25 25"}));
}

TEST(SetFormValueProject, RadioIDsReachTheSlotsOnlyWhenTheyAreIDs) {
  const std::pair<std::string, std::string> cases[] = {
      {"7", "discover 7 7 2"}, {"007", "discover 7 007 2"}, {"254", "discover 254 254 2"},
      {"255", "reject 255"},   {"x", "reject x"},           {"4294967303", "reject 4294967303"}};
  for (TconfigMode mode : {cfgProject, cfgDiscovery}) {
    for (const auto& [text, call] : cases) {
      Panel p(true);
      p.mode = mode;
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
