/*
 * Builds the Qt widgets for the dialog's form: each label, check box, list and button is bound to
 * its control, then the window is sized and the form bound.
 */
#include "app/CopySettingsDialogView.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "platform/qt/Binders.h"

namespace z70::qt {

CopySettingsDialogView::CopySettingsDialogView(z70::TcopySettingsDialog& form, QWidget* parent)
    : QWidget(parent, dialogWindowFlags()) {
  setObjectName(toQ(form.name()));
  newLabel(form.fromText, this);
  newLabel(form.toText, this)->setWordWrap(true);
  for (z70::CheckBox& box : form.parms) bindCheckBox(box, new QCheckBox(this));
  newLabel(form.orderText, this)->setWordWrap(true);
  bindListView(form.results, new QTreeWidget(this));
  newButton(form.copy, this)->setDefault(form.copy.isDefault);
  newButton(form.cancel, this);
  resize(form.width(), form.height());
  bindForm(form, this);
  // Centring waits for onShow, so it runs again whenever the form raises it.
  form.onShow = [this] { centreOnScreen(this); };
}

}  // namespace z70::qt
