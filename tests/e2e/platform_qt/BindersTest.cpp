#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>
#include <cstring>
#include <functional>
#include <memory>
#include <set>

#include "platform/Form.h"
#include "platform/qt/Binders.h"

using namespace z70;

namespace {

struct PanelForm : Form {
  PanelForm() : Form("Panel") {
    add(groupID);
    add(radioID);
    add(ok);
    add(mode);
    groupID.setBounds(10, 10, 80, 22);
    radioID.setBounds(10, 40, 80, 22);
    ok.setBounds(10, 70, 80, 26);
    mode.setBounds(100, 10, 120, 80);
    mode.setItems({"Master", "Slave", "Repeater"});
  }
  Edit groupID{"groupID"};
  Edit radioID{"radioID"};
  Button ok{"ok"};
  RadioGroup mode{"mode"};
};

struct Fixture : ::testing::Test {
  void SetUp() override {
    window = std::make_unique<QWidget>();
    window->resize(300, 200);
    group = new QLineEdit(window.get());
    radio = new QLineEdit(window.get());
    button = new QPushButton(window.get());
    box = new QGroupBox(window.get());
    qt::bindEdit(f.groupID, group);
    qt::bindEdit(f.radioID, radio);
    qt::bindButton(f.ok, button);
    qt::bindRadioGroup(f.mode, box);
    qt::bindForm(f, window.get());
    f.show();
    QApplication::setActiveWindow(window.get());
  }
  PanelForm f;
  std::unique_ptr<QWidget> window;
  QLineEdit* group = nullptr;
  QLineEdit* radio = nullptr;
  QPushButton* button = nullptr;
  QGroupBox* box = nullptr;
};

}  // namespace

TEST_F(Fixture, TypedKeysPassTheModelsFilterFirst) {
  int changes = 0;
  f.groupID.onChange = [&] { changes++; };
  f.groupID.onKeyPress = [](char& k) {
    if (k < '0' || k > '9') k = 0;
  };
  group->setFocus();
  QTest::keyClicks(group, "1a2");
  EXPECT_EQ(f.groupID.text(), "12");
  EXPECT_EQ(group->text(), "12");
  EXPECT_EQ(changes, 2);
}

// Text that comes without key presses reaches the model through the same filter; a change the
// filter refuses is undone as a whole.
TEST_F(Fixture, TextFromOtherSourcesPassesTheFilterOrIsUndone) {
  struct Case {
    const char* name;
    std::function<void(QLineEdit*)> put;
    std::string expected;
  };
  auto paste = [](const char* text) {
    return [text](QLineEdit* e) {
      QGuiApplication::clipboard()->setText(QString::fromLatin1(text));
      e->paste();
    };
  };
  auto accessible = [](const char* text) {
    return [text](QLineEdit* e) {
      QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(e);
      ASSERT_NE(iface, nullptr);
      iface->setText(QAccessible::Value, QString::fromLatin1(text));
    };
  };
  const Case cases[] = {
      {"pasteDigits", paste("34"), "734"},
      {"pasteWithLetters", paste("12ab"), "7"},
      {"insertDigits", [](QLineEdit* e) { e->insert("5"); }, "75"},
      {"insertLetter", [](QLineEdit* e) { e->insert("x"); }, "7"},
      {"setTextDigits", [](QLineEdit* e) { e->setText("44"); }, "44"},
      {"setTextWithLetters", [](QLineEdit* e) { e->setText("4a"); }, "7"},
      {"accessibleDigits", accessible("44"), "44"},
      {"accessibleWithLetters", accessible("4 4"), "7"},
  };
  f.groupID.onKeyPress = [](char& k) {
    if ((k < '0' || k > '9') && k != 8) k = 0;
  };
  for (const Case& c : cases) {
    f.groupID.setText("7");
    group->setFocus();
    group->setCursorPosition(1);
    int changes = 0;
    f.groupID.onChange = [&] { changes++; };
    c.put(group);
    QApplication::processEvents();
    EXPECT_EQ(f.groupID.text(), c.expected) << c.name;
    EXPECT_EQ(group->text().toStdString(), c.expected) << c.name;
    EXPECT_EQ(changes, c.expected == "7" ? 0 : 1) << c.name;
    f.groupID.onChange = nullptr;
  }
}

// An editable list: text from other sources passes its filter too, but an entry of the list
// (put there by choosing it) is no typed input and always stands.
TEST(ComboBoxBinder, TextFromOtherSourcesPassesTheFilterEntriesAlwaysStand) {
  ComboBox model{"baudRate"};
  model.setItems({"    300", "  9600"});
  model.onKeyPress = [](char& k) {
    if (k < '0' || k > '9') k = 0;
  };
  QWidget window;
  auto* combo = new QComboBox(&window);
  qt::bindComboBox(model, combo);
  model.setText("1200");
  QLineEdit* line = combo->lineEdit();
  ASSERT_NE(line, nullptr);

  line->setText("12ab");
  EXPECT_EQ(model.text(), "1200");
  EXPECT_EQ(line->text().toStdString(), "1200");

  combo->setEditText("  9600");
  EXPECT_EQ(model.text(), "  9600");
  EXPECT_EQ(model.itemIndex(), 1);

  line->setText("4800");
  EXPECT_EQ(model.text(), "4800");
  EXPECT_EQ(model.itemIndex(), -1);
}

// A field without a filter takes any text, whatever its source.
TEST_F(Fixture, TextSetOnTheWidgetReachesAModelWithoutFilter) {
  radio->setText("any text");
  EXPECT_EQ(f.radioID.text(), "any text");
}

TEST_F(Fixture, ReplacedKeyIsInsertedInstead) {
  f.groupID.onKeyPress = [](char& k) {
    if (k == ',') k = '.';
  };
  group->setFocus();
  QTest::keyClicks(group, "9,5");
  EXPECT_EQ(f.groupID.text(), "9.5");
}

TEST_F(Fixture, CodeChangesRedrawWithoutEcho) {
  int changes = 0;
  f.groupID.onChange = [&] { changes++; };
  f.groupID.setText("63");
  EXPECT_EQ(group->text(), "63");
  EXPECT_EQ(changes, 1);
  f.groupID.setEnabled(false);
  EXPECT_FALSE(group->isEnabled());
  f.groupID.setBounds(20, 20, 90, 24);
  EXPECT_EQ(group->geometry(), QRect(20, 20, 90, 24));
}

TEST_F(Fixture, FocusMovesAreEnterAndExitEvents) {
  std::vector<std::string> ev;
  f.groupID.onExit = [&] { ev.push_back("exit groupID"); };
  f.radioID.onEnter = [&] { ev.push_back("enter radioID"); };
  group->setFocus();
  QApplication::processEvents();
  radio->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(ev, (std::vector<std::string>{"exit groupID", "enter radioID"}));
  // The form asks for the focus back: the toolkit follows.
  f.groupID.setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(group->hasFocus());
}

TEST_F(Fixture, ButtonAndRadioGroupReachTheModel) {
  int clicks = 0;
  f.ok.onClick = [&] { clicks++; };
  QTest::mouseClick(button, Qt::LeftButton);
  f.ok.setEnabled(false);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);

  int modeClicks = 0;
  f.mode.onClick = [&] { modeClicks++; };
  auto radios = box->findChildren<QRadioButton*>();
  ASSERT_EQ(radios.size(), 3);
  radios[2]->click();
  EXPECT_EQ(f.mode.itemIndex(), 2);
  f.mode.setItemIndex(0);
  EXPECT_TRUE(radios[0]->isChecked());
  EXPECT_EQ(modeClicks, 2);
}

TEST(MemoBinder, ACarriageReturnInALineDrawsNoEmptyLine) {
  Memo m("termScreen");
  QPlainTextEdit w;
  qt::bindMemo(m, &w);
  m.addLine("12:00:00.000 < ATS1?\r");
  m.addLine("12:00:00.010 > 5");
  EXPECT_EQ(w.toPlainText(), "12:00:00.000 < ATS1?\n12:00:00.010 > 5");
  EXPECT_EQ(m.lines().front(), "12:00:00.000 < ATS1?\r");  // the model keeps what was sent
}

TEST(MemoBinder, TheScreenDropsTheLinesTheModelDropsForItsByteBound) {
  Memo m("termScreen");
  m.maxLines = 100;
  m.maxBytes = 12;
  QPlainTextEdit w;
  qt::bindMemo(m, &w);
  for (const char* line : {"aaaa", "bbbb", "cccc", "dddd", "eeeeeeeeee"}) {
    m.addLine(line);
    EXPECT_EQ(w.toPlainText().toStdString(), m.text()) << line;
    EXPECT_EQ(w.blockCount(), static_cast<int>(m.lineCount())) << line;
  }
  EXPECT_EQ(m.lines(), std::vector<std::string>{"eeeeeeeeee"});
}

// A form that places itself (a window beside another) moves its window; one the window
// manager placed stays where it is until the form asks.
TEST(FormBinder, AFormThatPlacesItselfMovesItsWindowOntoTheScreen) {
  Form f("Placed");
  f.setBounds(0, 0, 200, 100);
  QWidget w;
  qt::bindForm(f, &w);
  f.show();
  const QPoint before = w.pos();
  f.setBounds(40, 30, 200, 100);
  EXPECT_EQ(w.pos(), QPoint(40, 30));
  EXPECT_NE(before, w.pos());
  const QRect room = w.screen()->availableGeometry();
  f.setBounds(room.right() + 500, 30, 200, 100);  // beside a window at the screen's edge
  // Its frame's right edge, not only its inner area, meets the screen's.
  EXPECT_EQ(w.frameGeometry().right(), room.right());
  EXPECT_EQ(w.pos().y(), 30);
}

// The frame (title bar, borders) a window manager adds must fit too: a window placed near a
// corner of the work area moves in until its whole frame is inside; one larger than the area
// shows its top-left corner. The work area reaches the form for its own placement.
struct FrameCase {
  const char* name;
  QPoint at;
  QSize frame;
  QPoint placed;
};

class FramePlacement : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FramePlacement, TheWholeFrameLiesInsideTheWorkArea) {
  const QRect area(0, 20, 1280, 860);  // a panel above
  const FrameCase& c = GetParam();
  const QPoint at = qt::keepFrameInside(c.at, c.frame, area);
  EXPECT_EQ(at, c.placed);
  if (c.frame.width() <= area.width() && c.frame.height() <= area.height()) {
    EXPECT_TRUE(area.contains(QRect(at, c.frame))) << at.x() << "," << at.y();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Areas, FramePlacement,
    ::testing::Values(FrameCase{"Inside", {100, 100}, {500, 400}, {100, 100}},
                      // A history window whose title bar and borders end below the area.
                      FrameCase{"BelowTheBottom", {300, 400}, {822, 485}, {300, 395}},
                      FrameCase{"BeyondTheRight", {1000, 100}, {731, 400}, {549, 100}},
                      FrameCase{"AboveTheTop", {10, 0}, {300, 200}, {10, 20}},
                      FrameCase{"LargerThanTheArea", {50, 50}, {1400, 1000}, {0, 20}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormBinder, TheFormKnowsTheWorkAreaOfItsScreen) {
  Form f("Area");
  QWidget w;
  qt::bindForm(f, &w);
  const QRect a = w.screen()->availableGeometry();
  EXPECT_EQ(f.screenArea(), (Bounds{a.left(), a.top(), a.width(), a.height()}));
  EXPECT_GT(f.screenArea().width, 0);
}

namespace {
struct ListForm : Form {
  ListForm() : Form("Lists") {
    add(list).setBounds(0, 0, 300, 200);
    list.columns = {{"Name", 100}, {"ID", 40}, {"RSSI", 50}};
  }
  ListView list{"list"};
};
}  // namespace

TEST(ListViewBinder, RowColoursHeaderClicksSortMarkAndDoubleClicksReachTheModel) {
  ListForm f;
  QWidget window;
  auto* tree = new QTreeWidget(&window);
  qt::bindListView(f.list, tree, nullptr, nullptr);
  qt::bindForm(f, &window);
  f.show();
  int clicked = -1;
  int doubles = 0;
  f.list.onColumnClick = [&clicked](int c) { clicked = c; };
  f.list.onDblClick = [&doubles] { ++doubles; };
  // The list decides the selection on a press, as the program's radio list does.
  f.list.onMouseDown = [&f](int row) { f.list.setSelectedIndex(row); };
  ListView::Item hub;
  hub.caption = "Hub";
  hub.subItems = {"0", "N/A"};
  ListView::Item pump;
  pump.caption = "Pump";
  pump.subItems = {"9", "-70"};
  f.list.setItems({hub, pump});

  // A row's background, and back to the list's own.
  f.list.item(1).background = 0xF4B6B6;
  f.list.itemChanged(1);
  EXPECT_EQ(tree->topLevelItem(1)->background(2).color(), QColor(0xF4, 0xB6, 0xB6));
  EXPECT_EQ(tree->topLevelItem(0)->background(0).style(), Qt::NoBrush);
  f.list.item(1).background.reset();
  f.list.itemChanged(1);
  EXPECT_EQ(tree->topLevelItem(1)->background(0).style(), Qt::NoBrush);

  // The header asks; the form sorts and shows its mark.
  QTest::mouseClick(tree->header()->viewport(), Qt::LeftButton, {},
                    QPoint(tree->header()->sectionPosition(2) + 10, 5));
  EXPECT_EQ(clicked, 2);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), "Hub");  // the toolkit sorted nothing itself
  f.list.setSortMark({2, true});
  EXPECT_TRUE(tree->header()->isSortIndicatorShown());
  EXPECT_EQ(tree->header()->sortIndicatorSection(), 2);
  EXPECT_EQ(tree->header()->sortIndicatorOrder(), Qt::DescendingOrder);

  // A double-click on a row still arrives although the list takes the presses.
  const QRect r = tree->visualItemRect(tree->topLevelItem(1));
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_EQ(doubles, 1);
  EXPECT_EQ(f.list.selectedIndex(), 1);
  // Not over empty space.
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, QPoint(10, 190));
  EXPECT_EQ(doubles, 1);
}

// A monitoring run changes rows many times a minute: a row takes the one icon of its image and
// state again, so the toolkit's pixmap cache gets no new entry per change.
TEST(ListViewBinder, ARowThatChangesAgainAndAgainTakesTheSameIconForTheSameImages) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ImageList images, states;
  for (const char* name : {"master", "slave"}) {
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(QColor(std::strcmp(name, "master") == 0 ? Qt::darkGreen : Qt::blue));
    ASSERT_TRUE(picture.save(dir.filePath(QString(name) + ".png")));
    images.resources.push_back(dir.filePath(QString(name) + ".png").toStdString());
  }
  for (const char* name : {"ok", "failed"}) {
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(QColor(std::strcmp(name, "ok") == 0 ? Qt::green : Qt::red));
    ASSERT_TRUE(picture.save(dir.filePath(QString(name) + ".png")));
    states.resources.push_back(dir.filePath(QString(name) + ".png").toStdString());
  }
  ListForm f;
  QWidget window;
  auto* list = new QTreeWidget(&window);
  qt::bindListView(f.list, list, &images, &states);
  qt::bindForm(f, &window);
  f.show();
  ListView::Item hub;
  hub.caption = "Hub";
  hub.imageIndex = 0;
  hub.stateIndex = 0;
  ListView::Item pump = hub;
  pump.caption = "Pump";
  pump.imageIndex = 1;
  f.list.setItems({hub, pump});

  std::set<qint64> rowIcons;
  for (int poll = 0; poll < 50; ++poll) {
    f.list.item(1).stateIndex = poll % 2;
    f.list.item(1).subItems = {"9", std::to_string(-70 - poll)};
    f.list.itemChanged(1);
    ASSERT_FALSE(list->topLevelItem(1)->icon(0).isNull());
    rowIcons.insert(list->topLevelItem(1)->icon(0).cacheKey());
  }
  EXPECT_EQ(rowIcons.size(), 2u);  // answered and failed
  f.list.setItems({hub, pump});    // all rows made again
  f.list.item(1).stateIndex = 1;
  f.list.itemChanged(1);
  EXPECT_EQ(rowIcons.count(list->topLevelItem(1)->icon(0).cacheKey()), 1u);
  EXPECT_NE(list->topLevelItem(0)->icon(0).cacheKey(), list->topLevelItem(1)->icon(0).cacheKey());

  // The group tree, filled again on every change of its shape, takes its icons again too.
  TreeView groups{"groups"};
  auto* tree = new QTreeWidget(&window);
  qt::bindTreeView(groups, tree, &images, &states);
  TreeView::Node* root = groups.addNode(nullptr, "Hub");
  root->imageIndex = 0;
  TreeView::Node* pumpNode = groups.addNode(root, "Pump");
  pumpNode->imageIndex = 1;
  pumpNode->stateIndex = 0;
  groups.nodeChanged(pumpNode);
  const qint64 rootIcon = tree->topLevelItem(0)->icon(0).cacheKey();
  const qint64 childIcon = tree->topLevelItem(0)->child(0)->icon(0).cacheKey();
  TreeView::Node* tank = groups.addNode(root, "Tank");
  tank->imageIndex = 1;
  tank->stateIndex = 0;
  groups.nodeChanged(tank);
  ASSERT_EQ(tree->topLevelItem(0)->childCount(), 2);
  EXPECT_EQ(tree->topLevelItem(0)->icon(0).cacheKey(), rootIcon);
  EXPECT_EQ(tree->topLevelItem(0)->child(1)->icon(0).cacheKey(), childIcon);
}

// Every text crosses between the toolkit and our code as UTF-8: a name set by code shows as
// those characters, and one typed or pasted reaches the model as their UTF-8 bytes.
TEST_F(Fixture, TextsCrossAsUtf8BothWays) {
  const struct {
    const char* utf8;
    QString shown;
  } cases[] = {
      {"M\xC3\xBCller Brunnen 3", QString::fromUtf16(u"Müller Brunnen 3")},
      {"5 \xE2\x82\xAC", QString::fromUtf16(u"5 €")},
      {"\xCE\xA9 \xD0\x9A\xD1\x83", QString::fromUtf16(u"Ω Ку")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    f.radioID.setText(c.utf8);
    EXPECT_EQ(radio->text(), c.shown);
    radio->clear();
    QGuiApplication::clipboard()->setText(c.shown);
    radio->paste();
    EXPECT_EQ(f.radioID.text(), c.utf8);
    // The caret after the pasted text, counted in the model's bytes.
    EXPECT_EQ(f.radioID.selStart(), static_cast<int>(std::strlen(c.utf8)));
    EXPECT_EQ(qt::toQ(c.utf8), c.shown);
    EXPECT_EQ(qt::fromQ(c.shown), c.utf8);
  }
}

// Typed characters beyond ASCII reach the model whole, and the caret and selection the model
// counts in bytes are the characters the widget shows.
TEST_F(Fixture, TypedCharactersBeyondAsciiKeepCaretAndSelection) {
  radio->setFocus();
  f.radioID.setText("");
  for (QChar ch : QString::fromUtf16(u"Müller Ω")) {
    // As a keyboard layout with these keys delivers them (QTest types ASCII only).
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(radio, &press);
  }
  EXPECT_EQ(f.radioID.text(), "M\xC3\xBCller \xCE\xA9");
  EXPECT_EQ(f.radioID.selStart(), 10);  // after "Ω": 1 + 2 + 4 + 1 + 2 bytes
  QTest::keyClick(radio, Qt::Key_Left);
  QTest::keyClick(radio, Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(f.radioID.selStart(), 7);  // the blank before "Ω"
  EXPECT_EQ(f.radioID.selLength(), 1);
  f.radioID.setSelection(1, 2);  // "ü"
  EXPECT_EQ(radio->selectedText(), QString::fromUtf16(u"ü"));
}

// A path goes to and from the toolkit in the file system's encoding, byte for byte, also one
// whose bytes are no UTF-8 text at all.
TEST(PathBinder, PathsCrossAsTheSystemNamesThem) {
  const std::string paths[] = {
      "/home/u/Projekte/S\xC3\xBC"
      "d & Nord/Pumpwerk S\xC3\xBC"
      "d.Z70",
      "/home/u/\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82/a.Z70",
      "/home/u/R&D/x.Z70",
  };
  for (const std::string& p : paths) {
    SCOPED_TRACE(p);
    EXPECT_EQ(qt::pathFromQ(qt::pathToQ(p)), p);
    EXPECT_EQ(qt::pathToQ(p), QFile::decodeName(QByteArray::fromStdString(p)));
  }
  EXPECT_EQ(qt::pathToQ(paths[0]),
            QString::fromUtf16(u"/home/u/Projekte/Süd & Nord/Pumpwerk Süd.Z70"));
}

// A recent project's item holds its path; the view doubles every "&" of it, so none becomes an
// accelerator, and a click hands the model its item with the path untouched. A label keeps
// its accelerator.
TEST(MenuBinder, APathCaptionShowsEveryAmpersandAndKeepsItsPath) {
  MenuItem menu{"menu"};
  menu.add("load", "&Load");
  MenuItem& recent = menu.add("file1",
                              "/home/u/Projekte/S\xC3\xBC"
                              "d & Nord/R&D.Z70");
  recent.captionIsPath = true;
  std::string chosen;
  recent.onClick = [&] { chosen = recent.caption(); };
  QMenu qmenu;
  qt::bindMenu(menu, &qmenu);
  ASSERT_EQ(qmenu.actions().size(), 2);
  EXPECT_EQ(qmenu.actions()[0]->text(), "&Load");
  QAction* item = qmenu.actions()[1];
  EXPECT_EQ(item->text(), QString::fromUtf16(u"/home/u/Projekte/Süd && Nord/R&&D.Z70"));
  EXPECT_EQ(item->iconText(), QString::fromUtf16(u"/home/u/Projekte/Süd & Nord/R&D.Z70"));
  item->trigger();
  EXPECT_EQ(chosen,
            "/home/u/Projekte/S\xC3\xBC"
            "d & Nord/R&D.Z70");
}
