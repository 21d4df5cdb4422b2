/*
 * Creates the Qt widgets for the limits form, binds them to its controls and takes the size and
 * default button from it.
 */
#include "app/HealthLimitsDialogView.h"

#include <QPushButton>

#include "app/HealthLimitsDialog.h"
#include "platform/qt/Binders.h"

namespace z70::qt {

HealthLimitsDialogView::HealthLimitsDialogView(z70::ThealthLimitsDialog& form, QWidget* parent)
    : QWidget(parent, dialogWindowFlags()) {
  setObjectName(toQ(form.name()));
  // Qt's Tab order follows creation, so the boxes come before the buttons.
  for (size_t n = 0; n < z70::ThealthLimitsDialog::kFields; ++n) {
    newLabel(form.label(n), this);
    newEdit(form.box(n), this);
    newLabel(form.unit(n), this);
  }
  auto* ok = newButton(form.save, this);
  ok->setDefault(form.save.isDefault);
  newButton(form.cancel, this);
  resize(form.width(), form.height());
  centreOnScreen(this);
  bindForm(form, this);
}

}  // namespace z70::qt
