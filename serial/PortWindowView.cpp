/*
 * Builds the Qt widgets of the port window and ties each to its control in the form, which keeps
 * the state and the handlers. The constructor does it in one pass: the controls in the group box,
 * the network ports window, the timers, the size and position, and last the form itself.
 */
#include "serial/PortWindowView.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "platform/qt/Binders.h"
#include "serial/NetworkPortsWindowView.h"
#include "serial/PortWindow.h"

namespace z70::qt {

namespace {

QComboBox* comboIn(QWidget* parent, z70::ComboBox& model) {
  auto* w = newComboBox(model, parent);
  // The list holds what the scan found; typing must not add entries.
  w->setInsertPolicy(QComboBox::NoInsert);
  w->setMaxVisibleItems(9);
  return w;
}

void centre(QWidget* w) {
  QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  QRect area = s->availableGeometry();
  // An area of 1920 by 1040 at the origin has its center() at (959, 519), so a 400 by 300 window
  // moves to (759, 369).
  w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
}

}  // namespace

PortWindowView::PortWindowView(z70::TPort& form, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
  setObjectName(toQ(form.name()));
  auto* box = new QGroupBox(this);
  bindGroupBox(form.pcPort, box);
  comboIn(box, form.comPortNumber);
  auto* label = new QLabel(box);
  bindLabel(form.lBitRate, label);
  label->setBuddy(comboIn(box, form.baudRate));
  newRadioGroup(form.parity, box);
  newRadioGroup(form.dataBits, box);
  newRadioGroup(form.stopBits, box);
  newButton(form.autoConfigure, box);
  newButton(form.defaults, box);
  auto* ok = newButton(form.Ok, box);
  ok->setDefault(form.Ok.isDefault);
  newButton(form.cancel, box);
  newButton(form.netPorts, box);
  // Members are destroyed before the QWidget base deletes its children, so the unique_ptr frees
  // this window first.
  netPorts_ = std::make_unique<NetworkPortsWindowView>(form.networkPortsWindow(), this);
  bindTimer(form.RxTimer, this);
  bindTimer(form.portWatch, this);
  resize(form.width(), form.height());
  // Must follow resize(), as the position is worked out from width() and height().
  centre(this);
  bindForm(form, this);
}

}  // namespace z70::qt
