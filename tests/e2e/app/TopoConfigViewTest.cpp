// The main window drawn by Qt (offscreen): every field is named by its label, every control has
// an accessible name, and no caption is cut off at the design geometry, in either brand.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

#include "app/Program.h"
#include "app/TopoConfigView.h"
#include "fakes/FakePortPresence.h"
#include "fakes/FakeSerialDevice.h"
#include "fakes/ProgramServices.h"
#include "fakes/ScriptedDialogs.h"
#include "platform/Clock.h"
#include "platform/QueueUiDispatcher.h"
#include "platform/SettingsStore.h"
#include "platform/qt/Binders.h"

namespace z70 {
namespace {

QApplication* application() {
  static int argc = 1;
  static char name[] = "e2e_app";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // Another test of this binary may have made it already.
    auto* a = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!a) a = new QApplication(argc, argv);
    qt::applyProgramFont();
    return a;
  }();
  return app;
}

QString plain(QString s) {
  return s.remove('&');
}

class MainWindowView : public ::testing::TestWithParam<const char*>,
                       protected test::ProgramServices {
 protected:
  void SetUp() override {
    application();
    program = std::make_unique<Program>(services(GetParam()));
    view = std::make_unique<qt::TopoConfigView>(program->mainWindow(), program->application());
    program->start();
    QApplication::processEvents();
  }
  void TearDown() override {
    view.reset();
    program.reset();
  }
  TTopoConfig& form() { return program->mainWindow(); }

  std::unique_ptr<Program> program;
  std::unique_ptr<qt::TopoConfigView> view;
};

TEST_P(MainWindowView, EveryFieldHasItsLabelAsBuddy) {
  auto labels = view->findChildren<QLabel*>();
  int fields = 0;
  for (Control* c : form().controls()) {
    if (!dynamic_cast<Edit*>(c) && !dynamic_cast<ComboBox*>(c)) continue;
    if (c->name() == "masterID") continue;  // named by the roaming entry beside it
    QWidget* w = qt::widgetFor(*c);
    ASSERT_NE(w, nullptr) << c->name();
    ++fields;
    bool found = false;
    for (QLabel* l : labels)
      if (l->buddy() == w) found = true;
    EXPECT_TRUE(found) << c->name() << " has no label buddy";
  }
  EXPECT_EQ(fields, 8);
}

TEST_P(MainWindowView, EveryControlHasAnAccessibleName) {
  int named = 0;
  for (Control* c : form().controls()) {
    QWidget* w = qt::widgetFor(*c);
    if (!w) continue;
    EXPECT_FALSE(w->accessibleName().isEmpty()) << c->name();
    ++named;
  }
  EXPECT_GT(named, 40);
  for (QRadioButton* rb : view->findChildren<QRadioButton*>())
    EXPECT_FALSE(rb->accessibleName().isEmpty()) << rb->text().toStdString();
  EXPECT_EQ(qt::widgetFor(form().panel.groupID)->accessibleName(), "Group ID");
  EXPECT_EQ(qt::widgetFor(form().panel.masterID)->accessibleName(), "Master ID");
}

// Visible widgets only: controls outside the design client area (radio list, group tree) are
// not drawn in this layout.
bool drawn(QWidget* w) {
  return w->isVisibleTo(w->window()) && w->width() > 0;
}

TEST_P(MainWindowView, NoCaptionIsCutOff) {
  int checked = 0;
  for (QLabel* l : view->findChildren<QLabel*>()) {
    if (!drawn(l) || l->text().isEmpty() || qobject_cast<QStatusBar*>(l->parentWidget())) continue;
    QFontMetrics fm(l->font());
    EXPECT_LE(fm.horizontalAdvance(plain(l->text())), l->width()) << l->text().toStdString();
    EXPECT_LE(fm.height(), l->height()) << l->text().toStdString();
    ++checked;
  }
  for (QGroupBox* g : view->findChildren<QGroupBox*>()) {
    if (!drawn(g)) continue;
    QFontMetrics fm(g->font());
    EXPECT_LE(fm.horizontalAdvance(plain(g->title())) + 16, g->width()) << g->title().toStdString();
    ++checked;
  }
  for (QRadioButton* rb : view->findChildren<QRadioButton*>()) {
    if (!drawn(rb)) continue;
    QWidget* box = rb->parentWidget();
    QString what = rb->text() + " in " + qobject_cast<QGroupBox*>(box)->title();
    QFontMetrics fm(rb->font());
    EXPECT_GE(rb->width(), rb->sizeHint().width()) << what.toStdString();
    EXPECT_GE(rb->height(), fm.height()) << what.toStdString();
    EXPECT_TRUE(box->rect().contains(rb->geometry())) << what.toStdString();
    ++checked;
  }
  for (QPushButton* b : view->findChildren<QPushButton*>()) {
    if (!drawn(b)) continue;
    QFontMetrics fm(b->font());
    int need = fm.horizontalAdvance(plain(b->text())) + 8;
    if (!b->icon().isNull()) need += b->iconSize().width() + 4;
    EXPECT_LE(need, b->width()) << b->text().toStdString();
    ++checked;
  }
  for (QComboBox* c : view->findChildren<QComboBox*>()) {
    if (!drawn(c)) continue;
    QFontMetrics fm(c->font());
    for (int i = 0; i < c->count(); ++i)
      EXPECT_LE(fm.horizontalAdvance(c->itemText(i)) + 20, c->width())
          << c->itemText(i).toStdString();
    ++checked;
  }
  for (QStatusBar* s : view->findChildren<QStatusBar*>()) {
    for (QLabel* panel : s->findChildren<QLabel*>()) {
      QFontMetrics fm(panel->font());
      EXPECT_LE(fm.horizontalAdvance(panel->text()), panel->contentsRect().width())
          << panel->text().toStdString();
      ++checked;
    }
  }
  EXPECT_GT(checked, 50);
}

TEST_P(MainWindowView, ControlsSitAtTheirDesignGeometry) {
  EXPECT_EQ(qt::widgetFor(form().groupParms)->geometry(), QRect(8, 14, 385, 118));
  EXPECT_EQ(qt::widgetFor(form().panel.radioName)->geometry(), QRect(96, 40, 273, 24));
  // The local layout at start: buttons a third of the radio box wide.
  EXPECT_EQ(qt::widgetFor(form().panel.defaults)->geometry(), QRect(8, 468, 128, 25));
  // The client area below the menu bar is as wide as the parameter box and as high as the
  // buttons and the status bar below them need.
  EXPECT_EQ(view->clientArea()->size(), QSize(400, 557));
}

INSTANTIATE_TEST_SUITE_P(Brands, MainWindowView,
                         ::testing::Values("/opt/z70/bin/z70config", "/opt/VorMesh/z70config"));

}  // namespace
}  // namespace z70
