/*
 * Builds the Qt widgets for the scan results form and ties each to its control. The heads and
 * buttons are made once in the constructor, while row widgets are added on each show for rows the
 * form has made since.
 */
#include "app/NetworkScanView.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <algorithm>

#include "app/NetworkScan.h"
#include "platform/qt/Binders.h"

namespace z70::qt {

NetworkScanView::NetworkScanView(z70::TscanResults& form, QWidget* parent)
    : QWidget(parent, dialogWindowFlags()), form_(form) {
  setObjectName(toQ(form.name()));
  newLabel(form.summary, this);
  for (z70::Label* head : {&form.hId, &form.hName, &form.hType, &form.hMode, &form.hRssi})
    newLabel(*head, this);
  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(false);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  bindControl(form.rowsArea, scroll_);
  // Created without a parent because setWidget() hands its ownership to the scroll area.
  rows_ = new QWidget();
  scroll_->setWidget(rows_);
  auto* add = newButton(form.add, this);
  add->setDefault(form.add.isDefault);
  newButton(form.cancel, this);
  // The form fills its rows before it shows itself; their widgets follow here.
  auto formShow = form.onShow;
  // The handler that was there before is kept and runs first, so binding the rows does not replace
  // it.
  form.onShow = [this, formShow] {
    if (formShow) formShow();
    bindNewRows();
  };
  resize(form.width(), form.height());
  centreOnScreen(this);
  bindForm(form, this);
}

void NetworkScanView::bindNewRows() {
  // bound_ only moves forward, so no row is bound twice: after 5 rows, a form that has made 8 gets
  // widgets for rows 5 to 7.
  for (; bound_ < form_.rowsMade(); ++bound_) {
    z70::TscanResults::Row& r = form_.row(bound_);
    bindCheckBox(r.pick, new QCheckBox(rows_));
    for (z70::Label* cell : {&r.name, &r.type, &r.mode, &r.rssi}) newLabel(*cell, rows_);
  }
  // The scroll area does not resize its content, so the size is set here. Taking 20 off for the
  // scroll bar leaves the 410 the columns need.
  rows_->resize(form_.rowsArea.width() - 20, std::max(form_.rowsHeight(), 1));
}

}  // namespace z70::qt
