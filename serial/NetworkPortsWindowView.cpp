/*
 * Builds a Qt widget for each control of the form as a child of this window, then binds the form
 * itself. Each edit field is made the buddy of its label.
 */
#include "serial/NetworkPortsWindowView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "platform/qt/Binders.h"
#include "serial/NetworkPortsWindow.h"

namespace z70::qt {

NetworkPortsWindowView::NetworkPortsWindowView(z70::TnetPorts& form, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
  setObjectName(toQ(form.name()));
  auto* list = newComboBox(form.portList, this);
  // The box only picks from the stored ports; a new name is typed in the separate name field.
  list->setEditable(false);
  newLabel(form.lPortName, this)->setBuddy(newEdit(form.portName, this));
  newLabel(form.lHostName, this)->setBuddy(newEdit(form.hostName, this));
  newLabel(form.lTcpPort, this)->setBuddy(newEdit(form.tcpPort, this));
  newRadioGroup(form.portKind, this);
  newButton(form.savePort, this);
  newButton(form.removePort, this);
  newButton(form.closeWindow, this);
  resize(form.width(), form.height());
  bindForm(form, this);
}

}  // namespace z70::qt
