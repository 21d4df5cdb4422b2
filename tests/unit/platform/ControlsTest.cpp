/*
 * Drives the control models without a window: the tests change a control from code or by simulated
 * keys and clicks, note what its handlers see and compare that with the state read back. Handlers
 * run inside the call that causes them, so plain counters and vectors captured by reference are
 * enough. Much of it fixes when a handler must stay silent, above all when a call sets the value
 * already there. The list and tree cases follow the selection while rows and nodes are moved or
 * removed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Form.h"

using namespace z70;

namespace {

// The controls are members, built after the Form base, so they are added in the constructor body,
// where they already exist.
struct TestForm : Form {
  TestForm() : Form("TestForm") {
    add(a);
    add(b);
    add(ok);
    add(rg);
    add(cb);
  }
  Edit a{"a"};
  Edit b{"b"};
  Button ok{"ok"};
  RadioGroup rg{"rg"};
  ComboBox cb{"cb"};
};

}  // namespace

TEST(EditModel, ChangeFromCodeRunsHandlerOnlyWhenTextChanges) {
  Edit e("e");
  int changes = 0;
  e.onChange = [&] { changes++; };
  e.setText("12");
  e.setText("12");
  e.setText("");
  // Empty to "12" and "12" to empty count; the repeated "12" does not.
  EXPECT_EQ(changes, 2);
}

TEST(EditModel, KeyFilterSwallowsReplacesOrPasses) {
  struct Case {
    const char* name;
    std::string start;
    std::string typed;
    std::string expect;
  };
  // Filter: digits pass, 'x' is swallowed, ',' becomes '.'.
  const Case cases[] = {
      {"digits", "", "123", "123"},
      {"swallowed", "", "1x2", "12"},
      {"replaced", "", "9,5", "9.5"},
      {"backspace", "12", "\b", "1"},
      {"enter does not edit", "12", "\r", "12"},
  };
  for (const auto& c : cases) {
    Edit e("e");
    // The filter gets the key by reference: setting it to 0 drops the key, another character takes
    // its place, and an untouched key goes through.
    e.onKeyPress = [](char& k) {
      if (k == 'x') k = 0;
      if (k == ',') k = '.';
    };
    e.setText(c.start);
    // Puts the caret behind the start text with nothing selected, so the backspace case removes
    // the '2' of "12".
    e.setSelection(static_cast<int>(c.start.size()), 0);
    e.typeText(c.typed);
    EXPECT_EQ(e.text(), c.expect) << c.name;
  }
}

TEST(EditModel, TypingReplacesSelectionAndHonoursMaxLength) {
  Edit e("e");
  e.setText("1234");
  // The arguments are start and length: 1 and 2 select "23". The '9' replaces both characters,
  // which gives "194" with the caret behind it at 2.
  e.setSelection(1, 2);
  e.typeKey('9');
  EXPECT_EQ(e.text(), "194");
  EXPECT_EQ(e.selStart(), 2);
  e.maxLength = 3;
  // The text already has three characters and nothing is selected to make room, so the key is
  // dropped.
  e.typeKey('5');
  EXPECT_EQ(e.text(), "194");
}

TEST(EditModel, FilterSeesCaretPosition) {
  Edit e("e");
  int seen = -1;
  // The filter runs before the character goes in: it sees the caret at 1, and only then does '7'
  // land between '9' and '1'.
  e.onKeyPress = [&](char&) { seen = e.selStart(); };
  e.setText("915");
  e.setSelection(1, 0);
  e.typeKey('7');
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(e.text(), "9715");
}

TEST(ButtonModel, DisabledButtonIgnoresClickFromCode) {
  Button b("b");
  int clicks = 0;
  b.onClick = [&] { clicks++; };
  b.click();
  b.setEnabled(false);
  // click() from code obeys the enabled state too, so only the first call counts.
  b.click();
  EXPECT_EQ(clicks, 1);
}

TEST(RadioGroupModel, NewPositionRunsClickHandler) {
  RadioGroup rg("rg");
  rg.setItems({"A", "B", "C"});
  std::vector<int> seen;
  rg.onClick = [&] { seen.push_back(rg.itemIndex()); };
  rg.setItemIndex(1);
  rg.setItemIndex(1);
  rg.setItemIndex(2);
  rg.setItemIndex(7);  // out of range -> none
  // The second setItemIndex(1) is silent. Index 7 becomes -1, which differs from 2 and so runs the
  // handler like any other change.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, -1}));
}

TEST(ComboBoxModel, IndexAndTextFollowEachOther) {
  ComboBox cb("cb");
  cb.setItems({"  9600", "19200"});
  int changes = 0;
  cb.onChange = [&] { changes++; };
  cb.setItemIndex(0);
  EXPECT_EQ(cb.text(), "  9600");
  cb.setText("19200");
  EXPECT_EQ(cb.itemIndex(), 1);
  cb.setText("COM");
  // Text that matches no item is kept as free text and clears the index.
  EXPECT_EQ(cb.itemIndex(), -1);
  EXPECT_EQ(changes, 3);
}

TEST(CheckBoxModel, SetCheckedFromCodeRunsClick) {
  CheckBox c("c");
  int clicks = 0;
  c.onClick = [&] { clicks++; };
  c.setChecked(true);
  c.setChecked(true);
  c.click();
  EXPECT_FALSE(c.checked());
  // The first setChecked(true) and click() count, the repeated setChecked(true) does not; click()
  // also turns the box off again.
  EXPECT_EQ(clicks, 2);
}

TEST(FormFocus, ExitThenEnterAndFocusBack) {
  TestForm f;
  std::vector<std::string> events;
  f.a.onEnter = [&] { events.push_back("enter a"); };
  f.a.onExit = [&] {
    events.push_back("exit a");
    // Taking the focus back inside onExit overrides the move under way: b never gets its onEnter,
    // and a gets a second "enter a".
    if (f.a.text().empty()) f.a.setFocus();  // refuse to leave an empty field
  };
  f.b.onEnter = [&] { events.push_back("enter b"); };
  f.a.setFocus();
  f.b.setFocus();
  EXPECT_EQ(f.activeControl(), &f.a);
  f.a.setText("1");
  f.b.setFocus();
  EXPECT_EQ(f.activeControl(), &f.b);
  EXPECT_EQ(events,
            (std::vector<std::string>{"enter a", "exit a", "enter a", "exit a", "enter b"}));
}

TEST(MenuModel, RadioItemsCheckExclusivelyAndDisabledIgnoresClick) {
  Menu root("main");
  auto& m1 = root.add("m1", "&One");
  auto& m2 = root.add("m2", "&Two");
  for (auto* m : {&m1, &m2}) {
    m->radioItem = true;
    m->autoCheck = true;
    // Both items share a group, so checking m2 takes the check from m1.
    m->groupIndex = 1;
  }
  int clicks = 0;
  m2.onClick = [&] { clicks++; };
  m1.click();
  m2.click();
  EXPECT_FALSE(m1.checked());
  EXPECT_TRUE(m2.checked());
  m2.setEnabled(false);
  m2.click();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(root.find("m2"), &m2);
  root.remove(&m1);
  EXPECT_EQ(root.count(), 1u);
}

TEST(MemoModel, KeepsTheNewestLinesWithinItsLineAndByteBounds) {
  struct Case {
    const char* what;
    std::size_t maxLines, maxBytes;
    std::vector<std::string> added, kept;
  };
  const std::string big(10, 'x');
  // A bound of 0 means no bound. Bytes count the text of the lines alone: "a", "bb" and "ccc" make
  // 6, so a bound of 6 keeps all three, while 5 drops "a" and leaves exactly 5. The newest line
  // stays even if it is larger than the bound, as the 10-byte line under a bound of 5 shows.
  const Case cases[] = {
      {"no bound", 0, 0, {"a", "bb", "ccc"}, {"a", "bb", "ccc"}},
      {"lines", 2, 0, {"a", "bb", "ccc"}, {"bb", "ccc"}},
      {"bytes", 0, 5, {"a", "bb", "ccc"}, {"bb", "ccc"}},
      {"bytes, exactly full", 0, 6, {"a", "bb", "ccc"}, {"a", "bb", "ccc"}},
      {"a line over the bound stays alone", 0, 5, {"a", "bb", big}, {big}},
      {"both, lines first", 2, 100, {"a", "bb", "ccc"}, {"bb", "ccc"}},
      {"both, bytes first", 10, 4, {"a", "bb", "ccc"}, {"ccc"}},
  };
  for (const Case& c : cases) {
    Memo added("m");
    added.maxLines = c.maxLines;
    added.maxBytes = c.maxBytes;
    for (const auto& l : c.added) added.addLine(l);
    EXPECT_EQ(added.lines(), c.kept) << c.what;
    // The same lines go in again in one call; setLines() must trim to the same result as adding
    // them singly.
    Memo set("m");
    set.maxLines = c.maxLines;
    set.maxBytes = c.maxBytes;
    set.setLines(c.added);
    EXPECT_EQ(set.lines(), c.kept) << c.what << " (setLines)";
    std::size_t bytes = 0;
    for (const auto& l : c.kept) bytes += l.size();
    EXPECT_EQ(added.byteCount(), bytes) << c.what;
    EXPECT_EQ(set.byteCount(), bytes) << c.what;
    added.clear();
    EXPECT_EQ(added.byteCount(), 0u) << c.what;
  }
}

TEST(ListViewModel, SelectionFollowsRemoval) {
  ListView lv("lv");
  int selects = 0;
  lv.onSelectItem = [&] { selects++; };
  lv.addItem({"r0", {}, 0, -1, {}});
  lv.addItem({"r1", {}, 0, -1, {}});
  lv.addItem({"r2", {}, 0, -1, {}});
  lv.setSelectedIndex(2);
  lv.removeItem(0);
  // Row 0 went from above the selection, so the same row is now found at 1 and not at 2.
  EXPECT_EQ(lv.selectedIndex(), 1);
  lv.removeItem(1);
  EXPECT_EQ(lv.selectedIndex(), -1);
  // Three calls touch the index, which reads 2, 1 and then -1, yet only two notifications come.
  EXPECT_EQ(selects, 2);
}

TEST(TreeViewModel, KeepsSiblingsSorted) {
  TreeView tv("tv");
  auto* root = tv.addNode(nullptr, "Master 0");
  tv.addNode(root, "Radio 7");
  auto* r2 = tv.addNode(root, "Radio 2");
  tv.addNode(root, "Radio 5");
  ASSERT_EQ(root->children.size(), 3u);
  EXPECT_EQ(root->children[0]->text, "Radio 2");
  // Renaming sorts the node again: it moves from first place to behind "Radio 5" and "Radio 7".
  // The pointer r2 stays valid and is used again below.
  tv.setText(r2, "Radio 9");
  EXPECT_EQ(root->children[2]->text, "Radio 9");
  tv.setSelected(r2);
  // The children go with the root, the selected one among them, so the selection must become null
  // and not point at a removed node.
  tv.removeNode(root);
  EXPECT_EQ(tv.selected(), nullptr);
  EXPECT_EQ(tv.count(), 0u);
}

TEST(TreeViewModel, AMovedNodeTakesItsSubtreeAndStaysTheSameNode) {
  TreeView tv("tv");
  auto* hub = tv.addNode(nullptr, "Hub");
  auto* six = tv.addNode(hub, "Six");
  auto* five = tv.addNode(six, "Five");
  auto* four = tv.addNode(five, "Four");
  tv.setSelected(four);
  int structureChanges = 0;
  tv.setStructureObserver([&] { ++structureChanges; });

  // "Five" takes "Four" along and sorts before "Six" under the hub. The node pointers stay the
  // same, which keeps the selection on "Four", and the whole move is reported once.
  tv.moveNode(five, hub);
  EXPECT_EQ(five->parent, hub);
  ASSERT_EQ(five->children.size(), 1u);
  EXPECT_EQ(five->children[0].get(), four);
  EXPECT_TRUE(six->children.empty());
  EXPECT_EQ(hub->children[0].get(), five);  // siblings stay sorted
  EXPECT_EQ(tv.selected(), four);
  EXPECT_EQ(structureChanges, 1);

  // Under a node of its own subtree: that node first takes its place, so nothing loops.
  tv.moveNode(hub, four);
  EXPECT_EQ(four->parent, nullptr);
  EXPECT_EQ(hub->parent, four);
  EXPECT_EQ(five->parent, hub);
  // The tree now reads Four, below it Hub, below that Five and Six; no node was lost.
  EXPECT_TRUE(five->children.empty());
  EXPECT_EQ(tv.count(), 4u);

  // Already there, or onto itself: nothing changes.
  structureChanges = 0;
  tv.moveNode(hub, four);
  tv.moveNode(hub, hub);
  EXPECT_EQ(structureChanges, 0);
}

TEST(TimerModel, FiresOnlyWhileEnabled) {
  Timer t("t");
  int n = 0;
  t.onTimer = [&] { n++; };
  t.fire();
  t.setEnabled(false);
  t.fire();
  EXPECT_EQ(n, 1);
}

TEST(ListViewModel, AddedRowsFollowTheCurrentInTheirOrderAndGoWithTheRows) {
  ListView lv("lv");
  lv.multiSelect = true;
  for (const char* r : {"r0", "r1", "r2", "r3", "r4"}) lv.addItem({r, {}, 0, -1, {}});
  lv.setSelectedIndex(2);
  lv.toggleRow(4);
  lv.toggleRow(0);
  lv.toggleRow(2);  // the current row stays current, not added
  // The current row comes first, then the added rows in the order of the clicks, not of their
  // indexes.
  EXPECT_EQ(lv.selectedRows(), (std::vector<int>{2, 4, 0}));
  lv.toggleRow(4);  // a second Ctrl+click takes it out
  EXPECT_EQ(lv.selectedRows(), (std::vector<int>{2, 0}));
  lv.extendTo(4);
  // The range runs from the current row 2 to row 4. Row 0 was added earlier and stays ahead of 3
  // and 4.
  EXPECT_EQ(lv.selectedRows(), (std::vector<int>{2, 0, 3, 4}));
  lv.setSelectedIndex(3);  // the new current is no longer an added row
  // The old current row 2 drops out of the selection and does not turn into an added row.
  EXPECT_EQ(lv.selectedRows(), (std::vector<int>{3, 0, 4}));
  lv.removeItem(1);
  // Removing row 1 shifts the current row from 3 to 2 and drops the added rows, which are not
  // renumbered to 0 and 3.
  EXPECT_EQ(lv.selectedRows(), (std::vector<int>{2}));
}

TEST(ListViewModel, ASingleSelectionListAddsNoRows) {
  ListView lv("lv");
  for (const char* r : {"r0", "r1"}) lv.addItem({r, {}, 0, -1, {}});
  lv.setSelectedIndex(0);
  // multiSelect was left at its default here, so the toggle changes nothing.
  lv.toggleRow(1);
  EXPECT_EQ(lv.selectedRows(), (std::vector<int>{0}));
}
