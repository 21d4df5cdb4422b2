// The main window's layouts on screen (Qt, offscreen): the window's size limits, the client
// area, the radio list, splitter and tree where the form puts them, resizing by the toolkit and
// dragging the splitter.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWidget>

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

// The drag test reads SplitterPos back through this key, so it must equal the one the program
// stores its settings under.
constexpr const char* kKey = "\\Software\\ORVANE\\PlantWave";

// Qt allows one QApplication per process, so the first call makes it and later calls return the
// same one. argc and argv are static because QApplication keeps referring to them, and the font is
// set before a view is built since text sizes depend on it.
QApplication* application() {
  static int argc = 1;
  static char name[] = "e2e_app_layout";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    auto* a = new QApplication(argc, argv);
    qt::applyProgramFont();
    return a;
  }();
  return app;
}

class LayoutView : public ::testing::Test, protected test::ProgramServices {
 protected:
  void SetUp() override {
    application();
    program = std::make_unique<Program>(services("/opt/z70/bin/z70config"));
    // The view is built on the form before start(), so the widgets are in place when the program
    // starts.
    view = std::make_unique<qt::TopoConfigView>(program->mainWindow(), program->application());
    program->start();
    settle();
  }
  void TearDown() override {
    // The view was built on the program's main window, so it has to go first.
    view.reset();
    program.reset();
  }
  // Handling one event can post another, such as a layout request after a resize, so the queue is
  // run three times before geometry is read.
  static void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  TTopoConfig& form() { return program->mainWindow(); }
  QWidget* widget(const Control& c) { return qt::widgetFor(c); }
  int menuHeight() { return view->height() - view->clientArea()->height(); }
  void drag(QWidget* w, int dx) {
    // The pointer moves dx pixels on the screen; the handle follows it.
    const QPointF at(1, 10);
    // Taken once, before the handle moves: mapping the same local point afterwards would give
    // another place on the screen.
    const QPointF atGlobal = w->mapToGlobal(at);
    const QPointF toGlobal = atGlobal + QPointF(dx, 0);
    QMouseEvent press(QEvent::MouseButtonPress, at, atGlobal, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent move(QEvent::MouseMove, at + QPointF(dx, 0), toGlobal, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    // The handle has followed by dx, so the pointer is back at the same local point while its
    // screen position stays at the target.
    QMouseEvent release(QEvent::MouseButtonRelease, at, toGlobal, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
    settle();
  }

  std::unique_ptr<Program> program;
  std::unique_ptr<qt::TopoConfigView> view;
};

TEST_F(LayoutView, LocalLayoutFixesTheWidthAndTakesTheMinimumHeight) {
  EXPECT_EQ(view->width(), 400);
  EXPECT_EQ(view->minimumWidth(), 400);
  EXPECT_EQ(view->maximumWidth(), 400);
  // Buttons, then 5 pixels, then the status bar, which ends at the bottom of the client area.
  EXPECT_EQ(view->clientArea()->height(), 37 + 468 + 25 + 5 + 22);
  EXPECT_EQ(view->height(), view->clientArea()->height() + menuHeight());
  EXPECT_EQ(view->minimumHeight(), view->height());
  // The limit is 600 unless the minimum is higher: with a client area of 557, a menu bar of 23
  // gives max(600, 580) = 600, one of 50 gives 607.
  EXPECT_EQ(view->maximumHeight(), std::max(600, view->minimumHeight()));
  QWidget* status = widget(form().comPortStatus);
  QWidget* defaults = widget(form().panel.defaults);
  // QRect's bottom() is the last row inside the rectangle: a button at 468 with height 25 ends at
  // 492, so 1 is added to get the first free row, 493.
  EXPECT_EQ(status->geometry().top() - (defaults->geometry().bottom() + 1), 5);
  EXPECT_EQ(status->mapTo(view->clientArea(), QPoint(0, status->height())).y(),
            view->clientArea()->height());
  // The model knows the real client area.
  EXPECT_EQ(form().clientHeight(), view->clientArea()->height());
  EXPECT_EQ(form().height() - form().clientHeight(), menuHeight());
  for (const Control* c : std::initializer_list<const Control*>{
           &form().activeGroup, &form().allGroups, &form().groupSplitter, &form().cancel,
           &form().panel.newRadio, &form().panel.radioName})
    EXPECT_FALSE(widget(*c)->isVisible()) << c->name();
}

TEST_F(LayoutView, ProjectLayoutOpensTheListAndFollowsResizes) {
  form().FormMode(TTopoConfig::cfgProject);
  settle();
  EXPECT_EQ(view->width(), 575);
  EXPECT_EQ(view->maximumWidth(), QWIDGETSIZE_MAX);
  QWidget* list = widget(form().activeGroup);
  ASSERT_TRUE(list->isVisible());
  // The list starts where the 400 pixels of the local layout end, and 400 + 175 makes up the
  // window's 575.
  EXPECT_EQ(list->geometry(), QRect(400, 37, 175, view->clientArea()->height() - 37));
  EXPECT_FALSE(widget(form().allGroups)->isVisible());
  EXPECT_TRUE(widget(form().panel.newRadio)->isVisible());
  // The user widens the window: the list follows, the width is remembered.
  view->resize(820, view->height());
  settle();
  EXPECT_EQ(list->width(), 420);
  EXPECT_EQ(form().layout().projectWidth, 820);
}

TEST_F(LayoutView, DiscoveryLayoutShowsTheTreeAndTheSplitterDragsAndIsStored) {
  form().FormMode(TTopoConfig::cfgProject);
  form().FormMode(TTopoConfig::cfgDiscovery);
  settle();
  EXPECT_EQ(view->width(), 750);
  QWidget* list = widget(form().activeGroup);
  QWidget* splitter = widget(form().groupSplitter);
  QWidget* tree = widget(form().allGroups);
  ASSERT_TRUE(tree->isVisible());
  ASSERT_TRUE(splitter->isVisible());
  EXPECT_EQ(splitter->x(), form().groupSplitter.left());
  EXPECT_EQ(list->geometry().right() + 1, splitter->x());
  // The tree starts at the splitter's own x, not after its width, so the two overlap at the tree's
  // left edge.
  EXPECT_EQ(tree->x(), splitter->x());
  EXPECT_EQ(tree->geometry().right() + 1, view->clientArea()->width());

  const int before = splitter->x();
  drag(splitter, 60);
  EXPECT_EQ(splitter->x(), before + 60);
  EXPECT_EQ(store.user(kKey).integers.at("SplitterPos"), before + 60);
  EXPECT_EQ(list->geometry().right() + 1, before + 60);
  EXPECT_EQ(tree->x(), before + 60);
  // If the splitter starts at 575, the drag takes it to 635 and leaves the tree 115; in the window
  // of 1000 below, the tree then starts at 885.
  EXPECT_EQ(tree->width(), 750 - before - 60);

  // A wider window keeps the tree's width.
  view->resize(1000, view->height());
  settle();
  EXPECT_EQ(tree->width(), 750 - before - 60);
  EXPECT_EQ(tree->geometry().right() + 1, 1000);
}

TEST_F(LayoutView, BackToLocalShrinksAndFixesTheWindowAgain) {
  form().FormMode(TTopoConfig::cfgProject);
  settle();
  // Moves the window away from the project layout's opening size, so the local layout has to undo
  // a size the user chose.
  view->resize(900, 590);
  settle();
  form().FormMode(TTopoConfig::cfgLocal);
  settle();
  EXPECT_EQ(view->width(), 400);
  EXPECT_EQ(view->maximumWidth(), 400);
  EXPECT_EQ(view->height(), view->minimumHeight());
  EXPECT_FALSE(widget(form().activeGroup)->isVisible());
}

}  // namespace
}  // namespace z70
