// getFormValue: the panel's values as the texts a write sends.

#include <gtest/gtest.h>

#include <functional>

#include "PanelFixture.h"

namespace z70::test {
namespace {

// A radio configured away from the defaults in every field.
void configure(Panel& p) {
  PanelForm& f = p.form;
  f.groupID.setText("12");
  f.securityID.setText("1234");
  // The band is sent as the index plus one, so index 2 is expected as "3"; a typed band is sent as
  // typed.
  f.rfband.setItemIndex(2);
  f.flushTime.setText("1200");
  f.repeaters.setItemIndex(1);
  f.reTXBroadcasts.setItemIndex(0);
  f.radioID.setText("7");
  f.retries.setText("40");
  // Index 2 makes parameter 3 give "R"; 0 gives "M", 1 gives "S", and no selection (-1) gives "No
  // Radio".
  f.radioMode.setItemIndex(2);
  // With index 1 parameter 7 gives "N" and parameter 8 sends the master ID box. Index 0 turns
  // these into "Y" and "0".
  f.roaming.setItemIndex(1);
  f.masterID.setText("5");
  f.baudRate.setItemIndex(5);
  f.dataBits.setItemIndex(0);
  f.stopBits.setItemIndex(1);
  f.parity.setItemIndex(2);
  f.handShaking.setItemIndex(1);
  f.protocol.setItemIndex(2);
  f.bufferMode.setItemIndex(1);
  // Parameter 100 gives the emulation index only with this selection: the cases that choose index
  // 1 or -1 expect "ERROR".
  f.radioType.setItemIndex(0);
  // Slot i answers parameter 30 + i in tenths, so slot 0 gives "9027" for parameter 30 and slot 11
  // gives "9277" for 41. A slot left empty, such as slot 1, is sent as "0".
  p.parms.blockedValues[0] = "902.7";
  p.parms.blockedValues[11] = "927.7";
  TioExpansionValues& io = p.ioValues;
  io.emulationMode.setItemIndex(3);
  io.plcAddress.setText("12");
  io.mainSerialPort.setItemIndex(1);
  io.sleepMode.setItemIndex(2);
  io.currentTime.setText("08:15");
  // Unticked, so that parameter 111 gives the box's own "08:15"; the clockPC case ticks it and
  // expects the clock's 12:34 instead.
  io.usePCClock.setChecked(false);
  io.startTime.setText("06:30");
  io.onTimer.setText("10");
  io.offTimer.setText("100");
}

struct Case {
  // Becomes the last part of the test's name, so it must be unique and hold only characters
  // GoogleTest accepts there, which excludes blanks and hyphens.
  std::string name;
  int32_t parmNo;
  // Selects the V1 form of the answer: handshaking and buffer mode become "1" or "0" instead of
  // letters, as parameter 24 shows with "H" against "1".
  bool isV1;
  std::string expected;
  // Left null, the row checks the values of configure() unchanged.
  std::function<void(Panel&)> change = nullptr;  // applied after configure()
};

// Rows without a change rely on the exact values set in configure(), so altering one there means
// altering the expected text here. Rows with a change usually override a single field and leave
// the rest as configured.
const Case kCases[] = {
    {"group", 0, false, "12"},
    {"radioID", 1, false, "7"},
    {"security", 2, false, "1234"},
    {"repeater", 3, false, "R"},
    {"master", 3, false, "M", [](Panel& p) { p.form.radioMode.setItemIndex(0); }},
    {"slave", 3, false, "S", [](Panel& p) { p.form.radioMode.setItemIndex(1); }},
    {"repeatersNo", 4, false, "N"},
    {"repeatersYes", 4, false, "Y", [](Panel& p) { p.form.repeaters.setItemIndex(0); }},
    {"reTXYes", 5, false, "Y"},
    {"reTXNo", 5, false, "N", [](Panel& p) { p.form.reTXBroadcasts.setItemIndex(1); }},
    {"band", 6, false, "3"},
    {"bandTyped", 6, false, "7", [](Panel& p) { p.form.rfband.userEdited("7"); }},
    {"roamingMasterID", 7, false, "N"},
    {"roamingAllowed", 7, false, "Y", [](Panel& p) { p.form.roaming.setItemIndex(0); }},
    {"masterIDBound", 8, false, "5"},
    {"masterIDRoaming", 8, false, "0",
     [](Panel& p) {
       p.form.roaming.setItemIndex(0);
       // A master ID other than zero shows that the expected "0" comes from the roaming choice and
       // not from the box.
       p.form.masterID.setText("9");
     }},
    {"v1MasterID", 12, true, "5"},
    {"retries", 13, false, "40"},
    {"v1Register4", 14, true, "N"},
    {"flushTimesTen", 15, false, "12000"},
    {"flushEmpty", 15, false, "0", [](Panel& p) { p.form.flushTime.setText(""); }},
    {"flushZero", 15, false, "0", [](Panel& p) { p.form.flushTime.setText("0"); }},
    {"flushTenths", 15, false, "125", [](Panel& p) { p.form.flushTime.setText("12.5"); }},
    {"baudNoBlanks", 20, false, "9600"},
    {"baud300", 20, false, "300", [](Panel& p) { p.form.baudRate.setItemIndex(0); }},
    {"baudDefaults", 20, false, "9600", [](Panel& p) { p.form.baudRate.setText("9600"); }},
    {"dataBits7", 21, false, "7"},
    {"dataBits8", 21, false, "8", [](Panel& p) { p.form.dataBits.setItemIndex(1); }},
    {"stopBits2", 22, false, "2"},
    {"stopBits1", 22, false, "1", [](Panel& p) { p.form.stopBits.setItemIndex(0); }},
    {"parityOdd", 23, false, "O"},
    {"parityEven", 23, false, "E", [](Panel& p) { p.form.parity.setItemIndex(1); }},
    {"parityNone", 23, false, "N", [](Panel& p) { p.form.parity.setItemIndex(0); }},
    {"hardware", 24, false, "H"},
    {"noHandshake", 24, false, "N", [](Panel& p) { p.form.handShaking.setItemIndex(0); }},
    {"v1Hardware", 24, true, "1"},
    {"v1NoHandshake", 24, true, "0", [](Panel& p) { p.form.handShaking.setItemIndex(0); }},
    {"protocolDF1", 25, false, "2"},
    {"protocolOff", 25, false, "0", [](Panel& p) { p.form.protocol.setItemIndex(0); }},
    {"packet", 26, false, "P"},
    {"character", 26, false, "C", [](Panel& p) { p.form.bufferMode.setItemIndex(0); }},
    {"v1Packet", 26, true, "1"},
    {"v1Character", 26, true, "0", [](Panel& p) { p.form.bufferMode.setItemIndex(0); }},
    {"blocked1", 30, false, "9027"},
    {"blocked12", 41, false, "9277"},
    {"blockedEmpty", 31, false, "0"},
    {"blockedWhole", 32, false, "9150", [](Panel& p) { p.parms.blockedValues[2] = "915"; }},
    {"emulation", 100, false, "3"},
    {"emulationWrongType", 100, false, "ERROR", [](Panel& p) { p.form.radioType.setItemIndex(1); }},
    {"emulationNoType", 100, false, "ERROR", [](Panel& p) { p.form.radioType.setItemIndex(-1); }},
    {"plcAddress", 101, false, "12"},
    {"mainPort", 102, false, "485"},
    {"sleep", 110, false, "2"},
    {"clockTyped", 111, false, "08:15"},
    {"clockPC", 111, false, "12:34", [](Panel& p) { p.ioValues.usePCClock.setChecked(true); }},
    {"startTime", 112, false, "06:30"},
    {"onTimer", 113, false, "10"},
    {"offTimer", 114, false, "100"},
    // No value sent contains a point, whatever a field holds.
    {"pointGroup", 0, false, "12", [](Panel& p) { p.form.groupID.setText("1.2"); }},
    {"pointName", 101, false, "15", [](Panel& p) { p.ioValues.plcAddress.setText("1.5"); }},
    {"pointBand", 6, false, "23", [](Panel& p) { p.form.rfband.userEdited("2.3"); }},
    {"pointTime", 112, false, "0630", [](Panel& p) { p.ioValues.startTime.setText("06.30"); }},
    // Nor a line end, which would cut the command short and send the rest as a command.
    {"crInName", 101, false, "17AT&F", [](Panel& p) { p.ioValues.plcAddress.setText("17\rAT&F"); }},
    {"lfInTimer", 113, false, "10", [](Panel& p) { p.ioValues.onTimer.setText("1\n0"); }},
    {"crLfInGroup", 0, false, "12", [](Panel& p) { p.form.groupID.setText("1\r\n2"); }},
    // Not a register any write asks for.
    {"unknown", 9, false, "No Radio"},
    {"status", 10, false, "No Radio"},
    {"noType", 3, false, "No Radio", [](Panel& p) { p.form.radioMode.setItemIndex(-1); }},
};

class GetFormValue : public ::testing::TestWithParam<Case> {};

TEST_P(GetFormValue, GivesTheTextToWrite) {
  const Case& c = GetParam();
  Panel p;
  configure(p);
  // The test is needed because calling an empty std::function throws. The change has to follow
  // configure(), which would otherwise overwrite it.
  if (c.change) c.change(p);
  EXPECT_EQ(p.values.getFormValue(7, c.parmNo, c.isV1), c.expected);
}

INSTANTIATE_TEST_SUITE_P(AllParameters, GetFormValue, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

TEST(GetFormValueRadio, NegativeRadioIDGivesNoRadio) {
  Panel p;
  configure(p);
  // Parameter 0 has a value to send in both calls, so the radio number alone decides the result.
  // Zero is the lowest number accepted.
  EXPECT_EQ(p.values.getFormValue(-1, 0, false), "No Radio");
  EXPECT_EQ(p.values.getFormValue(0, 0, false), "12");
}

// Each write selects the radio in the project first, which may load the panel from it.
TEST(GetFormValueRadio, SelectsTheRadioInTheProject) {
  Panel p(true);
  configure(p);
  // Drops whatever was recorded during the setup, leaving only the calls that getFormValue()
  // causes.
  p.project.calls.clear();
  EXPECT_EQ(p.values.getFormValue(4, 13, false), "40");
  EXPECT_EQ(p.values.getFormValue(-1, 13, false), "No Radio");
  // The negative number is passed to the project too, so selecting comes before the refusal. The
  // vector comparison also fails on an extra, missing or reordered call.
  EXPECT_EQ(p.project.calls, (std::vector<std::string>{"select 4", "select -1"}));
}

// Reading the text never changes the panel.
TEST(GetFormValueRadio, LeavesThePanelAsItWas) {
  Panel p;
  configure(p);
  // Gives the control a state and a caption that the loop below could disturb, so a change to the
  // caption shows up afterwards.
  p.form.newRadio.setVisible(true);
  p.form.newRadio.setCaption("New &Radio");
  // Runs through the parameter numbers used in the table, 0 to 114, and one beyond each end. Even
  // numbers ask for the V1 form; odd ones do not, including -1, whose remainder is -1 in C++.
  for (int32_t n = -1; n <= 115; ++n) p.values.getFormValue(7, n, n % 2 == 0);
  EXPECT_EQ(p.form.newRadio.caption(), "New &Radio");
  // Numbers without a register are in the range as well, so this also shows that an unanswerable
  // request is reported through the returned text and not in a dialog.
  EXPECT_EQ(p.dialogs.count(), 0u);
  EXPECT_EQ(p.form.flushTime.text(), "1200");
}

}  // namespace
}  // namespace z70::test
