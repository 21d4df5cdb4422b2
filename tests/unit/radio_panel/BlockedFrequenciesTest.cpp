// The blocked frequencies dialog: its key filter, the range check and completion on leaving a
// box, OK and Cancel, the change mark and the layout.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/ScriptedDialogs.h"
#include "radio/BlockedFrequencies.h"

namespace z70 {
namespace {

constexpr char kEsc = 27;
constexpr char kBackspace = 8;

// Each test starts with the dialog created and on screen over empty values. The dialog works on
// the test's own values object, but its boxes are filled when it is shown, so a test that writes
// values directly must hide and show the dialog before the boxes hold them.
struct BlockedDialog : ::testing::Test {
  BlockedDialog() {
    dialog.create();
    dialog.show();
  }
  // The user clicks into box n: it gets the focus.
  Edit& enter(int n) {
    // The text the box has when it gets the focus is the one Esc goes back to, so start values
    // must be in place before this call.
    dialog.box(n).setFocus();
    return dialog.box(n);
  }
  // The focus moves on to the OK button, so box n is left.
  void leave() { dialog.focusControl(&dialog.save); }

  // The dialog is built from values and dialogs, so both are declared before it; members are
  // constructed in this order and destroyed in reverse.
  TblockedFrequencies::Values values{};
  test::ScriptedDialogs dialogs;
  TblockedFrequencies dialog{values, dialogs};
};

struct KeyCase {
  const char* name;
  std::string start;  // text of the box before the keys
  int caret;          // caret position before the keys
  std::string keys;
  std::string result;
};

// Joins the open dialog with a table row, so every row runs against a fresh dialog.
class BlockedKeys : public BlockedDialog, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(BlockedKeys, FilterKeepsOneDecimalDigit) {
  const KeyCase& c = GetParam();
  Edit& box = enter(3);
  // Text set by the program does not pass the key filter, which lets a row start from any text.
  box.setText(c.start);
  // A selection of length 0 is just a caret. Positions count from 0, so caret 4 in "915." stands
  // behind the point.
  box.setSelection(c.caret, 0);
  box.typeText(c.keys);
  EXPECT_EQ(box.text(), c.result);
}

// The filter looks at where a key would land, not at the band. In "915.73" the 3 would be a second
// digit behind the point and is dropped, while a 3 typed at caret 0 of "915.7" is taken and gives
// "3915.7"; the range is judged when the box is left.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockedKeys,
    ::testing::Values(KeyCase{"digitsWithoutPoint", "", 0, "91512", "91512"},
                      KeyCase{"pointOnce", "", 0, "915.7", "915.7"},
                      KeyCase{"secondDecimalRefused", "", 0, "915.73", "915.7"},
                      KeyCase{"digitBeforePointAccepted", "915.7", 0, "3", "3915.7"},
                      KeyCase{"secondPointRefused", "", 0, "91.5.", "91.5"},
                      KeyCase{"pointAfterPointRefused", "915.", 4, ".", "915."},
                      KeyCase{"digitRightAfterPoint", "915.", 4, "7", "915.7"},
                      KeyCase{"lettersRefused", "", 0, "9a1-5 ", "915"},
                      KeyCase{"letterBeforePointRefused", "915.7", 0, "x", "915.7"},
                      KeyCase{"backspaceAccepted", "915.7", 5, "\b\b", "915"},
                      KeyCase{"enterRefused", "915", 3, "\r", "915"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlockedDialog, SelectedDecimalMayBeReplaced) {
  Edit& box = enter(0);
  box.setText("915.7");
  // The selection covers the 7. Typing replaces it, so the text still ends up with one decimal and
  // the 2 must be let through although a decimal is already there.
  box.setSelection(4, 1);
  box.typeKey('2');
  EXPECT_EQ(box.text(), "915.2");
}

TEST_F(BlockedDialog, EscRestoresTheTextOfTheEntryWithoutMarkingAChange) {
  values[2] = "910.1";
  dialog.hide();
  dialog.show();
  Edit& box = enter(2);
  // The caret goes behind the last character of "910.1": Backspace leaves "910." and the 5 makes
  // "910.5".
  box.setSelection(5, 0);
  box.typeKey(kBackspace);
  box.typeKey('5');
  EXPECT_EQ(box.text(), "910.5");
  box.typeKey(kEsc);
  EXPECT_EQ(box.text(), "910.1");
  EXPECT_EQ(dialog.box(3).text(), "");  // only the box it was pressed in
  // The keys typed above may have set the change mark. A new showing clears it, so the Esc that
  // follows is the sole key that could set it again.
  dialog.hide();
  dialog.show();
  EXPECT_FALSE(dialog.hasUnsavedChanges());
  box.typeKey(kEsc);
  EXPECT_FALSE(dialog.hasUnsavedChanges());
}

TEST_F(BlockedDialog, RefusedKeysStillMarkAChange) {
  EXPECT_FALSE(dialog.hasUnsavedChanges());
  // The mark follows the key press and not the text: the filter drops the x and the box stays
  // empty, yet the dialog counts as changed.
  enter(0).typeKey('x');
  EXPECT_EQ(dialog.box(0).text(), "");
  EXPECT_TRUE(dialog.hasUnsavedChanges());
  dialog.hide();
  dialog.show();  // each showing clears the mark
  EXPECT_FALSE(dialog.hasUnsavedChanges());
}

struct ExitCase {
  const char* name;
  std::string typed;
  std::string result;
  std::vector<std::string> messages;
};

class BlockedExit : public BlockedDialog, public ::testing::WithParamInterface<ExitCase> {};

// Typing goes through the key filter first, so a row holds what is left for the exit check: a
// value in the band is completed to one decimal, another one is told and the box emptied.
TEST_P(BlockedExit, LeavingABoxChecksTheBandAndCompletes) {
  const ExitCase& c = GetParam();
  enter(5).typeText(c.typed);
  leave();
  EXPECT_EQ(dialog.box(5).text(), c.result);
  // The whole list is compared, so a second message for the same value would fail too.
  EXPECT_EQ(dialogs.texts(), c.messages);
  for (const auto& shown : dialogs.shown())
    EXPECT_EQ(shown.kind, test::ScriptedDialogs::Kind::Info);
}

// Both bounds belong to the band. The message quotes the text as typed, and "9155" is taken as
// 9155 MHz, not as 915.5 with its point left out.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockedExit,
    ::testing::Values(
        ExitCase{"threeDigits", "915", "915.0", {}}, ExitCase{"trailingPoint", "915.", "915.0", {}},
        ExitCase{"oneDecimalStays", "915.7", "915.7", {}},
        ExitCase{"lowestBound", "902.2", "902.2", {}},
        ExitCase{"highestBound", "927.7", "927.7", {}},
        ExitCase{"leadingZeroIsTheSameFrequency", "0915", "915.0", {}},
        ExitCase{"empty", "", "", {}},
        ExitCase{"aboveBand", "950", "", {"950 not in Range of 902.2 to 927.7 MHz"}},
        ExitCase{"justBelow", "902.1", "", {"902.1 not in Range of 902.2 to 927.7 MHz"}},
        ExitCase{"justAbove", "927.8", "", {"927.8 not in Range of 902.2 to 927.7 MHz"}},
        ExitCase{"onlyAPoint", ".", "", {". not in Range of 902.2 to 927.7 MHz"}},
        ExitCase{"fourDigitsNoPoint", "9155", "", {"9155 not in Range of 902.2 to 927.7 MHz"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlockedDialog, OkTakesExactlyTheEditedBoxes) {
  // Twelve entries, one for each box; the filled ones at both ends show that no position shifts
  // when OK writes them back.
  values = {"902.7", "915.0", "", "", "", "", "", "", "", "", "", "927.7"};
  dialog.hide();
  dialog.show();
  EXPECT_EQ(dialog.box(1).text(), "915.0");
  Edit& box = enter(2);
  box.typeText("920");
  // Leaving completes "920" to "920.0" before OK is clicked, and that completed text is what
  // arrives in the values.
  leave();
  dialog.save.click();
  EXPECT_FALSE(dialog.visible());
  EXPECT_EQ(values, (TblockedFrequencies::Values{"902.7", "915.0", "920.0", "", "", "", "", "", "",
                                                 "", "", "927.7"}));
}

TEST_F(BlockedDialog, CancelPutsBackTheValuesOfTheShowing) {
  values[0] = "902.7";
  dialog.hide();
  dialog.show();
  Edit& box = enter(0);
  box.setText("");
  box.typeText("910");
  leave();
  // A value that arrives while the dialog is open is shown at once; Cancel still goes back.
  values[4] = "911.1";
  // Refilling takes the boxes from the values. The typed 910 never reached them, as that happens
  // on OK, so box 0 shows "902.7" again.
  dialog.fill_out_form();
  EXPECT_EQ(dialog.box(0).text(), "902.7");
  EXPECT_EQ(dialog.box(4).text(), "911.1");
  // Cancel writes back the values as they were when the dialog was shown. The "911.1" that arrived
  // later is lost with the edits, in the values and in the box.
  dialog.cancel.click();
  EXPECT_FALSE(dialog.visible());
  EXPECT_EQ(values[0], "902.7");
  EXPECT_EQ(values[4], "");
  EXPECT_EQ(dialog.box(4).text(), "");
}

TEST_F(BlockedDialog, ClosingOnlyHidesAndTheNextShowingShowsTheValues) {
  enter(0).typeText("915");
  // Closing behaves neither like OK nor like an edit kept for later: the typed 915 stays out of
  // the values and is gone at the next showing.
  dialog.close();
  EXPECT_FALSE(dialog.visible());
  EXPECT_EQ(values[0], "");
  dialog.show();
  EXPECT_EQ(dialog.box(0).text(), "");
}

TEST_F(BlockedDialog, CreationEmptiesTheValues) {
  // create() clears the caller's values, so values from a project or a radio have to be filled in
  // after it.
  TblockedFrequencies::Values held{"915.0"};
  TblockedFrequencies fresh(held, dialogs);
  fresh.create();
  EXPECT_EQ(held, TblockedFrequencies::Values{});
  EXPECT_FALSE(fresh.visible());
}

TEST_F(BlockedDialog, LabelsCaptionAndLayout) {
  EXPECT_EQ(dialog.caption(), "Blocked Frequency");
  // The number is padded to two places, so "1" follows two spaces and "12" one. Names count from
  // 30: index 0 is s30 and index 11 is s41.
  EXPECT_EQ(dialog.label(0).caption(), "Frequency (MHz)  1");
  EXPECT_EQ(dialog.label(8).caption(), "Frequency (MHz)  9");
  EXPECT_EQ(dialog.label(11).caption(), "Frequency (MHz) 12");
  EXPECT_EQ(dialog.box(0).name(), "s30");
  EXPECT_EQ(dialog.box(11).name(), "s41");
  EXPECT_EQ(dialog.label(11).name(), "ls41");
  EXPECT_EQ(dialog.save.caption(), "OK");
  EXPECT_EQ(dialog.cancel.caption(), "Cancel");
  EXPECT_EQ(dialog.box(0).hint(), "Enter frequencies in MHz with one decimal place (eg 915.7MHz)");
  // A view measured the labels: the boxes follow label 12, the window follows the boxes.
  dialog.label(11).setWidth(140);
  // The layout is worked out on showing, so the new label width has no effect on the boxes until
  // then.
  dialog.hide();
  dialog.show();
  const Label& last = dialog.label(11);
  for (int n = 0; n < blockedFrequencyCount; ++n) {
    EXPECT_EQ(dialog.label(n).left(), 5);
    EXPECT_EQ(dialog.box(n).left(), last.left() + last.width() + 5);
  }
  const Edit& box = dialog.box(0);
  EXPECT_EQ(dialog.width(), box.left() + box.width() + 5);
  EXPECT_EQ(dialog.minWidth(), dialog.width());
}

}  // namespace
}  // namespace z70

namespace z70 {
namespace {

// What the dialog's boxes can hold is what a project or a record may keep: MHz in the band with
// at most one decimal, or nothing; the radio's units and an unused slot's "0" are refused.
TEST(BlockedFrequencyText, OnlyWhatTheDialogCanHoldPasses) {
  // Tenths of a MHz, so "902.2" is 9022. An empty text is valid and gives 0, which differs from no
  // value at all: the text "0" is refused.
  const struct {
    const char* text;
    std::optional<int> tenths;
  } cases[] = {
      {"", 0},           {"902.2", 9022},    {"927.7", 9277},    {"915", 9150},
      {"915.0", 9150},   {"902.1", {}},      {"927.8", {}},      {"9027", {}},
      {"0", {}},         {"915.75", {}},     {"915.", {}},       {".5", {}},
      {" 915.7", {}},    {"915,7", {}},      {"+915.7", {}},     {"0915.7", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(blockedFrequencyTenths(c.text), c.tenths);
    // The two functions must agree: there is a problem text exactly when there is no value in
    // tenths.
    EXPECT_EQ(blockedFrequencyProblem("s30", c.text).has_value(), !c.tenths.has_value());
  }
  EXPECT_EQ(blockedFrequencyProblem("s30", "9027"),
            "s30: \"9027\" is not a frequency from 902.2 to 927.7 MHz with at most one decimal");
  EXPECT_EQ(blockedFrequencyName(0), "Blocked frequency 1 (s30)");
  EXPECT_EQ(blockedFrequencyName(11), "Blocked frequency 12 (s41)");
}

}  // namespace
}  // namespace z70
