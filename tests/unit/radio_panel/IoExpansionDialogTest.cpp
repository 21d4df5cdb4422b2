// The I/O expansion dialog: key filters and range checks of its numeric boxes (also on
// leaving), the time boxes, the enabling rules, Defaults, the clock controls and the change
// mark.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/FixedClock.h"
#include "fakes/ScriptedDialogs.h"
#include "radio/Qvez70sRegs.h"

namespace z70 {
namespace {

constexpr char kEsc = 27;
using Kind = test::ScriptedDialogs::Kind;

struct IoDialog : ::testing::Test {
  IoDialog() {
    dialog.create();
    // Every box enabled, as in a programmable sleep with a PLC emulation.
    dialog.emulationMode.setItemIndex(2);
    dialog.sleepMode.setItemIndex(2);
    dialog.show();
  }
  Edit& boxNamed(const std::string& name) {
    for (Edit* e : {&dialog.plcAddress, &dialog.onTimer, &dialog.offTimer, &dialog.startTime,
                    &dialog.currentTime})
      if (e->name() == name) return *e;
    throw std::invalid_argument(name);
  }
  Edit& enter(const std::string& name) {
    Edit& box = boxNamed(name);
    box.setFocus();
    box.setSelection(static_cast<int>(box.text().size()), 0);
    return box;
  }
  // The mouse takes the focus to Apply: the box is left.
  void leave() { dialog.focusControl(&dialog.save); }

  TioExpansionValues values;
  test::FixedClock clock;  // 12:34 UTC
  test::ScriptedDialogs dialogs;
  Tqvez70sRegs dialog{"WQX-Z70 Configuration", values, clock, dialogs};
};

struct NumberCase {
  const char* name;
  const char* box;
  std::string start;
  std::string keys;
  bool leaveBox;
  std::string result;
  std::vector<std::string> errors;
  bool focusStays;
};

class IoNumbers : public IoDialog, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(IoNumbers, KeysAndLeavingKeepTheRange) {
  const NumberCase& c = GetParam();
  Edit& box = boxNamed(c.box);
  box.setText(c.start);
  enter(c.box).typeText(c.keys);
  if (c.leaveBox) leave();
  EXPECT_EQ(box.text(), c.result);
  EXPECT_EQ(dialogs.texts(), c.errors);
  for (const auto& shown : dialogs.shown()) EXPECT_EQ(shown.kind, Kind::Error);
  if (c.leaveBox) {
    EXPECT_EQ(dialog.activeControl() == &box, c.focusStays);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IoNumbers,
    ::testing::Values(
        NumberCase{"digitJustTypedIsJudgedWithTheNextKey",
                   "plcAddress",
                   "",
                   "300",
                   false,
                   "300",
                   {},
                   false},
        NumberCase{"nextKeyReportsTooHighAndSetsTheBound",
                   "plcAddress",
                   "",
                   "3001",
                   false,
                   "255",
                   {"PLC Address: 300 is too high. Range is 0-255"},
                   false},
        NumberCase{"leavingReportsTooHighToo",
                   "plcAddress",
                   "",
                   "300",
                   true,
                   "255",
                   {"PLC Address: 300 is too high. Range is 0-255"},
                   true},
        NumberCase{"inRangeLeavesQuietly", "plcAddress", "", "255", true, "255", {}, false},
        NumberCase{"emptyNeedsAValue",
                   "plcAddress",
                   "",
                   "",
                   true,
                   "",
                   {"PLC Address needs a value."},
                   true},
        NumberCase{
            "onTimerEmpty", "onTimer", "", "", true, "", {"Radio ON Time needs a value."}, true},
        NumberCase{
            "offTimerEmpty", "offTimer", "", "", true, "", {"Radio OFF Time needs a value."}, true},
        NumberCase{"onTimerTooHigh",
                   "onTimer",
                   "",
                   "2567",
                   false,
                   "255",
                   {"Radio ON Time: 256 is too high. Range is 0-255"},
                   false},
        NumberCase{
            "offTimerTakesTheRegistersTop", "offTimer", "", "65535", true, "65535", {}, false},
        NumberCase{"offTimerAboveTheRegister",
                   "offTimer",
                   "",
                   "655361",
                   false,
                   "65535",
                   {"Radio OFF Time: 65536 is too high. Range is 0-65535"},
                   false},
        NumberCase{
            "offTimerBetweenOldBoundsIsFine", "offTimer", "", "64000", true, "64000", {}, false},
        NumberCase{"hugeNumberIsTooHigh",
                   "offTimer",
                   "99999999999999999999",
                   "1",
                   false,
                   "65535",
                   {"Radio OFF Time: 99999999999999999999 is too high. Range is 0-65535"},
                   false},
        NumberCase{"zerosBecomeOneZero", "onTimer", "00", "5", false, "05", {}, false},
        NumberCase{"otherLeadingZerosStay", "onTimer", "007", "1", false, "0071", {}, false},
        NumberCase{"onlyDigitsAndBackspace", "onTimer", "", "1a-2 \b3", false, "13", {}, false},
        NumberCase{
            "escRestoresTheEntryText", "plcAddress", "17", "45\x1b", false, "17", {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IoDialog, KeysMarkAChangeButEscDoesNot) {
  EXPECT_FALSE(dialog.hasUnsavedChanges());
  enter("plcAddress").typeKey(kEsc);
  enter("startTime").typeKey(kEsc);
  EXPECT_FALSE(dialog.hasUnsavedChanges());
  enter("onTimer").typeKey('x');  // refused, still a change
  EXPECT_TRUE(dialog.hasUnsavedChanges());
  dialog.hide();
  dialog.show();
  EXPECT_FALSE(dialog.hasUnsavedChanges());
  // The clock box shows the PC's time, read-only, while the PC clock is ticked: a key there is
  // no change. Unticked, the box is the user's.
  enter("currentTime").typeKey('1');
  EXPECT_FALSE(dialog.hasUnsavedChanges());
  dialog.usePCClock.click();
  enter("currentTime").typeKey('1');
  EXPECT_TRUE(dialog.hasUnsavedChanges());
}

// Esc undoes the edit of the box it is pressed in; pressed where there is nothing to undo (a
// box unchanged since entered, the box showing the PC's time, or any other control) it closes
// the dialog as its close button does.
struct EscCase {
  const char* name;
  const char* box;  // "" : another control has the focus
  std::string typed;
  bool firstEscCloses;
};

class IoEsc : public IoDialog, public ::testing::WithParamInterface<EscCase> {};

TEST_P(IoEsc, TheFirstEscUndoesTheBoxAndTheNextClosesTheDialog) {
  const EscCase& c = GetParam();
  if (std::string(c.box).empty()) {
    dialog.escapePressed();
    EXPECT_FALSE(dialog.visible());
    return;
  }
  Edit& box = enter(c.box);
  const std::string atEntry = box.text();
  box.typeText(c.typed);
  box.typeKey(kEsc);
  EXPECT_EQ(box.text(), atEntry);
  EXPECT_EQ(dialog.visible(), !c.firstEscCloses);
  box.typeKey(kEsc);
  EXPECT_FALSE(dialog.visible());
  EXPECT_TRUE(dialogs.texts().empty());
}

INSTANTIATE_TEST_SUITE_P(Boxes, IoEsc,
                         ::testing::Values(EscCase{"numberBoxUnchanged", "plcAddress", "", true},
                                           EscCase{"numberBoxEdited", "onTimer", "5", false},
                                           EscCase{"timeBoxUnchanged", "startTime", "", true},
                                           EscCase{"timeBoxEdited", "startTime", "1", false},
                                           EscCase{"clockBoxShowingThePcTime", "currentTime", "1",
                                                   true},
                                           EscCase{"anotherControl", "", "", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A radio shown, polled or read sets the selectors while the dialog is hidden: no edit of the
// user's, so the main window must not ask to save it.
TEST_F(IoDialog, SelectorsSetWhileTheDialogIsHiddenAreNoChange) {
  dialog.show();
  dialog.hide();
  dialog.emulationMode.setItemIndex(3);
  dialog.sleepMode.setItemIndex(1);
  EXPECT_FALSE(dialog.hasUnsavedChanges());
  dialog.show();
  dialog.emulationMode.setItemIndex(2);
  EXPECT_TRUE(dialog.hasUnsavedChanges());
  dialog.changesTaken();
  EXPECT_FALSE(dialog.hasUnsavedChanges());
}

TEST_F(IoDialog, SelectorClicksMarkAChange) {
  for (auto click : std::vector<std::function<void()>>{
           [&] { dialog.emulationMode.setItemIndex(3); }, [&] { dialog.sleepMode.setItemIndex(1); },
           [&] { dialog.mainSerialPort.userSelect(2); }}) {
    dialog.hide();
    dialog.show();
    click();
    EXPECT_TRUE(dialog.hasUnsavedChanges());
  }
}

TEST_F(IoDialog, EscInATimeBoxRestoresOnlyThatBox) {
  dialog.usePCClock.click();  // the clock box is the user's
  Edit& current = enter("currentTime");
  const std::string atEntry = current.text();
  current.setText("23:59");
  dialog.startTime.setText("07:45");
  current.typeKey(kEsc);
  EXPECT_EQ(current.text(), atEntry);
  EXPECT_EQ(dialog.startTime.text(), "07:45");
}

// The "hh:mm" form is the boxes' input mask: two digits, the colon, two digits, blanks for
// positions not filled. The key filter leaves the keys to it (the view's edit applies the mask).
TEST_F(IoDialog, TimeBoxesAreMaskedHoursAndMinutes) {
  EXPECT_EQ(dialog.startTime.editMask, "99:99; ");
  EXPECT_EQ(dialog.currentTime.editMask, "99:99; ");
  EXPECT_EQ(values.startTime.text(), "06:00");
  TioExpansionValues fresh;
  EXPECT_EQ(fresh.currentTime.text(), "  :  ");
}

struct EnableCase {
  int emulation;
  int sleep;
  bool plc, start, on, off;
};

class IoEnabling : public IoDialog, public ::testing::WithParamInterface<EnableCase> {};

TEST_P(IoEnabling, PositionsEnableTheirBoxes) {
  const EnableCase& c = GetParam();
  dialog.plcAddress.setText("42");
  dialog.emulationMode.setItemIndex(c.emulation);
  dialog.sleepMode.setItemIndex(c.sleep);
  EXPECT_EQ(dialog.plcAddress.enabled(), c.plc);
  EXPECT_EQ(dialog.startTime.enabled(), c.start);
  EXPECT_EQ(dialog.onTimer.enabled(), c.on);
  EXPECT_EQ(dialog.offTimer.enabled(), c.off);
  EXPECT_EQ(dialog.plcAddress.text(), "42");  // disabling keeps the text
}

INSTANTIATE_TEST_SUITE_P(Cases, IoEnabling,
                         ::testing::Values(EnableCase{0, 0, false, false, false, false},
                                           EnableCase{1, 1, false, false, true, false},
                                           EnableCase{2, 2, true, true, true, true},
                                           EnableCase{3, 0, true, false, false, false}));

TEST_F(IoDialog, DefaultsRestoreTheFactorySettingsAndClearTheMark) {
  dialog.plcAddress.setText("99");
  dialog.mainSerialPort.setItemIndex(2);
  dialog.startTime.setText("11:11");
  dialog.onTimer.setText("1");
  dialog.offTimer.setText("2");
  dialog.usePCClock.setChecked(false);
  dialog.defaults.click();
  EXPECT_EQ(dialog.emulationMode.itemIndex(), 0);
  EXPECT_EQ(dialog.plcAddress.text(), "0");
  EXPECT_EQ(dialog.mainSerialPort.text(), "232");
  EXPECT_EQ(dialog.sleepMode.itemIndex(), 0);
  EXPECT_EQ(dialog.startTime.text(), "06:00");
  EXPECT_EQ(dialog.onTimer.text(), "10");
  EXPECT_EQ(dialog.offTimer.text(), "100");
  EXPECT_TRUE(dialog.usePCClock.checked());
  EXPECT_FALSE(dialog.plcAddress.enabled());
  EXPECT_FALSE(dialog.offTimer.enabled());
  EXPECT_FALSE(dialog.hasUnsavedChanges());
}

// What Set Radio writes while the PC clock is ticked is the PC's time: the box shows it, kept
// current, and cannot be typed in; the time the box held (the radio's clock as read, or the
// user's) comes back when the tick is taken off.
TEST_F(IoDialog, WhileThePcClockIsTickedTheClockBoxShowsThePcTime) {
  const std::string first = hoursMinutes(clock.t);  // 12:34 in UTC
  EXPECT_EQ(dialog.currentTime.text(), first);
  EXPECT_TRUE(dialog.usePCClock.checked());
  EXPECT_TRUE(dialog.currentTime.readOnly());
  EXPECT_TRUE(dialog.currentTime.enabled());  // Esc and the tooltip keep working there
  EXPECT_FALSE(dialog.setCurrentTime.enabled());
  EXPECT_TRUE(dialog.pcClockTick.enabled());

  clock.t += std::chrono::minutes(10);
  const std::string later = hoursMinutes(clock.t);
  dialog.pcClockTick.fire();
  EXPECT_EQ(dialog.currentTime.text(), later);

  // A radio read while ticked: kept, the PC's time stays on show.
  dialog.currentTime.setText("08:09");
  EXPECT_EQ(dialog.currentTime.text(), later);
  EXPECT_FALSE(dialog.hasUnsavedChanges());

  dialog.usePCClock.click();
  EXPECT_EQ(dialog.currentTime.text(), "08:09");
  EXPECT_FALSE(dialog.currentTime.readOnly());
  EXPECT_TRUE(dialog.setCurrentTime.enabled());
  EXPECT_FALSE(dialog.pcClockTick.enabled());
  dialog.setCurrentTime.click();
  EXPECT_EQ(dialog.currentTime.text(), later);

  // Each showing ticks the PC clock again; the ticker runs only while the dialog shows.
  dialog.currentTime.setText("07:00");
  dialog.hide();
  EXPECT_FALSE(dialog.pcClockTick.enabled());
  dialog.show();
  EXPECT_TRUE(dialog.usePCClock.checked());
  EXPECT_EQ(dialog.currentTime.text(), later);
  dialog.usePCClock.click();
  EXPECT_EQ(dialog.currentTime.text(), "07:00");
}

TEST_F(IoDialog, AClockBoxThatHeldNoTimeKeepsThePcTimeWhenUnticked) {
  TioExpansionValues fresh;
  Tqvez70sRegs other{"WQX-Z70 Configuration", fresh, clock, dialogs};
  other.create();
  other.show();
  EXPECT_EQ(fresh.currentTime.text(), hoursMinutes(clock.t));
  other.usePCClock.click();
  EXPECT_EQ(fresh.currentTime.text(), hoursMinutes(clock.t));
  EXPECT_FALSE(fresh.currentTime.readOnly());
}

TEST_F(IoDialog, ApplyOnlyHidesAndTheSizeKeepsTheButtonsInside) {
  dialog.offTimer.setText("300");
  dialog.save.click();
  EXPECT_FALSE(dialog.visible());
  EXPECT_EQ(values.offTimer.text(), "300");
  EXPECT_EQ(dialog.caption(), "WQX-Z70 Configuration");
  EXPECT_EQ(dialog.minWidth(), dialog.save.left() + dialog.save.width() + 5);
  EXPECT_EQ(dialog.minHeight(), dialog.save.top() + dialog.save.height() + 5);
  EXPECT_GE(dialog.width(), dialog.minWidth());
  EXPECT_GE(dialog.height(), dialog.minHeight());
}

TEST_F(IoDialog, TextsAndHints) {
  EXPECT_EQ(dialog.emulationMode.items(),
            (std::vector<std::string>{"No Emulation (Radio Only)", "Point to Point I/O",
                                      "Modicon PLC", "Allen Bradley PLC"}));
  EXPECT_EQ(dialog.sleepMode.items(),
            (std::vector<std::string>{"Off", "Wakeup on PLC poll", "Programmable"}));
  EXPECT_EQ(dialog.mainSerialPort.items(), (std::vector<std::string>{"232", "485", "422"}));
  EXPECT_EQ(dialog.emulationMode.caption(), "Emulation Mode");
  EXPECT_EQ(dialog.sleepMode.caption(), "Sleep Mode");
  EXPECT_EQ(dialog.lPLCAddress.caption(), "PLC Address");
  EXPECT_EQ(dialog.lOFFTimer.caption(), "Radio OFF Time");
  EXPECT_EQ(dialog.setCurrentTime.caption(), "Current Time");
  EXPECT_EQ(dialog.usePCClock.caption(), "Use PC clock");
  EXPECT_EQ(dialog.save.caption(), "Apply");
  EXPECT_EQ(dialog.plcAddress.hint(), "Enter PLC address for this radio, range 0 to 255");
  EXPECT_EQ(dialog.onTimer.hint(), "Time on after wake up. Range 0 to 255 seconds");
  EXPECT_EQ(dialog.offTimer.hint(), "Sleep time after ON time expires. Range 0 to 65535 seconds");
}

}  // namespace
}  // namespace z70
