/*
 * Runs the whole program over a simulator process and works it as a user would, on the thread of
 * the test itself. The ProgramRigHost base is constructed before the SimProgram base, so the
 * simulator's folder, the environment variables and the settings exist when the program's objects
 * are built on them. Starting goes program, views, start; ending takes the views away before the
 * program they refer to. The helpers pump the Qt event queue themselves, because no other event
 * loop runs while a test body does.
 */
#include "tests/support/ProgramRig.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QRadioButton>
#include <QThread>
#include <QtTest/QTest>
#include <cstdlib>

#include "app/TopoConfigView.h"
#include "platform/Controls.h"
#include "platform/qt/Binders.h"

namespace z70::test {

namespace {

ComPortResolver::Options comFolder(const SimProcess& sim) {
  ComPortResolver::Options where;
  where.comDir = sim.comDir().string();
  return where;
}

}  // namespace

void ensureApplication() {
  // QApplication keeps references to argc and argv for its whole life, so they are statics and not
  // locals.
  static int argc = 1;
  static char name[] = "z70config";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) {
    new QApplication(argc, argv);
    qt::applyProgramFont();
  }
}

ProgramRigHost::ProgramRigHost(std::vector<std::string> simArgs) : sim(std::move(simArgs)) {
  ensureApplication();
  // COM ports resolve in the simulator's folder only; the UUCP lock stays private too.
  setenv("Z70_COM_DIR", sim.comDir().c_str(), 1);
  setenv("Z70_LOCK_DIR", sim.comDir().c_str(), 1);
  settings = std::make_unique<qt::QtSettingsStore>(userDir.path(), systemDir.path());
}

ProgramRigHost::~ProgramRigHost() {
  unsetenv("Z70_COM_DIR");
  unsetenv("Z70_LOCK_DIR");
}

ProgramRig::ProgramRig(std::vector<std::string> simArgs, DeviceLayer layer,
                       std::vector<std::string> programArgs)
    : ProgramRigHost(std::move(simArgs)),
      SimProgram(ui, *settings, comFolder(sim), sim.comDir().string(), layer) {
  startProgram(std::move(programArgs));
}

void ProgramRig::startProgram(std::vector<std::string> programArgs) {
  create(std::move(programArgs));
  // The views go over the created program before it starts, so they are in place for whatever
  // start() does.
  views = std::make_unique<qt::ProgramView>(*program);
  program->start();
  QApplication::processEvents();
}

void ProgramRig::restart(std::vector<std::string> programArgs) {
  // The main window's close writes the project and stores the settings; the application
  // object of the test binary outlives it.
  program->mainWindow().close();
  QApplication::processEvents();
  // The views refer to *program, which stop() destroys, so they go first.
  views.reset();
  stop();
  startProgram(std::move(programArgs));
}

ProgramRig::~ProgramRig() {
  views.reset();
  stop();
  serial.reset();
}

bool ProgramRig::waitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  // The condition is read before the clock, so one that already holds succeeds even with a timeout
  // of zero. Sleeping alone would not do: events posted to this thread run only in processEvents.
  auto end = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

QWidget* ProgramRig::widget(const Control& c) const {
  return qt::widgetFor(c);
}

bool ProgramRig::press(Button& b) {
  auto* button = qobject_cast<QAbstractButton*>(widget(b));
  // The cast gives null both when no widget shows the control and when the widget is of another
  // kind.
  if (!button) return false;
  QWidget* top = button->window();
  top->activateWindow();
  QApplication::setActiveWindow(top);
  QApplication::processEvents();
  QTest::mouseClick(button, Qt::LeftButton);
  QApplication::processEvents();
  return true;
}

bool ProgramRig::choose(RadioGroup& group, int position) {
  auto* box = qobject_cast<QGroupBox*>(widget(group));
  if (!box) return false;
  const auto buttons = box->findChildren<QRadioButton*>();
  if (position < 0 || position >= buttons.size()) return false;
  // click() is the user's click without aiming at the indicator.
  buttons[position]->click();
  QApplication::processEvents();
  // Read back from the control, so a click that left another item selected gives false.
  return group.itemIndex() == position;
}

}  // namespace z70::test
