/*
 * Creates the dialog's widgets in one constructor and ties them to the controls of the
 * toolkit-free form, which holds the state and the logic. No widget pointer is stored: the widgets
 * are children of the window, and Qt deletes them with it.
 */
#include "app/NetworkChangeDialogView.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include "platform/qt/Binders.h"

namespace z70::qt {

NetworkChangeDialogView::NetworkChangeDialogView(z70::TnetworkChangeDialog& form, QWidget* parent)
    : QWidget(parent, dialogWindowFlags()) {
  setObjectName(toQ(form.name()));
  // kSettings follows the last setting in the enum, so n runs from 0 to 5 and a setting added
  // before it gets its tick and edit here.
  for (size_t n = 0; n < z70::TnetworkChangeDialog::kSettings; ++n) {
    auto* tick = new QCheckBox(this);
    bindCheckBox(form.tick(n), tick);
    newEdit(form.value(n), this);
  }
  QLabel* problems = newLabel(form.problems, this);
  problems->setWordWrap(true);
  problems->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  problems->setStyleSheet("color: #a00000;");
  newLabel(form.heading, this)->setWordWrap(true);
  auto* table = new QTreeWidget(this);
  // The rows have no children, so no room is kept for expand arrows.
  table->setRootIsDecorated(false);
  table->setAlternatingRowColors(true);
  bindListView(form.table, table);
  table->header()->setStretchLastSection(true);
  newLabel(form.state, this)->setWordWrap(false);
  auto* bar = new QProgressBar(this);
  bindProgressBar(form.progress, bar);
  auto* start = newButton(form.start, this);
  start->setDefault(form.start.isDefault);
  for (z70::Button* b : {&form.plan, &form.resume, &form.rollback, &form.cancel})
    newButton(*b, this);
  resize(form.width(), form.height());
  // Comes after the resize, since the centred position depends on the window's size.
  centreOnScreen(this);
  bindForm(form, this);
}

}  // namespace z70::qt
