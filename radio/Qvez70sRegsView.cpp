/*
 * Creates the Qt widgets of the dialog and ties them to the controls of the form, which holds the
 * state and the rules. The view keeps only a reference to that form, so the form must outlive it.
 */
#include "radio/Qvez70sRegsView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "platform/qt/Binders.h"
#include "radio/Qvez70sRegs.h"

namespace z70::qt {

Qvez70sRegsView::Qvez70sRegsView(z70::Tqvez70sRegs& form, QWidget* parent)
    : QWidget(parent, dialogWindowFlags()), form_(form) {
  setObjectName(toQ(form.name()));
  QGroupBox* box = newGroupBox(form.box, this);
  newRadioGroup(form.emulationMode, box);
  newRadioGroup(form.sleepMode, box);
  for (z70::Label* l : {&form.lPLCAddress, &form.lMainSerialPort, &form.lstartTime, &form.lONTimer,
                        &form.lOFFTimer})
    newLabel(*l, box);
  for (z70::Edit* e :
       {&form.plcAddress, &form.startTime, &form.onTimer, &form.offTimer, &form.currentTime})
    newEdit(*e, box);
  newComboBox(form.mainSerialPort, box);
  newButton(form.setCurrentTime, box);
  // The group box is the Qt parent and deletes the check box with itself.
  auto* clock = new QCheckBox(box);
  // The text stands to the left of the box.
  clock->setLayoutDirection(Qt::RightToLeft);
  bindCheckBox(form.usePCClock, clock);
  newButton(form.defaults, box);
  newButton(form.save, box);
  bindTimer(form.pcClockTick, this);
  resize(form.width(), form.height());
  centreOnScreen(this);
  bindForm(form, this);
}

void Qvez70sRegsView::keyPressEvent(QKeyEvent* e) {
  // Only a bare Escape goes to the form; the early return leaves the event accepted, so Qt does
  // not offer it to a parent widget.
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    form_.escapePressed();
    return;
  }
  QWidget::keyPressEvent(e);
}

}  // namespace z70::qt
