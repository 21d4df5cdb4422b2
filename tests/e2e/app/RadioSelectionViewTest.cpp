// The commands on several radios drawn by Qt (offscreen): the list's Ctrl+click and Shift+click
// add rows to the selection without changing the current row, a right press on a selected row
// keeps the selection for the popup, and Compare Radios shows its differing rows in bold.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <vector>

#include "app/CompareRadiosDialog.h"
#include "app/CompareRadiosDialogView.h"
#include "fakes/ScriptedDialogs.h"
#include "platform/qt/Binders.h"
#include "radio/ParmNumbers.h"

namespace z70::test {
namespace {

// Makes the QApplication only if the process has none yet, since Qt allows just one at a time. The
// arguments are static because QApplication refers to them for as long as it lives.
void ensureApplication() {
  static int argc = 1;
  static char name[] = "e2e_app";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

// visualItemRect() answers in viewport coordinates, so the clicks go to tree.viewport() and not to
// the tree itself.
QPoint centreOfRow(QTreeWidget& tree, int row) {
  return tree.visualItemRect(tree.topLevelItem(row)).center();
}

std::vector<int> shownSelection(QTreeWidget& tree) {
  std::vector<int> rows;
  for (int r = 0; r < tree.topLevelItemCount(); ++r)
    if (tree.topLevelItem(r)->isSelected()) rows.push_back(r);
  return rows;
}

TEST(MultiSelectList, CtrlAndShiftAddRowsAndARightPressOnOneKeepsThem) {
  ensureApplication();
  ListView list("list");
  list.multiSelect = true;
  list.columns = {{"Name", 100}};
  // Collects the rows handed to onMouseDown, which tells the plain presses from those that only
  // changed the selection.
  std::vector<int> pressed;
  // As the radio list does: a plain press makes the row current.
  list.onMouseDown = [&](int row) {
    pressed.push_back(row);
    list.setSelectedIndex(row);
  };
  QTreeWidget tree;
  tree.resize(200, 200);
  qt::bindListView(list, &tree);
  // The rows are added after the binding, so they reach the tree through it.
  for (const char* r : {"r0", "r1", "r2", "r3", "r4"}) list.addItem({r, {}, -1, -1, {}});
  tree.show();
  QApplication::processEvents();

  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, centreOfRow(tree, 1));
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::ControlModifier, centreOfRow(tree, 3));
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::ControlModifier, centreOfRow(tree, 0));
  // The model keeps the rows in the order they were picked, 1, 3, 0, while shownSelection() walks
  // the tree from the top and gives 0, 1, 3.
  EXPECT_EQ(list.selectedRows(), (std::vector<int>{1, 3, 0}));
  EXPECT_EQ(pressed, std::vector<int>{1});  // the added rows did not become current
  EXPECT_EQ(shownSelection(tree), (std::vector<int>{0, 1, 3}));

  QTest::mousePress(tree.viewport(), Qt::RightButton, {}, centreOfRow(tree, 3));
  QTest::mouseRelease(tree.viewport(), Qt::RightButton, {}, centreOfRow(tree, 3));
  // Row 3 was selected already, so neither the rows nor their order change. Had the press reached
  // onMouseDown, setSelectedIndex(3) would have moved the current row away from 1.
  EXPECT_EQ(list.selectedRows(), (std::vector<int>{1, 3, 0}));
  EXPECT_EQ(list.selectedIndex(), 1);

  QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::ShiftModifier, centreOfRow(tree, 4));
  // The range up to row 4 brings in rows 2 and 4, appended in that order; rows selected before
  // keep their places and are not listed twice.
  EXPECT_EQ(list.selectedRows(), (std::vector<int>{1, 3, 0, 2, 4}));

  // A plain press leaves only the row pressed.
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, centreOfRow(tree, 2));
  EXPECT_EQ(list.selectedRows(), std::vector<int>{2});
  EXPECT_EQ(shownSelection(tree), std::vector<int>{2});
}

TEST(CompareRadiosView, DifferingRowsAreBoldMarkedAndColoured) {
  ensureApplication();
  ScriptedDialogs dialogs;
  TcompareRadiosDialog form(dialogs);
  form.create();
  qt::CompareRadiosDialogView view(form);
  // The group ID is the same for every radio while mode and retries vary, so the comparison has
  // both equal and differing rows.
  auto settings = [](const char* mode, const char* retries) {
    TradioSettings s;
    s.radioType = 1;
    s.set(pnGroupID, "12");
    s.set(pnRadioMode, mode);
    s.set(pnRetries, retries);
    return s;
  };
  ASSERT_TRUE(form.open({{0, "Control Room", settings("M", "10"), false},
                         {1, "Pump", settings("S", "10"), false},
                         {4, "Hilltop, east", settings("R", "50"), true}},
                        "/tmp"));
  QApplication::processEvents();
  auto* tree = view.findChild<QTreeWidget*>();
  ASSERT_NE(tree, nullptr);
  // The caption, the difference mark and one column for each of the three radios make 5, so the
  // radios take columns 2 to 4.
  ASSERT_EQ(tree->columnCount(), 5);
  EXPECT_EQ(tree->headerItem()->text(4).toStdString(), "Hilltop, east (4), read live");
  // Each heading is shown whole.
  const QFontMetrics metrics(tree->header()->font());
  for (int c = 2; c < 5; ++c)
    EXPECT_GE(tree->columnWidth(c), metrics.horizontalAdvance(tree->headerItem()->text(c)))
        << c;
  // The loop uses the tree's row number as an index into form.rows(), so the counts must agree
  // first.
  ASSERT_EQ(tree->topLevelItemCount(), static_cast<int>(form.rows().size()));
  int checked = 0;
  for (int r = 0; r < tree->topLevelItemCount(); ++r) {
    const TcomparedRow& row = form.rows()[static_cast<size_t>(r)];
    QTreeWidgetItem* item = tree->topLevelItem(r);
    EXPECT_EQ(item->text(0).toStdString(), row.caption);
    EXPECT_EQ(item->font(0).bold(), row.differs) << row.caption;
    EXPECT_EQ(item->text(1).toStdString(), row.differs ? comparetext::kDiffers : "");
    EXPECT_EQ(item->background(2).style() != Qt::NoBrush, row.differs) << row.caption;
    // Retries are 10, 10 and 50 and the group ID is 12 throughout: counting these two rows makes
    // sure the loop met a differing and an equal one.
    if (row.parmNo == pnRetries || row.parmNo == pnGroupID) ++checked;
  }
  EXPECT_EQ(checked, 2);
  EXPECT_TRUE(view.isVisible());
}

}  // namespace
}  // namespace z70::test
