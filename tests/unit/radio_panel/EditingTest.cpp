// Editing the panel: range checks, key filter, leaving fields, Defaults, the selectors'
// interplay and the changes mark.

#include <gtest/gtest.h>

#include "PanelFixture.h"

namespace z70::test {
namespace {

using Texts = std::vector<std::string>;

// The name has to be that of an edit field: the result of the cast is followed without a check, so
// a list or an unknown name cannot be used here.
Edit& editNamed(Panel& p, const std::string& name) {
  return *dynamic_cast<Edit*>(p.form.find(name));
}

// ---- Range checks on change

struct RangeCase {
  std::string field;
  std::string text;
  // The form is being filled by the program, which lowers the smallest group ID from 1 to 0.
  bool filling;
  Texts messages;
  // The text after the check; it differs from the one set where a row of zeros is shortened to
  // "0".
  std::string after;
  bool valid;
};

// Each range is tried at its limit and just above. While the form is filled, the group ID's
// message names the wider range 0-63. The last number has eleven digits and does not fit a 32-bit
// integer, so it ends in the conversion message like a letter does.
const RangeCase kRangeCases[] = {
    {"groupID", "70", false, {"Group ID: 70 is too high. Range is 1-63"}, "70", false},
    {"groupID", "63", false, {}, "63", true},
    {"groupID", "2", false, {}, "2", true},
    {"groupID", "0", false, {"Group ID: 0 is too low. Range is 1-63"}, "0", false},
    {"groupID", "0", true, {}, "0", true},
    {"groupID", "64", true, {"Group ID: 64 is too high. Range is 0-63"}, "64", false},
    // Zeros are rewritten as "0", which checks the field once more.
    {"groupID",
     "000",
     false,
     {"Group ID: 000 is too low. Range is 1-63", "Group ID: 0 is too low. Range is 1-63"},
     "0",
     false},
    {"securityID", "65534", false, {}, "65534", true},
    {"securityID",
     "65535",
     false,
     {"Security ID: 65535 is too high. Range is 0-65534"},
     "65535",
     false},
    {"securityID", "00", false, {}, "0", true},
    {"flushTime", "6553", false, {}, "6553", true},
    {"flushTime", "6554", false, {"Flush Time: 6554 is too high. Range is 0-6553"}, "6554", false},
    {"radioID", "254", false, {}, "254", true},
    {"radioID", "255", false, {"Radio ID: 255 is too high. Range is 0-254"}, "255", false},
    {"radioID", "000", false, {}, "0", true},
    {"retries", "255", false, {}, "255", true},
    {"retries", "256", false, {"Retries: 256 is too high. Range is 0-255"}, "256", false},
    {"masterID", "255", false, {}, "255", true},
    {"masterID", "999", false, {"Master ID: 999 is too high. Range is 0-255"}, "999", false},
    // Only reachable when the key filter is bypassed: the conversion error, nothing else.
    {"radioID", "x", false, {"'x' is not a valid integer value."}, "x", false},
    {"groupID",
     "99999999999",
     false,
     {"'99999999999' is not a valid integer value."},
     "99999999999",
     false},
};

class RangeCheck : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeCheck, MessagesLetterForLetter) {
  const RangeCase& c = GetParam();
  Panel p;
  p.form.roaming.setItemIndex(1);  // so masterID is a normal field
  Edit& field = editNamed(p, c.field);
  p.editor.fillingForm = c.filling;
  // Starts from the opposite of the expected result, so the check must really write the flag for
  // the row to pass.
  p.editor.parmsValid = !c.valid;
  field.setText(c.text);
  EXPECT_EQ(p.dialogs.texts(), c.messages);
  EXPECT_EQ(field.text(), c.after);
  EXPECT_EQ(p.editor.parmsValid, c.valid);
}

INSTANTIATE_TEST_SUITE_P(Fields, RangeCheck, ::testing::ValuesIn(kRangeCases));

TEST(RangeCheckEmpty, AnEmptyFieldIsNotChecked) {
  Panel p;
  // The flag is tried from both sides: an empty field neither sets it nor clears it. The missing
  // value is told later, when the field is left or Set Radio is clicked.
  p.editor.parmsValid = false;
  p.form.groupID.setText("");
  EXPECT_EQ(p.dialogs.count(), 0u);
  EXPECT_FALSE(p.editor.parmsValid);
  p.editor.parmsValid = true;
  // Called directly, without a change of text, to show that the check itself skips an empty field.
  p.editor.checkRange("Group ID", p.form.groupID, 1, 63);
  EXPECT_TRUE(p.editor.parmsValid);
}

// Typing 7 then 0 keeps 70 without a message while the user types; leaving the field shows
// the message for 70; Set Radio repeats it and sends nothing.
TEST(RangeCheckTyped, SetRadioRechecksTheGroupID) {
  Panel p;
  p.enter(p.form.groupID);
  // Selects the "1" the field starts with, so the typed digits replace it and give 70 rather than
  // 170 or 701.
  p.form.groupID.setSelection(0, 1);
  p.form.groupID.typeText("70");
  EXPECT_EQ(p.form.groupID.text(), "70");
  EXPECT_TRUE(p.dialogs.texts().empty());
  // The check has run while typing and marked the parameters invalid; just its message is held
  // back until the field is left.
  EXPECT_FALSE(p.editor.parmsValid);
  p.leave();
  EXPECT_EQ(p.dialogs.texts(), Texts{"Group ID: 70 is too high. Range is 1-63"});
  // Leaving does not put a valid value back. The 70 stays, so Set Radio has to find it again by
  // itself.
  p.dialogs.clear();
  p.form.ok.click();
  EXPECT_EQ(p.dialogs.texts(), Texts{"Group ID: 70 is too high. Range is 1-63"});
  EXPECT_TRUE(p.seamCalls.empty());
}

// Typed values out of range, too high and too low alike, are told once, when the field is
// left; nothing while typing.
TEST(RangeCheckTyped, TooHighAndTooLowAreToldWhenTheFieldIsLeft) {
  struct Case {
    const char* field;
    const char* typed;
    std::string message;
  };
  // The values typed here go through the key filter and are therefore plain digits. The last row
  // is in range and shows that leaving is silent then.
  const Case cases[] = {
      {"retries", "999", "Retries: 999 is too high. Range is 0-255"},
      {"groupID", "0", "Group ID: 0 is too low. Range is 1-63"},
      {"masterID", "300", "Master ID: 300 is too high. Range is 0-255"},
      {"radioID", "255", "Radio ID: 255 is too high. Range is 0-254"},
      {"securityID", "65535", "Security ID: 65535 is too high. Range is 0-65534"},
      {"flushTime", "7000", "Flush Time: 7000 is too high. Range is 0-6553"},
      {"retries", "25", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.typed);
    Panel p;
    // The mode is chosen before roaming, as position 0 would lock the roaming selector and the
    // master ID with it.
    p.form.radioMode.setItemIndex(1);  // a slave bound to a master: masterID takes keys
    p.form.roaming.setItemIndex(1);
    Edit& field = editNamed(p, c.field);
    ASSERT_TRUE(field.enabled());
    p.enter(field);
    // Everything is selected so that the first key replaces the old value; the result is then the
    // typed text whatever the field held.
    field.setSelection(0, static_cast<int>(field.text().size()));
    field.typeText(c.typed);
    EXPECT_TRUE(p.dialogs.texts().empty()) << ::testing::PrintToString(p.dialogs.texts());
    p.leave();
    EXPECT_EQ(p.dialogs.texts(), c.message.empty() ? Texts{} : Texts{c.message});
    // A value out of range is told but left in the field for the user to correct.
    EXPECT_EQ(field.text(), c.typed);
  }
}

// ---- Leaving a field

struct ExitCase {
  std::string field;
  std::string text;  // set while the field has the focus
  Texts messages;
  std::string after;
  // The focus returns to the field instead of staying on the control the user went to.
  bool focusBack;
};

// What an empty field gets depends on the field. The group fields and the retries return to "1"
// and take the focus back. The master ID gets "0" and the radio ID "254", and the user may go on.
// The lists and the radio name have nothing to restore, so they keep their text and hold the
// focus. A number out of range is told without holding the user.
const ExitCase kExitCases[] = {
    {"groupID", "", {"Group ID needs a value."}, "1", true},
    {"securityID", "", {"Security ID needs a value."}, "1", true},
    {"flushTime", "", {"Flush Time needs a value."}, "1", true},
    {"retries", "", {"Retries needs a value."}, "1", true},
    {"groupID", "70", {"Group ID: 70 is too high. Range is 1-63"}, "70", false},
    {"groupID", "5", {}, "5", false},
    {"securityID", "9", {}, "9", false},
    {"rfband", "", {"RF Band needs a value."}, "", true},
    {"rfband", "7", {}, "7", false},
    {"rfband", "2a", {"RF Band needs a value."}, "2a", true},
    {"radioName", "", {"Radio Name needs a value."}, "", true},
    {"radioName", "Pump 3", {}, "Pump 3", false},
    {"masterID", "", {"Master ID needs a value."}, "0", false},
    {"masterID", "12", {}, "12", false},
    {"baudRate", "1234", {"Baud rate needs a value."}, "1234", true},
    {"baudRate", "", {"Baud rate needs a value."}, "", true},
    {"baudRate", "  9600", {}, "  9600", false},
    {"baudRate", "19200", {}, "19200", false},
    {"radioID", "", {"Radio ID needs a value."}, "254", false},
    {"radioID", "17", {}, "17", false},
};

class LeavingAField : public ::testing::TestWithParam<ExitCase> {};

TEST_P(LeavingAField, MessageRestoredValueAndFocus) {
  const ExitCase& c = GetParam();
  Panel p;
  // Roaming is switched on because the master ID is locked without it and could not be entered.
  p.form.roaming.setItemIndex(1);
  Control& field = *p.form.find(c.field);
  p.enter(field);
  if (auto* e = dynamic_cast<Edit*>(&field)) e->setText(c.text);
  // A list is changed the way a user types into it, not by choosing an entry, as this is how a
  // text outside the list gets in.
  if (auto* cb = dynamic_cast<ComboBox*>(&field)) cb->userEdited(c.text);
  // Changing the text may already have brought a message; the rows hold those of leaving the
  // field.
  p.dialogs.clear();
  p.leave();
  EXPECT_EQ(p.dialogs.texts(), c.messages);
  const auto* e = dynamic_cast<Edit*>(&field);
  // The field is either an edit or a list; the first cast gives null for a list, and the text is
  // then taken from the second.
  EXPECT_EQ(e ? e->text() : dynamic_cast<ComboBox*>(&field)->text(), c.after);
  EXPECT_EQ(p.form.activeControl() == &field, c.focusBack);
}

INSTANTIATE_TEST_SUITE_P(Fields, LeavingAField, ::testing::ValuesIn(kExitCases));

TEST(LeavingAFieldValidity, EmptyGroupFieldLeavesTheParametersInvalid) {
  Panel p;
  p.enter(p.form.securityID);
  p.form.securityID.setText("");
  p.leave();
  EXPECT_EQ(p.form.securityID.text(), "1");
  // The "1" put back is valid, but the user did not enter it, so leaving still counts as a
  // failure.
  EXPECT_FALSE(p.editor.parmsValid);
}

// ---- Radio ID changes of a radio in a project

struct RadioIDCase {
  std::string name;
  TconfigMode mode;
  std::string typed;
  // A disabled field stands for an ID changed by the program, since the user cannot type into it.
  bool fieldEnabled;
  Dialogs::Answer answer;
  std::string after;
  Texts questions;
  // Calls to the project caused by leaving the field; those made while setting up are cleared
  // before.
  std::vector<std::string> projectCalls;
  std::vector<std::string> seamCalls;
};

const std::string kQuestion =
    "Either set the radio with this new ID, or DO NOT change Radio ID. Set radio now?";

// The project lists radios 3 and 5, and radio 3 is the current one. In the project layout a free
// ID such as 9 is simply kept, while 5 is taken and the field returns to 3. During discovery a
// free ID needs the user's consent, because the radio still answers to its old one: Cancel brings
// 3 back, Yes saves and sends. A taken ID is turned down before any question. A change made by the
// program is passed on without asking.
const RadioIDCase kRadioIDCases[] = {
    {"projectKeepsNewID", cfgProject, "9", true, Dialogs::Answer::Cancel, "9", {}, {}, {}},
    {"projectTakenID", cfgProject, "5", true, Dialogs::Answer::Cancel, "3", {}, {}, {}},
    {"projectSameID", cfgProject, "3", true, Dialogs::Answer::Cancel, "3", {}, {}, {}},
    {"projectNotANumber", cfgProject, "x", true, Dialogs::Answer::Cancel, "3", {}, {}, {}},
    {"discoveryCancel", cfgDiscovery, "9", true, Dialogs::Answer::Cancel, "3", {kQuestion}, {}, {}},
    {"discoveryYes",
     cfgDiscovery,
     "9",
     true,
     Dialogs::Answer::Yes,
     "9",
     {kQuestion},
     {"save renumbered", "tree 2"},
     // The radio is dialled under the ID it answers to, and written with the section's new one.
     {"setRenumbered 3/1 as 9"}},
    {"discoveryTakenID", cfgDiscovery, "5", true, Dialogs::Answer::Yes, "3", {}, {}, {}},
    {"discoveryByProgram",
     cfgDiscovery,
     "9",
     false,
     Dialogs::Answer::Cancel,
     "9",
     {},
     {"renumber"},
     {}},
};

class RadioIDExit : public ::testing::TestWithParam<RadioIDCase> {};

TEST_P(RadioIDExit, FollowsTheProject) {
  const RadioIDCase& c = GetParam();
  Panel p(true);
  p.project.current = TpollEntry{3, 1};
  p.project.listed = {3, 5};
  // Set before the layout changes and before the field is entered, so 3 is the old ID that a
  // refusal goes back to.
  p.form.radioID.setText("3");
  p.mode = c.mode;
  // In discovery monitoring is running, and it counts as a running task, so both flags go
  // together.
  p.busy = p.monitoringOn = c.mode == cfgDiscovery;
  p.enter(p.form.radioID);
  p.form.radioID.setText(c.typed);
  // Disabled after the field was entered and changed, so that leaving it still takes place.
  p.form.radioID.setEnabled(c.fieldEnabled);
  p.dialogs.clear();
  p.project.calls.clear();
  p.dialogs.answer(c.answer);
  p.leave();
  EXPECT_EQ(p.form.radioID.text(), c.after);
  std::vector<std::string> questions;
  // Only the question is picked out. Other messages of leaving, such as one about a text that is
  // no number, are not what these rows are about.
  for (const auto& s : p.dialogs.shown())
    if (s.kind == ScriptedDialogs::Kind::ErrorYesCancel) questions.push_back(s.text);
  EXPECT_EQ(questions, c.questions);
  EXPECT_EQ(p.project.calls, c.projectCalls);
  EXPECT_EQ(p.seamCalls, c.seamCalls);
}

INSTANTIATE_TEST_SUITE_P(Modes, RadioIDExit, ::testing::ValuesIn(kRadioIDCases),
                         [](const auto& info) { return info.param.name; });

// Yes to "Set radio now?" while the project refuses the move: the field shows the radio's ID
// again and nothing is sent.
TEST(RadioIDExitRefused, KeepsTheIdAndSetsNothing) {
  Panel p(true);
  p.project.current = TpollEntry{3, 1};
  p.project.listed = {3, 5};
  // The project turns the new ID down when it is asked to save it.
  p.project.saveRenumbered = false;
  p.form.radioID.setText("3");
  p.mode = cfgDiscovery;
  p.busy = p.monitoringOn = true;
  p.enter(p.form.radioID);
  p.form.radioID.setText("9");
  p.project.calls.clear();
  p.dialogs.answer(Dialogs::Answer::Yes);
  p.leave();
  EXPECT_EQ(p.form.radioID.text(), "3");
  // The save was tried and nothing followed: without it there is no "tree 2" and no write, because
  // the radio would otherwise get an ID that the project does not know.
  EXPECT_EQ(p.project.calls, (std::vector<std::string>{"save renumbered"}));
  EXPECT_TRUE(p.seamCalls.empty());
}

// ---- Key filter

struct KeyCase {
  std::string field;
  std::string start;
  // Control characters go through the same filter as the digits, so Esc and Backspace have to be
  // let through or handled there.
  std::string keys;  // typed one by one; \x1b is Esc, \b Backspace
  std::string after;
};

// Refused keys leave no trace: "0.5" typed behind 12 gives 1205, with the point gone and both
// digits kept. Esc brings back the text from entering the field, whatever was typed since. The
// radio name takes letters, spaces and points, but Esc works there too. A leading zero as in "01"
// is not tidied up while typing.
const KeyCase kKeyCases[] = {
    {"groupID", "", "1a2", "12"},
    {"groupID", "", "-+ .", ""},
    {"groupID", "45", "\b7", "47"},
    {"groupID", "45", "9\x1b", "45"},
    {"securityID", "10", "x\x1b", "10"},
    {"flushTime", "12", "0.5", "1205"},
    {"flushTime", "12", "3\x1b", "12"},
    {"radioID", "1", "2z", "12"},
    {"retries", "5", "0\x1b", "5"},
    {"masterID", "0", "a1", "01"},
    {"radioName", "", "Pump 3.a", "Pump 3.a"},
    {"radioName", "Old", "er\x1b", "Old"},
};

class KeyFilter : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyFilter, DigitsOnlyAndEscRestores) {
  const KeyCase& c = GetParam();
  Panel p;
  p.form.radioMode.setItemIndex(1);  // a slave bound to a master ID: every field editable
  p.form.roaming.setItemIndex(1);
  Edit& field = editNamed(p, c.field);
  // The start text is set before the field is entered, as the text at that moment is what Esc
  // restores.
  field.setText(c.start);
  p.enter(field);
  // Puts the caret behind the last character, so keys are added and Backspace removes the last
  // digit.
  field.setSelection(static_cast<int>(c.start.size()), 0);
  field.typeText(c.keys);
  EXPECT_EQ(field.text(), c.after);
}

INSTANTIATE_TEST_SUITE_P(Fields, KeyFilter, ::testing::ValuesIn(kKeyCases));

TEST(KeyFilterLists, ListsTakeDigitsAndEscRestoresTheirText) {
  Panel p;
  for (ComboBox* cb : {&p.form.rfband, &p.form.baudRate}) {
    const std::string before = cb->text();
    p.enter(*cb);
    // The result is the key that goes on to the list, and 0 means it was swallowed. Esc gives 0 as
    // well, because the filter has dealt with it by restoring the text.
    EXPECT_EQ(cb->keyPress('4'), '4');
    EXPECT_EQ(cb->keyPress('x'), 0);
    EXPECT_EQ(cb->keyPress('\b'), '\b');
    cb->userEdited("123");
    EXPECT_EQ(cb->keyPress(27), 0);
    EXPECT_EQ(cb->text(), before) << cb->name();
    p.leave();
  }
}

// ---- Defaults

TEST(Defaults, FactoryValuesForEveryRadioParameter) {
  // Type 0, type 1 and no type at all, since Defaults treats a missing type differently from a
  // chosen one.
  for (int type : {0, 1, -1}) {
    Panel p;
    PanelForm& f = p.form;
    // From here on, each radio parameter gets a value other than its factory one, so a parameter
    // that Defaults forgets is noticed.
    f.radioID.setText("9");
    f.radioMode.setItemIndex(2);
    // Roaming goes first; otherwise the master ID would be locked at "0" and the 4 would prove
    // nothing.
    f.roaming.setItemIndex(1);
    f.masterID.setText("4");
    f.baudRate.setItemIndex(0);
    f.dataBits.setItemIndex(0);
    f.stopBits.setItemIndex(1);
    f.parity.setItemIndex(2);
    f.handShaking.setItemIndex(1);
    f.protocol.setItemIndex(2);
    f.bufferMode.setItemIndex(1);
    f.retries.setText("3");
    f.radioType.setItemIndex(type);
    f.groupID.setText("22");
    p.parms.blockedValues[0] = "915.0";
    // Set after the radio type, because choosing type 0 loads the I/O dialog's defaults. If
    // Defaults chose the type anew, this 77 would be in danger.
    p.ioValues.plcAddress.setText("77");
    p.dialogs.clear();
    f.defaults.click();
    EXPECT_EQ(f.radioID.text(), "1");
    EXPECT_EQ(f.radioMode.itemIndex(), 1);
    EXPECT_EQ(f.roaming.itemIndex(), 0);
    EXPECT_EQ(f.masterID.text(), "0");
    // Roaming at position 0 also locks the master ID, so the selectors act on each other here just
    // as they do for a user.
    EXPECT_FALSE(f.masterID.enabled());
    EXPECT_EQ(f.baudRate.text(), "9600");
    EXPECT_EQ(f.dataBits.itemIndex(), 1);
    EXPECT_EQ(f.stopBits.itemIndex(), 0);
    EXPECT_EQ(f.parity.itemIndex(), 0);
    EXPECT_EQ(f.handShaking.itemIndex(), 0);
    EXPECT_EQ(f.protocol.itemIndex(), 0);
    EXPECT_EQ(f.bufferMode.itemIndex(), 0);
    EXPECT_EQ(f.retries.text(), "50");
    // No type selected: the second type. A selected type stays.
    EXPECT_EQ(f.radioType.itemIndex(), type < 0 ? 1 : type);
    // The mark for filling must be gone afterwards, or a group ID of 0 would go on passing on
    // change.
    EXPECT_FALSE(p.editor.fillingForm);
    // Group parameters, blocked frequencies and I/O settings are not touched.
    EXPECT_EQ(f.groupID.text(), "22");
    EXPECT_EQ(p.parms.blockedValues[0], "915.0");
    EXPECT_EQ(p.ioValues.plcAddress.text(), "77");
    EXPECT_EQ(p.dialogs.count(), 0u);
  }
}

TEST(Defaults, MarkChangesWhenTheButtonIsShown) {
  Panel p;
  // The caption changes only while the button is shown, which it is outside the local layout.
  p.form.newRadio.setVisible(true);
  p.form.defaults.click();
  EXPECT_EQ(p.form.newRadio.caption(), "Save Radio");
}

// ---- Radio mode, roaming, master ID and radio type

TEST(Interplay, RoamingDecidesTheMasterID) {
  Panel p;
  p.form.radioMode.setItemIndex(1);
  p.form.roaming.setItemIndex(1);
  EXPECT_TRUE(p.form.masterID.enabled());
  p.form.masterID.setText("12");
  p.form.roaming.setItemIndex(0);
  EXPECT_FALSE(p.form.masterID.enabled());
  EXPECT_EQ(p.form.masterID.text(), "0");
  // Switching roaming back on unlocks the field but does not bring the 12 back; it was lost when
  // roaming was switched off.
  p.form.roaming.setItemIndex(1);
  EXPECT_TRUE(p.form.masterID.enabled());
  EXPECT_EQ(p.form.masterID.text(), "0");
}

struct ModeCase {
  TconfigMode mode;
  int position;
  // False stands for locked radio controls, which also keeps the group parameters and roaming
  // locked.
  bool radioModeEnabled;
  bool groupEnabled;
  bool roamingEnabled;
};

// In the local layout the group parameters can be edited in each of the three modes. In the
// project and discovery layouts that holds for position 0 alone, so one radio decides for the
// group. Roaming is the reverse: position 0 has no use for it. The rows with a locked mode
// selector show that the lock wins over both rules.
const ModeCase kModeCases[] = {
    {cfgLocal, 0, true, true, false},     {cfgLocal, 1, true, true, true},
    {cfgLocal, 2, true, true, true},      {cfgLocal, 1, false, false, false},
    {cfgProject, 0, true, true, false},   {cfgProject, 1, true, false, true},
    {cfgProject, 2, true, false, true},   {cfgDiscovery, 0, true, true, false},
    {cfgDiscovery, 1, true, false, true}, {cfgDiscovery, 0, false, false, false},
};

class RadioModeInterplay : public ::testing::TestWithParam<ModeCase> {};

TEST_P(RadioModeInterplay, GroupParametersAndRoaming) {
  const ModeCase& c = GetParam();
  Panel p;
  p.mode = c.mode;
  p.form.radioMode.setEnabled(c.radioModeEnabled);
  // With roaming on, the master ID is usable whenever the roaming selector is, so both can be
  // checked against one column.
  p.form.roaming.setItemIndex(1);
  // Moves to another position first, so that the next line is a real change and runs the
  // selector's handler: 0 is reached from 1, and 1 or 2 from 0.
  p.form.radioMode.setItemIndex(c.position == 0 ? 1 : 0);
  p.form.radioMode.setItemIndex(c.position);
  for (Control* g : std::initializer_list<Control*>{
           &p.form.groupID, &p.form.securityID, &p.form.rfband, &p.form.flushTime,
           &p.form.reTXBroadcasts, &p.form.repeaters, &p.form.Blocked})
    EXPECT_EQ(g->enabled(), c.groupEnabled) << g->name();
  EXPECT_EQ(p.form.roaming.enabled(), c.roamingEnabled);
  EXPECT_EQ(p.form.masterID.enabled(), c.roamingEnabled);
}

INSTANTIATE_TEST_SUITE_P(Layouts, RadioModeInterplay, ::testing::ValuesIn(kModeCases));

TEST(Interplay, RadioModeShowsInTheProjectOutsideTheLocalLayout) {
  Panel p(true);
  p.project.current = TpollEntry{3, 1};
  p.form.radioMode.setItemIndex(2);
  // There is a current radio, yet the project hears nothing: in the local layout the panel
  // describes the connected radio and not one of the project.
  EXPECT_EQ(p.project.calls, std::vector<std::string>{});
  p.mode = cfgProject;
  p.form.radioMode.setItemIndex(1);
  EXPECT_EQ(p.project.calls, std::vector<std::string>{"mode 1"});
}

TEST(Interplay, RadioTypeDecidesTheSetupButton) {
  Panel p(true);
  p.project.current = TpollEntry{3, 1};
  // A value other than the default, so that its return to 0 shows that choosing type 0 has loaded
  // the defaults.
  p.ioValues.emulationMode.setItemIndex(2);
  p.form.radioType.setItemIndex(0);
  EXPECT_TRUE(p.form.qvez70Setup.enabled());
  EXPECT_EQ(p.ioValues.emulationMode.itemIndex(), 0);  // the dialog's defaults ran
  p.form.radioType.setItemIndex(1);
  EXPECT_FALSE(p.form.qvez70Setup.enabled());
  // With the radio controls locked, type 0 leaves Setup locked too.
  p.form.radioMode.setEnabled(false);
  p.form.radioType.setItemIndex(0);
  EXPECT_FALSE(p.form.qvez70Setup.enabled());
  // The project is told of each change of type, also of the last one, made while the controls were
  // locked.
  EXPECT_EQ(p.project.calls, (std::vector<std::string>{"type 0", "type 1", "type 0"}));
  // Enabled by hand, since the lock above would swallow the click.
  p.form.qvez70Setup.setEnabled(true);
  p.form.qvez70Setup.click();
  EXPECT_EQ(p.seamCalls, std::vector<std::string>{"showIo"});
}

// ---- The changes mark

struct MarkCase {
  std::string name;
  std::function<void(Panel&)> edit;
  // Whether the edit marks a change while the button is shown and enabled; in the other two states
  // none of them may.
  bool marks;
};

// The master ID row has to switch roaming on first, which already marks a change, so it resets the
// caption before the edit it is about. The baud rate marks when the field is left, even if nothing
// was changed, and not while typing. The group parameters and blocked frequencies belong to the
// group, so they never turn the caption into "Save Radio".
const MarkCase kMarkCases[] = {
    {"radioID", [](Panel& p) { p.form.radioID.setText("8"); }, true},
    {"retries", [](Panel& p) { p.form.retries.setText("8"); }, true},
    {"masterID",
     [](Panel& p) {
       p.form.roaming.setItemIndex(1);
       p.form.newRadio.setCaption("New &Radio");
       p.form.masterID.setText("8");
     },
     true},
    {"radioName", [](Panel& p) { p.form.radioName.setText("Tank"); }, true},
    {"radioMode", [](Panel& p) { p.form.radioMode.setItemIndex(2); }, true},
    {"roaming", [](Panel& p) { p.form.roaming.setItemIndex(1); }, true},
    {"radioType", [](Panel& p) { p.form.radioType.setItemIndex(0); }, true},
    {"dataBits", [](Panel& p) { p.form.dataBits.setItemIndex(0); }, true},
    {"stopBits", [](Panel& p) { p.form.stopBits.setItemIndex(1); }, true},
    {"parity", [](Panel& p) { p.form.parity.setItemIndex(1); }, true},
    {"handShaking", [](Panel& p) { p.form.handShaking.setItemIndex(1); }, true},
    {"protocol", [](Panel& p) { p.form.protocol.setItemIndex(1); }, true},
    {"bufferMode", [](Panel& p) { p.form.bufferMode.setItemIndex(1); }, true},
    {"baudRateExit",
     [](Panel& p) {
       p.enter(p.form.baudRate);
       p.leave();
     },
     true},
    {"baudRateTyped", [](Panel& p) { p.form.baudRate.userEdited("19200"); }, false},
    {"groupID", [](Panel& p) { p.form.groupID.setText("9"); }, false},
    {"securityID", [](Panel& p) { p.form.securityID.setText("9"); }, false},
    {"flushTime", [](Panel& p) { p.form.flushTime.setText("9"); }, false},
    {"rfband", [](Panel& p) { p.form.rfband.setItemIndex(2); }, false},
    {"repeaters", [](Panel& p) { p.form.repeaters.setItemIndex(0); }, false},
    {"reTXBroadcasts", [](Panel& p) { p.form.reTXBroadcasts.setItemIndex(1); }, false},
    {"blocked", [](Panel& p) { p.values.setFormValue(30, 9150, "9150"); }, false},
};

class ChangesMark : public ::testing::TestWithParam<MarkCase> {};

TEST_P(ChangesMark, SaveRadioOnlyForRadioParametersWhileTheButtonIsUsable) {
  const MarkCase& c = GetParam();
  // State 0 is the usable button; the other two take away one condition each.
  for (int state = 0; state < 3; ++state) {
    Panel p;
    p.form.newRadio.setVisible(state != 1);  // 1: hidden (local layout)
    p.form.newRadio.setEnabled(state != 2);  // 2: disabled (radio controls locked)
    // Sets a known caption after the preparations, so a "Save Radio" found below comes from the
    // edit.
    p.form.newRadio.setCaption("New &Radio");
    c.edit(p);
    const bool marked = p.form.newRadio.caption() == "Save Radio";
    EXPECT_EQ(marked, c.marks && state == 0) << "state " << state;
  }
}

INSTANTIATE_TEST_SUITE_P(Edits, ChangesMark, ::testing::ValuesIn(kMarkCases),
                         [](const auto& info) { return info.param.name; });

TEST(ChangesMark, RadioNameFollowsIntoTheProject) {
  Panel p(true);
  p.form.radioName.setText("Tank");
  EXPECT_TRUE(p.project.calls.empty());  // no current radio
  p.project.current = TpollEntry{3, 1};
  // A different name than before, so that the text really changes and the handler runs, this time
  // with a current radio to pass it on to.
  p.form.radioName.setText("Tank 2");
  EXPECT_EQ(p.project.calls, std::vector<std::string>{"name Tank 2"});
}

}  // namespace
}  // namespace z70::test
