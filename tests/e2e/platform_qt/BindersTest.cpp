#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWidget>
#include <memory>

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
